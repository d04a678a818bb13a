// The vaccination verification listing end to end: one row per record with a listed code,
// the slot columns of listed slots only, the shown ages, a period across two years, the
// register's establishment names (and their absence) and the heading cells by scope level.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/immunization/r_inmun_seguimiento_fto.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Every test works through the same steps: SetUp lays out catalogs, an empty template and the
// period of May 2018, the test writes its records with year(), and sheet() runs the report and
// reads the workbook back. Data rows start at 13, under the template's heading in row 12. Each of
// the six record slots has three columns (type, vaccine name, lab), so slot n starts at column 10
// + 3(n - 1): slot 1 at J, slot 5 at V, slot 6 at Y.
class VerificationListingTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // A skip raised in the base SetUp returns only from that function, so it has to be asked for
    // here, or the fixture would go on writing files for a skipped test.
    if (IsSkipped()) return;
    // This catalog calls the establishment CS SEIS and the register's catalog below calls it CS
    // SEIS DEL REGISTRO, so the expected name shows which of the two the listing reads.
    write_record_catalogs(folder, {"000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|01|01|2|1"}, {"80|MESTIZO|08"},
                          {"00000000000|CODPSAL EN BLANCO|00"});
    const std::filesystem::path vokdat = folder.root() / "VOKDAT";
    std::filesystem::create_directories(vokdat);
    fixtures::write_catalog(vokdat, "establec", {"000006208|CS SEIS DEL REGISTRO|34|03|01"});
    // The setting ends in a slash, and the missing-file message expected further down has exactly
    // one slash between folder and file name.
    folder.session.state.settings._vmpathvokdat = vokdat.string() + "/";
    // PENTAVALENTE has 12 characters and the listing shows 10 of them, PENTAVALEN, so this entry
    // also checks the cut.
    fixtures::write_table(folder.datos() / "tabvac.dbf", {{"codigo", 'C', 6, 0}, {"vacuna", 'C', 30, 0}},
                          {"90723|PENTAVALENTE", "90712|APO", "90716|VARICELA", "90669|NEUMOCOCO"});
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::Workbook model;
    model.add_sheet("Seguimiento").set_text(12, 1, "Establecimiento");
    workbook::write_xlsx(folder.root() / "Plantillas" / "Reporte_QOTA_Seguimiento.XLTX", model);
    // Tests that need other dates call period() again before sheet().
    period(2018, 5, 1, 2018, 5, 31);
  }
  void period(int y1, int m1, int d1, int y2, int m2, int d2) {
    folder.set_period(dbf::Date::from_ymd(y1, m1, d1), dbf::Date::from_ymd(y2, m2, d2));
  }
  // An empty list of rows still writes the year's table, which is how the heading test gets a
  // report without data rows.
  void year(int y, const std::vector<fixtures::Line>& rows) {
    std::filesystem::create_directories(folder.year_folder(y));
    fixtures::write_year_table(folder.year_folder(y), "vok", y, rows);
  }
  // Runs the report on the session as it stands, so records, period and settings must be in place
  // first. It can be called repeatedly in one test, and each call reads the workbook anew. When
  // the file is absent, the report's status messages are printed as the explanation.
  SheetListing sheet() {
    r_inmun_seguimiento_fto(folder.session);
    EXPECT_TRUE(std::filesystem::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheet_names(sheets), std::vector<std::string>{"Seguimiento"});
    return sheets.front();
  }
  // Columns A to AA of a sheet row, as the reader lists them.
  static std::vector<std::string> row(const SheetListing& s, int r) {
    // The last column is passed as a single character, which cannot name AA, so that cell is
    // fetched by its address and appended as the 27th value.
    std::vector<std::string> out = s.row(r, 'Z');
    out.push_back(s.value(fmt::format("AA{}", r)));
    return out;
  }
};

// Gives a text cell in the form the reader lists it. With it s("15") demands the text 15, while a
// bare "" in an expectation means the cell shows nothing.
std::string s(std::string_view text) { return fmt::format("s:'{}'", text); }

TEST_F(VerificationListingTest, OnlyTheListedSlotsFillTheirColumns) {
  // A slot string is one character of type, six of code and three of lab, so "DZ232  DU " is type
  // D, code Z232, lab DU. Slots 2 and 5 are listed and fill M to O and V to X; slots 1, 3 and 4
  // leave their columns blank instead of letting later slots move left.
  year(2018, {rec("fecha=2018-05-10 edad=15 fichafam=HC77 nom_lote=007 num_pag=3",
                  {"DZ2511 1  ", "D90723 1  ", "DZ232  DU ", "D9066  1  ", "P90712 DA "}),
              // only extract codes that are not listed, and a code that only begins like one
              rec("fecha=2018-05-11", {"DZ2511 1  ", "DZ232  1  ", "D906690D1 "})});
  const SheetListing sh = sheet();
  EXPECT_EQ(row(sh, 13), (std::vector<std::string>{s("000006208 / CS SEIS DEL REGISTRO"), s("10-05-2018"), s("HC77"), s("15"),
                                                    s("D"), s("F"), s("007"), s("3"), s("1"), "", "", "", s("D"),
                                                    s("PENTAVALEN"), s("1"), "", "", "", "", "", "", s("P"), s("APO"),
                                                    s("DA"), "", "", ""}));
  // The second record adds no row: 906690 fills all six code characters and is not taken for
  // 90669.
  EXPECT_EQ(sh.value("A14"), "");
}

TEST_F(VerificationListingTest, AgesShowTheirNumberAndUnit) {
  year(2018, {rec("fecha=2018-05-10 edad=15", {"D90669 1  "}), rec("fecha=2018-05-10 edad=55", {"D90669 1  "}),
              rec("fecha=2018-05-10 edad=103", {"D90669 1  "}), rec("fecha=2018-05-10 edad=0", {"D90669 1  "}),
              // an age kept as keyed: its number, no unit
              rec("fecha=2018-05-10 edad=80", {"D90669 1  "}),
              rec("fecha=2018-05-10 edad=130", {"D90669 1  ", "", "", "", "", "D90716 2  "})});
  const SheetListing sh = sheet();
  // Codes from 100 are years (103 gives 3 A) and those just above 50 are months (55 gives 5 M),
  // while 0 and 15 are days as they stand. 80 falls in none of these, so the number stays and the
  // unit cell is blank.
  const std::vector<std::pair<std::string, std::string>> ages = {{s("15"), s("D")}, {s("5"), s("M")}, {s("3"), s("A")},
                                                                 {s("0"), s("D")},  {s("80"), ""},    {s("30"), s("A")}};
  for (size_t i = 0; i < ages.size(); ++i) {
    // The records share one date and are expected in the order they were written, so record i sits
    // in row 13 + i.
    const int r = 13 + static_cast<int>(i);
    EXPECT_EQ(std::pair(sh.value(fmt::format("D{}", r)), sh.value(fmt::format("E{}", r))), ages[i]) << r;
  }
  // Row 18 is the sixth record, whose second vaccine is in the last slot after four empty ones;
  // this pins the far end of the slot columns.
  EXPECT_EQ((std::vector<std::string>{sh.value("Y18"), sh.value("Z18"), sh.value("AA18")}),
            (std::vector<std::string>{s("D"), s("VARICELA"), s("2")}));
}

TEST_F(VerificationListingTest, APeriodAcrossTwoYearsReadsItsStartYear) {
  period(2018, 12, 1, 2019, 1, 31);
  // No table is written for 2019, so the report has to manage without one. The November record is
  // in the year that is read but before the period starts, so B14 stays empty.
  year(2018, {rec("fecha=2018-12-05", {"D90669 1  "}), rec("fecha=2018-11-05", {"D90669 1  "})});
  const SheetListing sh = sheet();
  EXPECT_EQ(sh.value("B13"), s("05-12-2018"));
  EXPECT_EQ(sh.value("B14"), "");
}

TEST_F(VerificationListingTest, WithoutTheRegistersCatalogTheRowsHaveNoNames) {
  std::filesystem::remove(folder.root() / "VOKDAT" / "establec.dbf");
  year(2018, {rec("fecha=2018-05-10", {"D90669 1  "})});
  const SheetListing sh = sheet();
  // The code and the slash remain, without a blank after them, and the name CS SEIS from the
  // record catalogs is not used in its place.
  EXPECT_EQ(sh.value("A13"), s("000006208 /"));
  const std::string said = "No existe el archivo " + (folder.root() / "VOKDAT").string() + "/establec.dbf";
  EXPECT_NE(std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(), said), folder.ui.statuses.end())
      << ::testing::PrintToString(folder.ui.statuses);
}

// Texts in the table's code page beyond ASCII, in the record and in the register's catalog.
TEST_F(VerificationListingTest, TextsBeyondAsciiReadAsTheyAreStored) {
  // Replaces the register's catalog written by SetUp. The name in column A passes through this
  // table, the texts of C and G through the year table, so both ways of reading are covered.
  fixtures::write_catalog(folder.root() / "VOKDAT", "establec", {"000006208|CS PEÑA ALTA|34|03|01"});
  year(2018, {rec("fecha=2018-05-10 fichafam=HCÑ1 nom_lote=LÑ7", {"D90669 1  "})});
  const SheetListing sh = sheet();
  EXPECT_EQ(sh.value("A13"), s("000006208 / CS PEÑA ALTA"));
  EXPECT_EQ(sh.value("C13"), s("HCÑ1"));
  EXPECT_EQ(sh.value("G13"), s("LÑ7"));
}

TEST_F(VerificationListingTest, HeadingCellsFollowTheScopeLevel) {
  year(2018, {});
  State& state = folder.session.state;
  state.nom_disa = "LIMA", state.nom_red = "RED TRES", state.nom_mred = "MR UNO", state.nom_estab = "CS SEIS";
  state._cdisa = "34", state._cred = "03", state._cmred = "01", state._ccodestab = "000006208";
  // Level 5 shows all four names, level 3 only the first two and level 8 none. The names stay set
  // in the state throughout, so blanks come from the level alone, and level 8 running last also
  // shows that nothing remains from the earlier sheets.
  for (const auto& [level, cells] :
       {std::pair<int, std::vector<std::string>>{5, {s("LIMA"), s("RED TRES"), s("MR UNO"), s("CS SEIS")}},
        {3, {s("LIMA"), s("RED TRES"), "", ""}},
        {8, {"", "", "", ""}}}) {
    state.settings._vmnivel = level;
    const SheetListing sh = sheet();
    // The expected text is March 2019 at each level although SetUp chose dates in May 2018, so
    // this cell does not follow the dates given to period().
    EXPECT_EQ(sh.value("R5"), s("01-31 MARZO 2019")) << level;
    EXPECT_EQ((std::vector<std::string>{sh.value("B5"), sh.value("H5"), sh.value("B7"), sh.value("H7")}), cells) << level;
  }
}

}  // namespace
}  // namespace vok::talvero::testing
