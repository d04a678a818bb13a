/*
 * Rebuilds the program's catalogs from register tables that are missing, damaged, odd or spelled
 * in another case, and checks what is left in Datos. Some tests run reindexvok, which goes through
 * all the tables; others call one rebuild step with a transaction of their own, which must be
 * committed before the new files are read. Comparing whole files and folder listings shows that a
 * failed step leaves neither changed bytes nor stray files.
 */
#include "talvero/import/catalogs/catalog_rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "rebuild_folder.h"
#include "talvero/framework/opener.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/state/journal_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using testing::RebuildFolder;
using testing::rows_of;

// A source that can't serve leaves the old catalog as it was, is named, and the rebuild goes on.
TEST(RebuildCatalog, KeepsTheOldCatalogWhenItsSourceCantServe) {
  const struct {
    const char* what;
    std::function<void(const RebuildFolder&)> spoil;
    std::string message;
  } cases[] = {
      {"missing", [](const RebuildFolder& f) { fs::remove(f.register_folder / "disa.dbf"); },
       "No existe el archivo disa.dbf"},
      {"unreadable", [](const RebuildFolder& f) { file_bytes::write(f.register_folder / "disa.dbf", "no table"); },
       "No se puede leer el archivo disa.dbf"},
      {"without a field",
       [](const RebuildFolder& f) {
         // This table opens and has the right code field, but its name field is called nombre, so
         // only the check for desc_disa can turn it down.
         fixtures::write_table(f.register_folder / "disa.dbf",
                               {dbf::FieldDef::character("cod_disa", 2), dbf::FieldDef::character("nombre", 40)},
                               {"09|OTRA"});
       },
       "El archivo disa.dbf no tiene el campo desc_disa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RebuildFolder folder;
    // The first run, from good sources, makes the table and index that the second run must leave
    // byte for byte the same.
    reindexvok(folder.session);
    const std::string table = file_bytes::read(folder.datos() / "disa.dbf");
    const std::string index = file_bytes::read(folder.datos() / "disa.idx");
    c.spoil(folder);
    // A changed source for another catalog shows that the second run really rebuilt the rest and
    // did not stop at disa.
    folder.write_register("capitulo", {"03|NUEVO"});
    folder.ui.statuses.clear();

    reindexvok(folder.session);
    EXPECT_EQ(file_bytes::read(folder.datos() / "disa.dbf"), table);
    EXPECT_EQ(file_bytes::read(folder.datos() / "disa.idx"), index);
    const auto disa_step = std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(), "Reindexando Disa.dbf...");
    // The next line dereferences the status after this one, so the search must have succeeded.
    ASSERT_NE(disa_step, folder.ui.statuses.end());
    EXPECT_EQ(*std::next(disa_step), c.message);
    EXPECT_EQ(folder.ui.waits, std::vector<int>{10});
    EXPECT_EQ(folder.ui.statuses.back(), "Terminado la reindexacion de tablas");
    // Capitulo has the new row, so its rebuild was not undone by the failure of disa.
    EXPECT_EQ(rows_of(folder.datos() / "capitulo.dbf"), std::vector<std::string>{"03|NUEVO"});
    // The networks still find their DISA names in the catalog left in place.
    EXPECT_EQ(rows_of(folder.datos() / "red.dbf").front(), "01|01|LIMA NORTE|RED TUPAC");
  }
}

TEST(RebuildCatalog, ARegistryCodeWithoutAKeyStopsAndLeavesTheOldCatalog) {
  RebuildFolder folder;
  reindexvok(folder.session);
  const std::string table = file_bytes::read(folder.datos() / "establec.dbf");
  const std::string index = file_bytes::read(folder.datos() / "establec.idx");
  const std::vector<std::string> before = files::list_folder(folder.datos());
  // A good row comes before the bad one, so the error is met with the rebuild already under way.
  folder.write_register("renaes", {"7|BIEN|01", "-5|MAL|01"});

  try {
    // The transaction lives inside the try block and is never committed, so the exception destroys
    // it before the files are compared.
    dbf::Transaction tx(journal_file(folder.session.state));
    rebuild_catalog(folder.session, kEstablec, tx);
    ADD_FAILURE() << "no error";
  } catch (const dbf::TableError& e) {
    EXPECT_EQ(e.path().filename(), "renaes.dbf");
    EXPECT_NE(std::string(e.what()).find("-5"), std::string::npos) << e.what();
  }
  EXPECT_EQ(file_bytes::read(folder.datos() / "establec.dbf"), table);
  EXPECT_EQ(file_bytes::read(folder.datos() / "establec.idx"), index);
  // The same listing as before means that no half-written or temporary file stays in Datos.
  EXPECT_EQ(files::list_folder(folder.datos()), before);
}

// Files are found without regard to case, through the drive map, and replaced in the
// spelling they have; a work area holding the old catalog is closed first.
TEST(RebuildCatalog, ReplacesTheFilesAsTheyAreSpelled) {
  RebuildFolder folder;
  const fs::path drive = folder.dir / "C";
  fs::create_directories(drive / "VOK" / "VOKDAT");
  fixtures::write_catalog(drive / "VOK" / "VOKDAT", "capitulo", {"05|NUEVO"});
  // The table is now in capitals while the setting below spells its folders in small letters, so
  // on a case-sensitive file system an exact lookup would find neither.
  fs::rename(drive / "VOK" / "VOKDAT" / "capitulo.dbf", drive / "VOK" / "VOKDAT" / "CAPITULO.DBF");
  folder.session.drives.map('C', drive);
  folder.session.state.settings._vmpathvokdat = "C:\\vok\\vokdat\\";
  fixtures::write_table(folder.datos() / "CAPITULO.DBF", field_defs(kCapitulo), {"01|VIEJO"});
  file_bytes::write(folder.datos() / "CAPITULO.IDX", "old index");
  // Work area 11 now holds the old catalog, which the rebuild must close before it can replace the
  // file.
  open_catalog(folder.session, 11, "capitulo", false);

  dbf::Transaction tx(journal_file(folder.session.state));
  ASSERT_TRUE(rebuild_catalog(folder.session, kCapitulo, tx));
  tx.commit();
  EXPECT_FALSE(folder.session.areas.area(11).is_open());
  EXPECT_EQ(rows_of(folder.datos() / "CAPITULO.DBF"), std::vector<std::string>{"05|NUEVO"});
  const dbf::Table table = dbf::Table::open(folder.datos() / "CAPITULO.DBF", dbf::Access::ReadOnly);
  // The old index was plain text, so loading one entry from it proves that the index was replaced
  // along with the table.
  EXPECT_EQ(dbf::Index::load(folder.datos() / "CAPITULO.IDX", table).size(), 1u);
  // The list is exact: a second capitulo.dbf in small letters beside the old file would fail here.
  const std::vector<std::string> expected = {"CAPITULO.DBF", "CAPITULO.IDX", "bypass.dbf", "etareo.dbf",
                                             "grup_000.dbf"};
  EXPECT_EQ(files::list_folder(folder.datos()), expected);
}

TEST(ReindexShippedTable, AMissingTableIsNamedAndNoIndexWritten) {
  RebuildFolder folder;
  fs::remove(folder.datos() / "etareo.dbf");
  dbf::Transaction tx(journal_file(folder.session.state));
  // A missing table is reported by the return value and a status, not by an exception, so the
  // transaction can still be committed.
  EXPECT_FALSE(reindex_shipped_table(folder.session, kEtareoIndex, tx));
  tx.commit();
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"No existe el archivo etareo.dbf"});
  EXPECT_FALSE(fs::exists(folder.datos() / "etareo.idx"));
}

}  // namespace
}  // namespace vok::talvero
