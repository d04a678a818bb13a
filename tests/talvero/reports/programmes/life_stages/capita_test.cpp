// The capita indicators report: its 21 rules case by case through the rule test runner, its
// code list, and the report end to end on the per-unit frame (rows and captions of each
// scope, counts, header cells and formats), read back by an independent reader.

#include "talvero/reports/programmes/life_stages/r_capita.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

// Each case is one record through all the rules, compared with the complete set of totals that
// aren't 0. Pairs that differ in one detail, such as the type, the sex or an age on either side of
// a bound (124 and 125, 164 and 165), pin down a single condition.
TEST(CapitaRules, EachIndicatorCountsWhatItsConditionHolds) {
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      {"edad=120 sexo=F", {"DZ3491 4  "}, {{"co001", 1}}},
      {"edad=120 sexo=F", {"PZ3491 4  "}, {}},
      {"edad=120 sexo=M", {"DZ3491 4  "}, {}},
      {"edad=109 sexo=F", {"DZ3491 4  "}, {}},
      // Supplements: the code-first text in a slot of any type; Z3591 is no Z359.
      {"edad=120 sexo=F", {"DZ359     ", "PZ298  SF4"}, {{"co002", 1}}},
      {"edad=120 sexo=F", {"DZ3591    ", "DZ298  SF4"}, {{"co002", 1}}},
      {"edad=120 sexo=F", {"DZ298  SF1", "DZ3A   G  "}, {{"co002", 1}}},
      {"edad=120 sexo=F", {"PZ0177 1  "}, {{"co003", 1}}},
      // The lab behind Z3593 is that of its first slot, whatever the type.
      {"edad=120 sexo=F", {"PZ3593 2  ", "DZ3593 7  ", "DZ720  PC "}, {{"co021", 1}}},
      {"edad=120 sexo=F", {"DZ3593 7  ", "PZ3593 2  ", "DZ720  PC "}, {{"co004", 1}, {"co021", 1}}},
      {"edad=120 sexo=F", {"DZ3591 1  ", "DZ001  PC "}, {}},
      {"edad=120 sexo=M", {"DZ3003 1  "}, {{"co005", 1}}},
      {"edad=120 sexo=M", {"DZ305  2  "}, {{"co006", 1}}},
      {"edad=120 sexo=M", {"DZ305  1  "}, {}},
      // Children: an empty age passes the upper bounds.
      {"edad=0", {"DZ001  2  ", "D90681 D2 ", "DD509     "}, {{"co007", 1}, {"co010", 1}, {"co016", 1}}},
      {"edad=61", {"DZ001  11 ", "DZ298  6  "}, {{"co008", 1}, {"co009", 1}}},
      {"edad=101", {"DZ298  TA ", "DZ001  6  ", "DZ238  D3 ", "DZ017  1  "},
       {{"co012", 1}, {"co013", 1}, {"co014", 1}, {"co015", 1}}},
      {"edad=102", {"DZ001  4  ", "DZ238  2  "}, {{"co017", 1}}},
      {"edad=56", {"DZ238  2  "}, {{"co011", 1}}},
      {"edad=118", {"DZ019  DNT"}, {{"co018", 1}}},
      {"edad=125", {"D88141    "}, {{"co019", 1}}},
      {"edad=164", {"D88141    "}, {{"co019", 1}}},
      {"edad=124", {"D88141    "}, {}},
      {"edad=165", {"D88141    "}, {}},
      {"edad=130", {"DU140     ", "DF329     "}, {{"co020", 1}, {"co021", 1}}},
      {"edad=130", {"PF410     "}, {}},
  };
  // The failure message prints the first slot, so every case needs at least one.
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_capita_rules(), {rec(c.fields, c.slots)})), c.expected)
        << c.fields << " " << c.slots[0];
}

TEST(CapitaCodes, TheListHoldsItsSixtyFiveCodesOnce) {
  EXPECT_NO_THROW(check_capita_codes(capita_codes()));
  EXPECT_EQ(capita_codes().front(), "Z3491");
  EXPECT_EQ(capita_codes().back(), "F419");
  // A copy of the list whose last code is overwritten with the first: the length stays the same
  // and Z3491 is there twice, so only the check for duplicates can reject it.
  std::vector<std::string_view> twice(capita_codes().begin(), capita_codes().end());
  twice.back() = "Z3491";
  EXPECT_THROW(check_capita_codes(twice), std::logic_error);
  // Dropping the last element removes the duplicate again. The 64 codes left are distinct, so this
  // time it is the length that has to be rejected.
  EXPECT_THROW(check_capita_codes(std::span(twice).first(64)), std::logic_error);
}

// The number format expected on count cells, in the form the sheet listing prints it. Its four
// sections are for positive numbers, negative numbers, zero, which shows as a dash, and text.
constexpr std::string_view kCountFormat = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// Sets up three establishments in two Disas, their name catalogs, an empty template and a table
// for March 2019. Each test then picks a scope and runs the report on it.
class CapitaTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The base SetUp may have skipped the test, and returning from it doesn't stop this function.
    if (IsSkipped()) return;
    // 2345 belongs to Disa 34, Red 01, Microred 02; 6208 to Disa 34, Red 02; 7000 to Disa 07. The
    // name of 2345 is long enough to be cut in its row.
    write_record_catalogs(folder,
                          {"000002345|PS DOS MIL CON UN NOMBRE MUY LARGO QUE PASA DE LOS CINCUENTA|34|01|02|LIMA|RED UNO|"
                           "MR DOS|15|01|01|3|1",
                           "000006208|CS SEIS|34|02|01|LIMA|RED DOS|MR UNO|15|02|01|2|1",
                           "000007000|CS CALLAO|07|01|01|CALLAO|RED C|MR C|07|01|01|2|1"},
                          {"01|ETNIA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA", "07|CALLAO"});
    catalog(kRed, {"34|01|LIMA|RED UNO"});  // Red 02 is missing from its catalog
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS"});
    catalog(kDpto, {"15|LIMA", "07|CALLAO"});
    catalog(kProv, {"15|01|LIMA|LIMA"});
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO"});
    workbook::Workbook model;
    model.add_sheet("Hoja1");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "Reporte_Capita_2015.XLT", model);
    folder.set_period(dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31));
    // Of these records one counts for 2345 and one for 7000. The only record of 6208 is dated
    // January, so its Red has to come out with 0.
    fixtures::write_year_table(
        folder.year_folder(2019), "vok", 2019,
        {rec("cod_estab=000002345 fecha=2019-03-05 edad=120 sexo=F", {"DZ3491 4  "}),
         rec("cod_estab=000002345 fecha=2019-03-06 edad=120 sexo=F", {"DZ3491 3  "}),  // in the extract, no count
         rec("cod_estab=000002345 fecha=2019-03-07 edad=120 sexo=F", {"DZ349  4  "}),  // not in the extract
         rec("cod_estab=000006208 fecha=2019-01-05 edad=120 sexo=F", {"DZ3491 4  "}),  // outside the period
         rec("cod_estab=000007000 fecha=2019-03-05 edad=120 sexo=F", {"DZ3491 4  "})});
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) { folder.write_catalog(c, rows); }
  // Sets the level and both codes together. A code left out is cleared, so a second call in one
  // test doesn't inherit the scope of the first.
  void scope(int level, std::string disa = "", std::string red = "") {
    State& s = folder.session.state;
    s.settings._vmnivel = level;
    s._cdisa = std::move(disa), s._cred = std::move(red);
  }
  // Columns A, B and C of the data rows.
  std::vector<std::string> rows(const SheetListing& sheet) {
    std::vector<std::string> out;
    // Data rows start at 14 and end at the first empty cell in column A. The result is flat, three
    // entries to a row, so a missing or extra row shows in the comparison.
    for (int r = 14; !sheet.value("A" + std::to_string(r)).empty(); ++r)
      for (const char c : {'A', 'B', 'C'}) out.push_back(sheet.value(c + std::to_string(r)));
    return out;
  }
  SheetListing sheet() {
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.front();
  }
};

// The listing's form of a text padded with spaces to its column width: text("_07", 20) is "_07"
// and 17 spaces. It pads but doesn't cut, so a longer expected text has to be shortened by the
// caller.
std::string text(std::string_view s, size_t width) { return fmt::format("s:'{:<{}}'", s, width); }

// Runs the report for Disa 34 and checks the rows, header cells, formats and widths, and that no
// work table stays behind.
TEST_F(CapitaTest, ADisaListsItsRedsMicroredsAndRecodedEstablishments) {
  scope(2, "34");
  folder.session.state.nom_disa = "LIMA";
  // Set so that the empty G6 below proves something: at this level the name of the Red must not
  // reach the header.
  folder.session.state.nom_red = "NO SE ESCRIBE";
  r_capita(folder.session);
  const SheetListing s = sheet();
  // Each level comes before the ones under it, with one more step of underscores. The
  // establishment's code loses its leading zeros, and its name is cut so that five underscores and
  // 45 characters fill the 50. Red 02 has no catalog name but keeps its row, with a blank name and
  // a 0.
  EXPECT_EQ(rows(s), (std::vector<std::string>{
                         text("_3401", 20), text("_RED RED UNO", 50), "n:1",
                         text("_340102", 20), text("___MICRORED MR DOS", 50), "n:1",
                         text("_340102 / 2345", 20), text("_____PS DOS MIL CON UN NOMBRE MUY LARGO QUE PASA D", 50), "n:1",
                         text("_3402", 20), text("_RED ", 50), "n:0"}));
  // The counts fill C to W, 21 columns for the 21 indicators. Row 17 is the Red without records,
  // so its zeros are written rather than left blank, and X is the first column past the counts.
  for (const char* cell : {"D17", "W17", "W14"}) EXPECT_EQ(s.value(cell), "n:0") << cell;
  EXPECT_EQ(s.value("X14"), "");
  EXPECT_EQ(s.value("B6"), "s:'LIMA'");
  EXPECT_EQ(s.value("G6"), "");
  EXPECT_EQ(s.value("M6"), "s:'01-31 MARZO 2019'");
  for (const char* cell : {"C14", "W17"}) EXPECT_TRUE(s.has(cell, kCountFormat)) << cell;
  for (const char* cell : {"A14", "B14"}) EXPECT_FALSE(s.has(cell, kCountFormat)) << cell;
  // Only the start of a listed column entry is compared, so whatever follows the width in it
  // doesn't matter.
  for (const std::string w : {"A:A width=15", "B:B width=30", "C:W width=10"})
    EXPECT_NE(std::find_if(s.columns.begin(), s.columns.end(), [&](const std::string& c) { return c.starts_with(w); }),
              s.columns.end())
        << w << " in " << ::testing::PrintToString(s.columns);
  // Nothing is left beside the tables.
  EXPECT_FALSE(std::filesystem::exists(folder.datos() / "filtro_capita.dbf"));
}

// Runs two scopes on one session: the country grouped by department, then level 9, which must
// leave the data rows empty.
TEST_F(CapitaTest, TheCountryByDepartmentHasNoIndentAndTheResidenceScopesNoRows) {
  scope(1);
  folder.session.state._cnivelactual = "G";
  r_capita(folder.session);
  SheetListing s = sheet();
  // Departments come in code order, 07 before 15, and their names carry no underscores. Each has
  // one counted record, from establishments 7000 and 2345.
  EXPECT_EQ(rows(s), (std::vector<std::string>{text("_07", 20), text("CALLAO", 50), "n:1", text("_15", 20),
                                                text("LIMA", 50), "n:1"}));
  EXPECT_EQ(s.value("B6"), "");
  // Changes the scope and runs again, so the sheet has to be read anew afterwards; the earlier
  // listing still holds the departments.
  scope(9);
  folder.session.state._cdpto = "15";
  r_capita(folder.session);
  s = sheet();
  // An empty A14 means no data row at all, while the period in M6 shows that the header was still
  // filled in.
  EXPECT_EQ(s.value("A14"), "");
  EXPECT_EQ(s.value("M6"), "s:'01-31 MARZO 2019'");
}

}  // namespace
}  // namespace vok::talvero::testing
