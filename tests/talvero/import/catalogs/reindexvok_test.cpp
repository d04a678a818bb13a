/*
 * Runs reindexvok on a prepared folder and checks the tables and index files it leaves in the data
 * folder. Each test makes its own RebuildFolder, runs the rebuild on that folder's session and
 * then reads the results back with rows_of, dbf::Table and dbf::Index, so the files on disk are
 * what count. The catalogs in kAllCatalogs are written anew from the register, while the
 * ShippedIndex tables keep their rows and only get an index. The staff test needs a full rebuild
 * first, because it then runs rebuild_staff_catalog over the catalog that rebuild has written.
 */
#include "talvero/import/catalogs/reindexvok.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/dbf/index.h"
#include "rebuild_folder.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using testing::RebuildFolder;
using testing::rows_of;

// The catalogs whose rows the rebuild writes. ByPass, Etareo and grup_000 are announced too but
// stay out of this list, since they are only reindexed. A catalog added here also needs a case in
// BuildsEveryLocalCatalogFromTheRegister, which compares the two counts.
const LocalCatalog* const kAllCatalogs[] = {
    &kCapitulo, &kGrupo, &kCategori, &kTabdiag, &kDisa,     &kRed,        &kMicrored, &kEstablec, &kTablaups, &kDpto,
    &kProv,     &kDist,  &kFinancia, &kEtnias,  &kTabetnia, &kEtnias2018, &kProfesio, &kMstrpers, &kTabvar};

// "COD_CAP C2 DESC_CAP C254": names as the header stores them, types and widths.
std::string layout(const std::vector<dbf::FieldDef>& fields) {
  std::string text;
  for (const dbf::FieldDef& f : fields) {
    // Upper case on both sides of a comparison makes the letter case of a name irrelevant. The
    // cast to unsigned char is needed because toupper is undefined for negative char values.
    for (const char c : f.name) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    text += ' ';
    text += f.type;
    text += std::to_string(f.length);
    // The last field gets this space too, which does no harm as both texts compared come from this
    // function.
    text += ' ';
  }
  return text;
}

// The string_view is copied into a string first because it has no operator+ to join it with the
// extension.
fs::path table_of(const RebuildFolder& folder, std::string_view name) {
  return folder.datos() / (std::string(name) + ".dbf");
}

fs::path index_of(const RebuildFolder& folder, std::string_view name) {
  return folder.datos() / (std::string(name) + ".idx");
}

TEST(Reindexvok, AnnouncesEveryStepUntilTheNextAndEnds) {
  RebuildFolder folder;
  reindexvok(folder.session);
  // The vector is compared whole, so the order of the steps counts as well as their texts: 19
  // catalogs, 3 shipped tables and the closing message.
  const std::vector<std::string> expected = {"Reindexando Capitulo.dbf...",
                                             "Reindexando Grupo.dbf...",
                                             "Reindexando Categori.dbf...",
                                             "Reindexando TabDiag.dbf...",
                                             "Reindexando ByPass.dbf...",
                                             "Reindexando Disa.dbf...",
                                             "Reindexando Red.dbf...",
                                             "Reindexando Microred.dbf...",
                                             "Reindexando Establec.dbf...",
                                             "Reindexando TablaUPS.dbf...",
                                             "Reindexando Dpto.dbf...",
                                             "Reindexando Provincia.dbf...",
                                             "Reindexando Distrito.dbf...",
                                             "Reindexando Financia.dbf...",
                                             "Reindexando Etnias.dbf...",
                                             "Reindexando TabEtnia.dbf...",
                                             "Reindexando Etnias_2018.dbf...",
                                             "Reindexando Profesio.dbf...",
                                             "Reindexando Etareo.dbf...",
                                             "Reindexando MstrPers.dbf...",
                                             "Reindexando TabVar.dbf...",
                                             "Reindexando grup_000.dbf...",
                                             "Terminado la reindexacion de tablas"};
  EXPECT_EQ(folder.ui.statuses, expected);
  // A normal run asks for no pause on its messages, unlike the run without a register folder,
  // which asks for one of 10.
  EXPECT_TRUE(folder.ui.waits.empty());
}

// Every local catalog with its layout, its rows in stored order and an index file on its key.
TEST(Reindexvok, BuildsEveryLocalCatalogFromTheRegister) {
  RebuildFolder folder;
  reindexvok(folder.session);
  const std::string cut(100, 'X');
  // Each expected row is the field values joined by '|', with a blank field as nothing between two
  // bars. The Z999 row therefore shows "D|||Z99": type D, then blank chapter and group, then the
  // category.
  const std::vector<std::pair<const LocalCatalog*, std::vector<std::string>>> cases = {
      {&kCapitulo, {"01|INFECCIOSAS", "02|TUMORES"}},
      {&kGrupo, {"0101|INTESTINALES|01"}},
      {&kCategori, {"A00|COLERA|01|0101"}},
      // A diagnosis whose category is missing keeps blank chapter and group; a long text is cut.
      {&kTabdiag, {"A000|COLERA CLASICO|D|01|0101|A00", "Z999|" + cut + "|D|||Z99"}},
      {&kDisa, {"01|LIMA NORTE", "02|CALLAO"}},
      {&kRed, {"01|01|LIMA NORTE|RED TUPAC", "03|01||RED SIN DISA"}},
      {&kMicrored, {"01|01|01|LIMA NORTE|RED TUPAC|MR COLLIQUE"}},
      // Ascending registry code, each registry row once; 5 and an eight-digit code padded to nine.
      {&kEstablec,
       {"000000005|PUESTO|02|02|03|CALLAO|RED B|MR C|07|01|02|1|3|I-1",
        "012345678|HOSPITAL|01|01|01|LIMA NORTE|RED TUPAC|MR COLLIQUE|15|01|01|2|1|II-1"}},
      {&kTablaups, {"301101|MEDICINA GENERAL|1"}},
      {&kDpto, {"15|LIMA", "07|CALLAO"}},
      {&kProv, {"15|01|LIMA|LIMA"}},
      {&kDist, {"15|01|01|LIMA|LIMA|LIMA", "15|09|01|||SIN PROVINCIA"}},
      {&kFinancia, {"01|SIS", "11|OTRO"}},
      // One row per ethnic group, ascending, named after the group's first row.
      {&kEtnias, {"01|ANDINO", "02|AMAZONICO"}},
      {&kTabetnia, {"01|ASHANINKA|02", "02|AYMARA|01", "03|MATSIGENKA|02"}},
      {&kEtnias2018, {"80|MESTIZO|05"}},
      {&kProfesio, {"00|DE CODPSAL EN BLANCO", "01|MEDICO"}},
      {&kMstrpers, {"00000000000|CODPSAL EN BLANCO|00", "12345678901|PEREZ JUAN|01"}},
      {&kTabvar, {"SEXO_M|MASCULINO"}},
  };
  // Stops the test when a catalog of kAllCatalogs has no case here, which would otherwise go
  // unchecked without a failure.
  ASSERT_EQ(cases.size(), std::size(kAllCatalogs));
  for (const auto& [catalog, rows] : cases) {
    SCOPED_TRACE(std::string(catalog->name));
    EXPECT_EQ(rows_of(table_of(folder, catalog->name)), rows);
    const dbf::Table table = dbf::Table::open(table_of(folder, catalog->name), dbf::Access::ReadOnly);
    // The rows alone would not reveal a wrong width or type, so the stored header is compared with
    // the catalog's own definition.
    EXPECT_EQ(layout(table.fields()), layout(field_defs(*catalog)));
    const dbf::Index index = dbf::Index::load(index_of(folder, catalog->name), table);
    EXPECT_EQ(index.key().text(), catalog->key);
    // As many entries as rows means that the index leaves no row out, for instance through a
    // filter on its key.
    EXPECT_EQ(index.size(), rows.size());
  }
}

TEST(Reindexvok, ReindexesTheShippedTablesWithoutTouchingTheirRows) {
  RebuildFolder folder;
  const struct {
    const ShippedIndex* shipped;
    // Row numbers counted from 0, in the order the index gives them.
    std::vector<uint32_t> order;
  } cases[] = {
      {&kBypassIndex, {1, 0}},
      {&kEtareoIndex, {2, 0, 1}},  // 1, 2, 10: numbers in order
      {&kGrup000Index, {2, 1, 0}},
  };
  // Read before the run, because afterwards there would be nothing left to compare the rows with.
  std::vector<std::vector<std::string>> before;
  for (const auto& c : cases) before.push_back(rows_of(table_of(folder, c.shipped->table)));
  reindexvok(folder.session);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].shipped->table));
    const dbf::Table table = dbf::Table::open(table_of(folder, cases[i].shipped->table), dbf::Access::ReadOnly);
    const dbf::Index index = dbf::Index::load(index_of(folder, cases[i].shipped->table), table);
    EXPECT_EQ(std::vector<uint32_t>(index.order().begin(), index.order().end()), cases[i].order);
    EXPECT_EQ(rows_of(table.path()), before[i]);
  }
}

TEST(Reindexvok, RunTwiceGivesTheSameCatalogs) {
  RebuildFolder folder;
  reindexvok(folder.session);
  std::vector<std::vector<std::string>> first;
  for (const LocalCatalog* c : kAllCatalogs) first.push_back(rows_of(table_of(folder, c->name)));
  // This run finds the catalogs already in place. It has to replace their rows, since appending
  // would double each of them.
  reindexvok(folder.session);
  for (size_t i = 0; i < std::size(kAllCatalogs); ++i)
    EXPECT_EQ(rows_of(table_of(folder, kAllCatalogs[i]->name)), first[i]) << kAllCatalogs[i]->name;
  // Nothing is left beside the catalogs.
  for (const auto& entry : fs::directory_iterator(folder.datos()))
    EXPECT_EQ(entry.path().string().find('~'), std::string::npos) << entry.path();
}

TEST(Reindexvok, WithoutTheRegisterFolderSaysSoOnceAndChangesNothing) {
  RebuildFolder folder;
  // The folder named here is never created. The message repeats the setting as it stands, with its
  // closing slash.
  folder.session.state.settings._vmpathvokdat = (folder.dir / "nowhere").string() + "/";
  reindexvok(folder.session);
  EXPECT_EQ(folder.ui.statuses,
            std::vector<std::string>{"No existe la carpeta " + folder.session.state.settings._vmpathvokdat});
  EXPECT_EQ(folder.ui.waits, std::vector<int>{10});
  // Neither a catalog nor an index of a shipped table exists, so the folder is checked before the
  // first step of either kind.
  EXPECT_FALSE(fs::exists(table_of(folder, "capitulo")));
  EXPECT_FALSE(fs::exists(index_of(folder, "bypass")));
}

TEST(RebuildStaffCatalog, LeavesOutTheFixedFirstRow) {
  RebuildFolder folder;
  // Leaves mstrpers with two rows, the fixed 00000000000 row first, so the single row expected
  // below proves that the catalog was written again.
  reindexvok(folder.session);
  dbf::Transaction tx(journal_file(folder.session.state));
  EXPECT_TRUE(rebuild_staff_catalog(folder.session, tx));
  // The caller owns the transaction and has to commit it before the table is read back.
  tx.commit();
  EXPECT_EQ(rows_of(table_of(folder, "mstrpers")), std::vector<std::string>{"12345678901|PEREZ JUAN|01"});
  const dbf::Table table = dbf::Table::open(table_of(folder, "mstrpers"), dbf::Access::ReadOnly);
  // The index has to be rebuilt along with the table; the one from the full run had two entries.
  EXPECT_EQ(dbf::Index::load(index_of(folder, "mstrpers"), table).size(), 1u);
}

}  // namespace
}  // namespace vok::talvero
