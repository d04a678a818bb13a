/*
 * Checks how a name given to opendbf becomes an open work area. A year table goes to area 1 as
 * ladata, taken from the folder of the period's start; a catalog goes to its own area, with its
 * index if it has one; an unknown name changes nothing. AbrirBD builds on this: it opens a year
 * table with three catalogs related to it, so that moving in ladata moves them too. CerrarBD
 * closes those four and needs them all open. A year without its table is reported as a status and
 * a false result, while a missing catalog throws.
 */
#include "talvero/framework/opener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/dbf/compare.h"
#include "program_folder.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;
using testing::ProgramFolder;

const char* const kMissingYear2019 = "El Año 2019, no ha sido importado ni procesado";

// Reads from the row the area stands on now, so the result follows every seek, skip and relation.
// A related area without a match reads as an empty text.
std::string field_text(xbase::WorkArea& area, std::string_view field) {
  return std::string(dbf::trim(area.row().text(area.table().field(field))));
}

void write_red(const fs::path& table) {
  // The rows are stored against the key order, 0201, 0102, 0101, so a seek has to go through the
  // index to work.
  testing::write_indexed(table, testing::red_fields(), {"02|01|CALLAO|RED A", "01|02|LIMA|RED B", "01|01|LIMA|RED C"},
                         "cod_disa+cod_red");
}

TEST(Opendbf, OpensTheYearTableOfThePeriodStartAsLadataInArea1) {
  ProgramFolder folder;
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {rec("num_reg=1"), rec("num_reg=2")});
  fs::create_directories(folder.year_folder(2018));
  // A second year with its own table makes a wrong choice of folder visible: the period starts in
  // 2019, so this one must be left alone.
  fixtures::write_year_table(folder.year_folder(2018), "vok", 2018, {rec("num_reg=1")});

  // The name is given in capitals while the file is vok_2019.dbf; the case of the name doesn't
  // matter.
  ASSERT_TRUE(opendbf(folder.session, "VOK"));
  xbase::WorkAreas& areas = folder.session.areas;
  EXPECT_EQ(areas.current_number(), 1);
  EXPECT_EQ(areas.area(1).alias(), "ladata");
  EXPECT_EQ(areas.area(1).table().path(), folder.year_folder(2019) / "vok_2019.dbf");
  EXPECT_EQ(areas.area(1).table().access(), dbf::Access::Shared);
  // Year tables are opened without an index, so the area has no order.
  EXPECT_EQ(areas.area(1).order(), nullptr);
  EXPECT_TRUE(folder.ui.statuses.empty());
}

TEST(Opendbf, MissingYearTableSaysSoWithoutWaitingAndLeavesArea1AsItWas) {
  ProgramFolder folder;
  const fs::path vok = fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {rec("")});
  write_red(folder.datos() / "red.dbf");
  ASSERT_TRUE(opendbf(folder.session, "vok"));
  ASSERT_TRUE(opendbf(folder.session, "red"));

  // "COD" is a year table too and would take area 1, but the 2019 folder has no such file. The
  // failure must come before the open vok table is closed.
  EXPECT_FALSE(opendbf(folder.session, "COD"));
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{kMissingYear2019});
  EXPECT_TRUE(folder.ui.waits.empty());
  xbase::WorkAreas& areas = folder.session.areas;
  // The selection stays on area 4, where opening red had left it.
  EXPECT_EQ(areas.current_number(), 4);
  ASSERT_TRUE(areas.area(1).is_open());
  EXPECT_EQ(areas.area(1).table().path(), vok);
}

TEST(Opendbf, CatalogsOpenInTheirAreasWithTheirIndexFiles) {
  struct Case {
    const char* name;
    int area;
    const char* alias;
    const char* index_key;  // null: no index file
  };
  // Names in mixed or upper case lead to an alias in small letters. The null entries are catalogs
  // that open without an index.
  const Case cases[] = {
      {"red", 4, "red", "cod_disa+cod_red"},
      {"Grup_000", 32, "grup_000", "repo_cod+grup_id"},
      {"REPORTE", 31, "reporte", nullptr},
      {"transm", 10, "transm", nullptr},
  };
  ProgramFolder folder;
  write_red(folder.datos() / "red.dbf");
  const std::vector<dbf::FieldDef> grup = {dbf::FieldDef::character("repo_cod", 6),
                                           dbf::FieldDef::character("grup_id", 7)};
  testing::write_indexed(folder.datos() / "grup_000.dbf", grup, {"21201|001"}, "repo_cod+grup_id");
  // write_table leaves no index file beside these two tables, so opening them would fail if an
  // index were required.
  fixtures::write_table(folder.datos() / "reporte.dbf", {dbf::FieldDef::character("repo_cod", 6)}, {"2"});
  fixtures::write_table(folder.datos() / "transm.dbf", {dbf::FieldDef::character("codigo", 6)}, {"A00"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(opendbf(folder.session, c.name));
    xbase::WorkArea& area = folder.session.areas.area(c.area);
    EXPECT_EQ(folder.session.areas.current_number(), c.area);
    EXPECT_EQ(area.alias(), c.alias);
    EXPECT_EQ(area.table().path().filename(), std::string(c.alias) + ".dbf");
    // An assertion that stops the test, because the order is dereferenced just below.
    ASSERT_EQ(area.order() != nullptr, c.index_key != nullptr);
    if (c.index_key) {
      EXPECT_EQ(area.order()->key().text(), c.index_key);
    }
  }
  xbase::WorkArea& red = folder.session.areas.area(4);
  // The key is the two codes joined, 01 and 02. RED B is the second stored row, so finding it
  // shows that the index is in use and positions the area.
  ASSERT_TRUE(red.seek("0102"));
  EXPECT_EQ(field_text(red, "desc_red"), "RED B");
}

TEST(Opendbf, UnknownNameOpensNothingAndLeavesEveryAreaAsItWas) {
  ProgramFolder folder;
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {rec("")});
  write_red(folder.datos() / "red.dbf");
  ASSERT_TRUE(opendbf(folder.session, "vok"));
  ASSERT_TRUE(opendbf(folder.session, "red"));
  // Area 7 has nothing open and was used by neither call above, so any change of selection by a
  // failed opendbf would show.
  folder.session.areas.select(7);

  // Besides plain unknown names, this tries a name with its year and one with its extension:
  // opendbf takes the bare name only.
  for (const char* name : {"nada", "", "trabajo", "vok_2019", "red.dbf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(opendbf(folder.session, name));
    xbase::WorkAreas& areas = folder.session.areas;
    EXPECT_EQ(areas.current_number(), 7);
    for (int n = 1; n <= xbase::WorkAreas::kAreaCount; ++n)
      EXPECT_EQ(areas.area(n).is_open(), n == 1 || n == 4) << "area " << n;
  }
  EXPECT_TRUE(folder.ui.statuses.empty());
}

TEST(Opendbf, MissingCatalogOrIndexFileIsAnUnexpectedError) {
  ProgramFolder folder;
  // First case: neither the table nor its index exists.
  EXPECT_THROW(opendbf(folder.session, "red"), dbf::TableError);
  // Second case: the table exists but has no index file. The catalog must not stay open without
  // its order, hence the check on area 4 afterwards.
  fixtures::write_table(folder.datos() / "red.dbf", testing::red_fields(), {"01|01"});
  EXPECT_THROW(opendbf(folder.session, "red"), dbf::TableError);
  EXPECT_FALSE(folder.session.areas.area(4).is_open());
}

TEST(Opendbf, FindsFilesWhateverTheCaseOnDisk) {
  ProgramFolder folder;
  // The session still holds the path ending in "Datos", so from here on the opener has to find the
  // folder by a name that differs in case.
  fs::rename(folder.datos(), folder.root() / "DATOS");
  // write_indexed follows the case of the extension, so the index beside this table is an .IDX
  // file.
  write_red(folder.root() / "DATOS" / "RED.DBF");
  fixtures::write_year_table(folder.year_folder(2019), "for", 2019, {rec("")});
  // The fixture writes the year table's name in small letters, so it's renamed once written.
  fs::rename(folder.year_folder(2019) / "for_2019.dbf", folder.year_folder(2019) / "FOR_2019.DBF");

  ASSERT_TRUE(opendbf(folder.session, "red"));
  // The area reports the path as it is on disk, not as the session spells it.
  EXPECT_EQ(folder.session.areas.area(4).table().path(), folder.root() / "DATOS" / "RED.DBF");
  EXPECT_TRUE(folder.session.areas.area(4).seek("0201"));
  ASSERT_TRUE(opendbf(folder.session, "for"));
  EXPECT_EQ(folder.session.areas.area(1).table().path(), folder.year_folder(2019) / "FOR_2019.DBF");
}

// Two establishments, one ethnicity and one staff member; the second record's staff code
// and the third's establishment have no catalog row.
class AbrirBDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The establishments are stored with 2 before 1, so the relation must go by key and not by
    // position. The staff row with the zero code has a name, so a failed lookup that landed on it
    // would show up where the tests expect blanks.
    testing::write_record_catalogs(folder,
                                   {"000000002|HOSPITAL DOS|01|01|01|||||||1|1", "000000001|CENTRO UNO|01|02|01|||||||2|1"},
                                   {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00", "44444444444|ANA RUIZ|23"});
  }
  ProgramFolder folder;
};

TEST_F(AbrirBDTest, RelatesLadataToItsCatalogsAndStandsOnTheFirstRecord) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 plaza=44444444444 cod_etni=80 fecha=2019-03-05"),
                              rec("cod_estab=000000002 plaza=55555555555 cod_etni=80 fecha=2019-03-05"),
                              rec("cod_estab=000000099 plaza=44444444444 cod_etni=99 fecha=2019-03-05")});
  ASSERT_TRUE(AbrirBD(folder.session, "Vok"));
  xbase::WorkAreas& areas = folder.session.areas;
  EXPECT_EQ(areas.current_number(), 1);
  EXPECT_EQ(areas.area_of("establec"), 6);
  EXPECT_EQ(areas.area_of("tabetnia"), 21);
  EXPECT_EQ(areas.area_of("mstrpers"), 16);
  xbase::WorkArea& ladata = areas.area("ladata");
  // AbrirBD leaves ladata on its first record. The three catalogs below are read without any seek,
  // because the relations have already placed them.
  EXPECT_EQ(ladata.recno(), 0u);
  EXPECT_EQ(field_text(areas.area("establec"), "desc_estab"), "CENTRO UNO");
  EXPECT_EQ(field_text(areas.area("mstrpers"), "nombre"), "ANA RUIZ");
  EXPECT_EQ(field_text(areas.area("tabetnia"), "codgen"), "08");

  // The relations alone: the record without an establishment fails the filter's sector term.
  ladata.clear_filter();
  ladata.skip();  // staff code without a row in mstrpers
  // Each relation works on its own: the establishment is found although the staff code of the same
  // record is not.
  EXPECT_EQ(field_text(areas.area("establec"), "desc_estab"), "HOSPITAL DOS");
  EXPECT_EQ(field_text(areas.area("mstrpers"), "nombre"), "");
  EXPECT_EQ(field_text(areas.area("mstrpers"), "cod_prof"), "");

  ladata.skip();  // establishment and ethnicity without rows
  EXPECT_EQ(field_text(areas.area("establec"), "desc_estab"), "");
  EXPECT_EQ(field_text(areas.area("tabetnia"), "codgen"), "");
  // A miss on the record before doesn't stick: this staff code has a row, and the relation finds
  // it again.
  EXPECT_EQ(field_text(areas.area("mstrpers"), "nombre"), "ANA RUIZ");
}

TEST_F(AbrirBDTest, NeverImportedYearOpensNoCatalog) {
  // The year folder exists but holds no table. After the failure none of the four aliases may be
  // left open, the catalogs included.
  EXPECT_FALSE(AbrirBD(folder.session, "vok"));
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{kMissingYear2019});
  for (const char* alias : {"ladata", "establec", "tabetnia", "mstrpers"})
    EXPECT_FALSE(folder.session.areas.area_of(alias)) << alias;
}

TEST_F(AbrirBDTest, OnlyYearTablesAreAccepted) {
  // A name that isn't a year table throws, which keeps the false result for a year that was not
  // imported.
  EXPECT_THROW(AbrirBD(folder.session, "establec"), std::invalid_argument);
  EXPECT_FALSE(folder.session.areas.area_of("establec"));
}

TEST_F(AbrirBDTest, CerrarBDClosesTheFourTablesAndNothingElse) {
  fixtures::write_year_table(folder.year_folder(2019), "cod", 2019, {rec("")});
  write_red(folder.datos() / "red.dbf");
  // red is opened apart from AbrirBD, as a bystander that CerrarBD must leave in area 4.
  ASSERT_TRUE(opendbf(folder.session, "red"));
  ASSERT_TRUE(AbrirBD(folder.session, "COD"));

  CerrarBD(folder.session);
  xbase::WorkAreas& areas = folder.session.areas;
  for (const char* alias : {"ladata", "establec", "tabetnia", "mstrpers"}) EXPECT_FALSE(areas.area_of(alias)) << alias;
  EXPECT_EQ(areas.area_of("red"), 4);
}

TEST_F(AbrirBDTest, CerrarBDWithOneTableClosedIsAnUnexpectedError) {
  fixtures::write_year_table(folder.year_folder(2019), "cod", 2019, {rec("")});
  ASSERT_TRUE(AbrirBD(folder.session, "cod"));
  folder.session.areas.close("tabetnia");

  // CerrarBD expects all four tables to be open and doesn't skip one that is already closed. After
  // the throw, mstrpers and ladata are still open, so a caller can't count on a failed call having
  // closed everything.
  EXPECT_THROW(CerrarBD(folder.session), std::logic_error);
  EXPECT_TRUE(folder.session.areas.area_of("mstrpers"));
  EXPECT_TRUE(folder.session.areas.area_of("ladata"));
}

}  // namespace
}  // namespace vok::talvero
