// r_gene13: the family-plan rules through the rule test runner, and the variants end to
// end, records of a year table to the written workbook read back by an independent reader.

#include "talvero/reports/general/r_gene13.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Lab value 1 means drawn up and TA carried out. The drawn-up items are tried for all three codes
// before the carried-out ones, so DU723 with 1 beats DU721 with TA even from a later or earlier
// slot. Only type D counts, and U7231 does not match U723.
TEST(FamilyPlanRules, TheFirstItemFoundDecidesAndCodesCompareAsWholeSlots) {
  const struct {
    const char* what;
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;  // the targets that are not 0
  } cases[] = {
      {"low risk drawn up before high risk carried out", {"DU721  TA ", "DU723  1  "}, {{"U723_elaborado", 1}}},
      {"carried out, medium risk", {"DU722  TA "}, {{"U722_ejecutado", 1}}},
      {"drawn up before carried out", {"DU721  TA ", "DU721  1  "}, {{"U721_elaborado", 1}}},
      {"type P", {"PU723  1  "}, {}},
      {"type R", {"RU722  TA "}, {}},
      {"another lab value", {"DU723  2  "}, {}},
      {"a longer code", {"DU7231 1  "}, {}},
  };
  for (const auto& c : cases) {
    const fixtures::RuleTotals totals = fixtures::run_rules(r_gene13_rules(), {rec("", c.slots)});
    // Three risk codes times two states. Targets that stayed at 0 are reported too, which is why
    // they are filtered before the next comparison.
    EXPECT_EQ(totals.size(), 6u);
    EXPECT_EQ(fixtures::nonzero(totals), c.counts) << c.what;
  }
}

class Gene13Test : public AttendanceTest {
 protected:
  // The set "903" of `count` groups, group i holding the encoded ages 100 + i.
  void choose_groups(int count) {
    // Each group holds a single age, so the age of a record names its column: with three groups,
    // 103 is G3 and 150 is in none.
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) rows.push_back(fmt::format("903|{}|GRUPO {}|G{}|{}|{}", i, i, i, 100 + i, 100 + i));
    write_indexed(folder.datos() / "etareo.dbf", kEtareoFields, rows, "eta_cod");
    // Replacing the table is not enough, because the base fixture chose set "902", which the new
    // table no longer holds. Both steps must come before the report runs.
    folder.session.state.settings._vmgrupoetareo = "903";
  }
  std::vector<std::string> row(const Listing& book, int r, char last) const { return book.parsed[0].row(r, last); }
};

// Here establec decides: the first record has servicio C and still counts as attended. District 01
// gets 2 attended and 3 attentions. District 02 has only a record of age 150, outside the groups,
// and keeps a row of zeros.
TEST_F(Gene13Test, DistrictsGetTwoColumnsPerGroupAndTheirTotals) {
  choose_groups(3);
  write_indexed(folder.datos() / "dist.dbf", field_defs(kDist),
                {"15|01|01|LIMA|LIMA|LIMA", "15|01|02|LIMA|LIMA|ANCON"}, kDist.key);
  // The closing blank matters, since each record appends its own fields straight to this text.
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 cod_dpto=15 cod_prov=01 ";
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at + "cod_dist=01 edad=101 establec=N servicio=C"),
                              rec(at + "cod_dist=01 edad=103 establec=C servicio=N"),  // attention only
                              rec(at + "cod_dist=01 edad=103 establec=R"),
                              rec(at + "cod_dist=02 edad=150 establec=N")});  // in no group
  r_gene13(folder.session, "A");
  const Listing book(read_back(out()));

  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  // The width follows from the groups: two label columns, two for the total and two for each of
  // three groups make 10, so the titles end at J.
  EXPECT_EQ(book.merges[0],
            (std::vector<std::string>{"A3:J3", "A4:J4", "A5:J5", "C7:D7", "E7:F7", "G7:H7", "I7:J7"}));
  EXPECT_EQ(book.cells[0].at("A4"), "s:'SEGÚN DISTRITO DE PROCEDENCIA'");
  EXPECT_EQ(row(book, 7, 'K'), (std::vector<std::string>{"blank", "blank", "s:'TOTAL'", "", "s:'G1'", "", "s:'G2'",
                                                         "", "s:'G3'", "", ""}));
  EXPECT_EQ(row(book, 8, 'K'),
            (std::vector<std::string>{"s:'UBIGEO'", "s:'DISTRITO DE PROCEDENCIA'", "s:'ATENDIDO'", "s:'ATENCION'",
                                      "s:'ATENDIDO'", "s:'ATENCION'", "s:'ATENDIDO'", "s:'ATENCION'", "s:'ATENDIDO'",
                                      "s:'ATENCION'", ""}));
  EXPECT_EQ(row(book, 10, 'J'), (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "n:2", "n:3", "n:1",
                                                          "n:1", "n:0", "n:0", "n:1", "n:2"}));
  EXPECT_EQ(row(book, 11, 'J'), (std::vector<std::string>{"s:'150101'", "s:'LIMA'", "n:2", "n:3", "n:1", "n:1", "n:0",
                                                          "n:0", "n:1", "n:2"}));
  EXPECT_EQ(row(book, 12, 'J'), (std::vector<std::string>{"s:'150102'", "s:'ANCON'", "n:0", "n:0", "n:0", "n:0",
                                                          "n:0", "n:0", "n:0", "n:0"}));
  // An age outside the groups must not be announced in the status line either.
  for (const std::string& s : folder.ui.statuses) EXPECT_NE(s, "       150");
}

// Group g takes columns 2g + 3 and 2g + 4, so a set of 30 runs past column Z into two-letter
// names. The single record has age 130, which is group 30, so the last pair must carry counts and
// not just captions.
TEST_F(Gene13Test, EveryGroupOfALargerSetGetsItsColumns) {
  choose_groups(30);
  write_indexed(folder.datos() / "tablaups.dbf", field_defs(kTablaups), {"301203|MEDICINA GENERAL|A"}, kTablaups.key);
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=130 servicio=N cod_servsa=301203")});
  r_gene13(folder.session, "C");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  const std::vector<std::string>& merges = book.merges[0];
  EXPECT_NE(std::find(merges.begin(), merges.end(), "BK7:BL7"), merges.end());  // group 30: columns 63 and 64
  EXPECT_EQ(book.cells[0].at("BL8"), "s:'ATENCION'");
  EXPECT_FALSE(book.cells[0].contains("BM8"));
  EXPECT_EQ(book.cells[0].at("BK7"), "s:'G30'");
  EXPECT_EQ(book.cells[0].at("BK11"), "n:1");
  EXPECT_EQ(book.cells[0].at("BL11"), "n:1");
  EXPECT_EQ(book.cells[0].at("B11"), "s:'MEDICINA GENERAL'");
}

// The first record holds two plan items but counts once, as U723 drawn up. With the record of age
// 105 that makes 2 drawn up, and the AAA record is the 1 carried out. The APP record is excluded,
// or U721 would also show a count under MAY.
TEST_F(Gene13Test, FamilyPlansCountOnceOnTheirRiskRowInCodeOrder) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 edad=150 ";
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at, {"DU723  1  ", "DU721  TA "}), rec(at, {"PU723  1  "}), rec(at, {"DU723  2  "}),
                              rec(at + "fichafam=AAA001", {"DU722  TA "}),
                              rec(at + "fichafam=APP001", {"DU721  1  "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 edad=105", {"DU721  1  "})});
  r_gene13(folder.session, "D");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(row(book, 8, 'F'), (std::vector<std::string>{"s:'CODIGO'", "s:'ACTIVIDAD'", "s:'ELABORADO'",
                                                         "s:'EJECUTADO'", "s:'ELABORADO'", "s:'EJECUTADO'"}));
  EXPECT_EQ(row(book, 10, 'F'),
            (std::vector<std::string>{"blank", "s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(row(book, 11, 'H'), (std::vector<std::string>{"s:'U721'", "s:'PLAN FAMILIAR DE ALTO RIESGO'", "n:1", "n:0",
                                                          "n:1", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(row(book, 12, 'D'),
            (std::vector<std::string>{"s:'U722'", "s:'PLAN FAMILIAR DE MEDIANO RIESGO'", "n:0", "n:1"}));
  EXPECT_EQ(row(book, 13, 'D'), (std::vector<std::string>{"s:'U723'", "s:'PLAN FAMILIAR DE BAJO RIESGO'", "n:1", "n:0"}));
  EXPECT_EQ(book.cells[0].at("A14"), "blank");  // the body frame's last row
  EXPECT_FALSE(book.cells[0].contains("A15"));
}

// Gives ethnicity "05" a different group in each catalog, 01 in tabetnia and 02 in etnias_2018.
// The group on the row therefore tells which catalog the report has read.
class EthnicityByPeriodTest : public Gene13Test {
 protected:
  void SetUp() override {
    Gene13Test::SetUp();
    if (IsSkipped()) return;
    write_record_catalogs(folder, {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                          {"05|ASHANINKA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    write_indexed(folder.datos() / "etnias.dbf", field_defs(kEtnias), {"01|AMAZONICO", "02|ANDINO"}, kEtnias.key);
    fixtures::write_table(folder.datos() / "etnias_2018.dbf", field_defs(kEtnias2018), {"05|ASHANINKA|02"});
  }
  // One record of ethnicity "05" in March of `year`.
  void write_year(int year) {
    // The base folder need not hold the tested year, so its directory is created before the table
    // is written.
    std::filesystem::create_directories(folder.year_folder(year));
    fixtures::write_year_table(
        folder.year_folder(year), "vok", year,
        {rec(fmt::format("cod_estab=000000001 fecha={}-03-02 edad=150 establec=N cod_etni=05", year))});
    // The report's period has to move with the records, or a 2017 table would be read against the
    // dates of another year.
    folder.set_period(dbf::Date::from_ymd(year, 3, 1), dbf::Date::from_ymd(year, 3, 31));
  }
  std::vector<std::string> datos_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.datos()))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, and the two lists are compared as a whole.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The filter asks for group 02. Read through tabetnia the record would be of group 01 and drop
// out, so a filled ANDINO row proves that both the filter and the row use the newer catalog.
TEST_F(EthnicityByPeriodTest, From2018TheRowsAndTheFilterReadEtnias2018) {
  write_year(2019);
  folder.session.state.settings._vmgrupoetnico = "02";
  // Names and bytes are taken before the run, to show afterwards that the report neither left a
  // file such as an index in the data folder nor changed the catalog.
  const std::vector<std::string> before = datos_files();
  const std::string catalog = file_bytes::read(folder.datos() / "etnias_2018.dbf");

  r_gene13(folder.session, "B");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(row(book, 11, 'D'), (std::vector<std::string>{"s:'02'", "s:'ANDINO'", "n:1", "n:1"}));
  EXPECT_EQ(datos_files(), before);
  EXPECT_EQ(file_bytes::read(folder.datos() / "etnias_2018.dbf"), catalog);
}

// The same record dated 2017 falls under AMAZONICO, although etnias_2018 is present in the folder:
// the period chooses the catalog, not the existence of the file.
TEST_F(EthnicityByPeriodTest, UpTo2017TheRowsReadTabetnia) {
  write_year(2017);
  r_gene13(folder.session, "B");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(row(book, 11, 'D'), (std::vector<std::string>{"s:'01'", "s:'AMAZONICO'", "n:1", "n:1"}));
}

// The record would count in a known variant, so the missing file is due to the argument alone.
TEST_F(Gene13Test, AnUnknownVariantWritesNoSheet) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=150 establec=N")});
  r_gene13(folder.session, "E");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
