// The superseded Form B2, Form B1 by usual residence and HPV Form B3 end to end on the
// per-unit frame: each form's rows, their order, labels and counts, its header cells,
// formats and widths, its templates, and what a run leaves in the program folder.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/framework/record_filter.h"
#include "talvero/reports/immunization/superseded/r_inmun_forma_nw.h"
#include "talvero/reports/immunization/superseded/r_inmun_forma_old.h"
#include "talvero/reports/immunization/superseded/r_inmun_formb_old.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a1.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_a3.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b1_reshab.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b2.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b3.h"
#include "talvero/reports/immunization/superseded/r_inmun_ve_fto_b3.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// The number format as the listing names it among a cell's properties; it is passed to has() for
// cells that carry the format, and for text cells that must not.
constexpr std::string_view kCountFormat = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";
// Sheet names of the templates. sheet() compares them with the name read back, so a report that
// writes to a sheet of another name fails there.
constexpr std::string_view kB2 = "Form B - MER y otros", kB1 = "Form B - Niño", kB3 = "Form B - VPH";
constexpr std::string_view kA1 = "Form A - Niño", kA3 = "Form A - VPH";

// Each test chooses a scope and a period, writes the year table, runs a report on the folder's
// session and reads the workbook back with sheet() and rows(). SetUp gives all of them the same
// establishments, catalogs and templates, with March 2015 as the period and LIMA as the entity
// name, and a test changes only what it is about. Scope, period and UI texts live in the folder
// and outlast a run, so a test that runs several reports must reset what the next one should not
// see.
class SupersededFormsTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The base SetUp may have skipped the test; its skip does not end this function, so the check
    // has to be made here.
    if (IsSkipped()) return;
    // After code and name come DISA, Red and Microred, and later the department, province and
    // district. The special cases matter to the listings: 8000 has a Microred but Red 00, 8001 has
    // neither, DISA 36 has no Red at all, and 7000 lies in another DISA. Changing one of these
    // changes the rows that several tests expect.
    write_record_catalogs(folder,
                          {"000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|01|3|1",
                           "000002346|PS OTRO|34|01|03|LIMA|RED UNO|MR TRES|15|01|02|3|1",
                           "000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000006209|CS NUEVE|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000008000|PS SIN RED|34|00|05|LIMA|||15|01|03|3|1",
                           "000008001|PS SUELTO|34|00|00|LIMA|||15|01|03|3|1",
                           "000009000|PS NORTE|36|00|07|NORTE|||15|01|01|3|1",
                           "000009001|PS ALTO|36|00|00|NORTE|||15|01|01|3|1",
                           "000009002|PS BAJO|36|00|00|NORTE|||15|01|01|3|1",
                           "000007000|CS CALLAO|07|01|01|CALLAO|RED C|MR C|07|01|01|2|2"},
                          {"01|ETNIA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA", "36|NORTE", "07|CALLAO"});
    catalog(kRed, {"34|01|LIMA|RED UNO", "34|03|LIMA|RED TRES", "07|01|CALLAO|RED C"});
    // "MR SIN RED" stands only here, as the row of establishment 8000 has no Microred name. Form
    // B3 must therefore take the label of unit 340005 from this catalog.
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS", "34|01|03|LIMA|RED UNO|MR TRES", "34|03|01|LIMA|RED TRES|MR UNO",
                        "34|00|05|LIMA||MR SIN RED", "36|00|07|NORTE||MR NORTE"});
    catalog(kDpto, {"15|LIMA", "07|CALLAO"});
    // Province 09 is left out on purpose of the residence tests: a record with it shows what a
    // report writes when a code has no name.
    catalog(kProv, {"15|01|LIMA|LIMA", "15|02|LIMA|HUAURA", "07|01|CALLAO|CALLAO"});
    catalog(kDist, {"15|01|01|LIMA|LIMA|CERCADO", "15|01|02|LIMA|LIMA|ANCON", "15|02|01|LIMA|HUAURA|HUACHO"});
    fs::create_directories(folder.root() / "Plantillas");
    // The files differ in extension, but template_file writes them all in the same way. The A2
    // template has the sheet name of Form A1, which is why the A2 test asks for kA1.
    for (const auto& [file, sheet] : {std::pair{"201_Reporte_Inmunizaciones_FtoB22013.XLT", kB2},
                                      {"201_Reporte_Inmunizaciones_FtoB22014.XLT", kB2},
                                      {"201_Reporte_Inmunizaciones_FtoB1.XLS", kB1},
                                      {"201_Reporte_Inmunizaciones_FtoB3.XLT", kB3},
                                      {"201_Reporte_Inmunizaciones_FtoA1_2015.XLT", kA1},
                                      {"201_Reporte_Inmunizaciones_FtoA2.XLS", kA1},
                                      {"201_Reporte_Inmunizaciones_FtoA3.XLT", kA3}})
      template_file(file, sheet);
    folder.session.state._centinombre = "LIMA";
    month(2015, 3);
  }
  void template_file(const std::string& file, std::string_view sheet) {
    workbook::Workbook model;
    // The file's own name goes into A1, so the finished workbook tells which template it was made
    // from.
    model.add_sheet(sheet).set_text(1, 1, file);
    workbook::write_xlsx(folder.root() / "Plantillas" / file, model);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) { folder.write_catalog(c, rows); }
  void month(int year, int m) { period(year, m, year, m); }
  void period(int y1, int m1, int y2, int m2) {
    // The end day is the 28th for whatever month, a day that each month has. Records meant to fall
    // inside a period must be dated no later than that.
    folder.set_period(dbf::Date::from_ymd(y1, m1, 1), dbf::Date::from_ymd(y2, m2, 28));
  }
  // The levels used here are 1 for the country, 2 for a DISA, 3 for a Red, 5 for an establishment,
  // and 9 and 10 for a district and a department of residence. Codes not given are set to empty,
  // so nothing remains from an earlier scope.
  void scope(int level, std::string disa = "", std::string red = "", std::string mic = "", std::string estab = "") {
    folder.set_scope(level, std::move(disa), std::move(red), std::move(mic), std::move(estab));
  }
  void year(int y, const std::vector<fixtures::Line>& rows) { folder.write_year(y, rows); }
  // Column A of the data rows from `first`, each with column B or the named column.
  std::vector<std::string> rows(const SheetListing& sheet, uint32_t first, const std::string& column = "B") {
    std::vector<std::string> out;
    // The listing stops at the first row whose column A holds no text, whether the cell is missing
    // or framed and empty. An entry reads "s:'_3401' n:1"; if the second cell has no value, the
    // entry ends in a space.
    for (uint32_t r = first; sheet.value("A" + std::to_string(r)).starts_with("s:"); ++r)
      out.push_back(sheet.value("A" + std::to_string(r)) + " " + sheet.value(column + std::to_string(r)));
    return out;
  }
  SheetListing sheet(std::string_view name) {
    // When there is no workbook, the UI texts printed here usually tell how far the run came.
    EXPECT_TRUE(fs::exists(out())) << ::testing::PrintToString(folder.ui.statuses);
    std::vector<SheetListing> sheets = written();
    EXPECT_EQ(sheets.size(), 1u);
    // An empty listing lets the caller's own checks fail instead of reading the front of an empty
    // vector.
    if (sheets.empty()) return {};
    EXPECT_EQ(sheets.front().name, name);
    return sheets.front();
  }
  // Looks through all texts since the list was last cleared, so a test with several runs must
  // clear it before each run it asks about.
  bool said(const std::string& text) const {
    const auto& s = folder.ui.statuses;
    return std::find(s.begin(), s.end(), text) != s.end();
  }
  bool has_width(const SheetListing& s, const std::string& w) const {
    // Only the beginning is compared, so `w` can leave out what the listing puts after the width,
    // such as "hidden".
    return std::any_of(s.columns.begin(), s.columns.end(), [&](const std::string& c) { return c.starts_with(w); });
  }
};

// The years 2012 and 2013 share a template and fill E to CI, which is 83 counters; 2015 fills E to
// CF, which is 80. The same dose lands in R in all three years, so only the end of the row moves.
TEST_F(SupersededFormsTest, FormB2TakesTheTemplateAndColumnsOfItsEra) {
  const struct {
    int year;
    const char* file;
    const char* last;   // the era's last counter column
    const char* after;  // the first column it leaves empty
  } cases[] = {
      {2013, "201_Reporte_Inmunizaciones_FtoB22013.XLT", "CI17", "CJ17"},
      {2012, "201_Reporte_Inmunizaciones_FtoB22013.XLT", "CI17", "CJ17"},
      {2015, "201_Reporte_Inmunizaciones_FtoB22014.XLT", "CF17", "CG17"},
  };
  // With a single establishment chosen the sheet has one data row, row 17, and every cell below
  // can be named directly.
  scope(5, "34", "01", "02", "000002345");
  for (const auto& c : cases) {
    year(c.year, {rec(fmt::format("cod_estab=000002345 fecha={}-03-05 sexo=F edad=125", c.year), {"DZ2781 D2 "})});
    month(c.year, 3);
    r_inmun_fto_b2(folder.session);
    EXPECT_EQ(folder.session.state.arch_xls, c.file);
    const SheetListing s = sheet(kB2);
    EXPECT_EQ(s.value("A1"), fmt::format("s:'{}'", c.file));
    // The code gets one underscore in front and an establishment's name five. C and D stay without
    // a value, and the counters start at E.
    EXPECT_EQ(s.row(17, 'E'), (std::vector<std::string>{"s:'_000002345'", "s:'_____PS DOS MIL'", "", "", "n:0"})) << c.year;
    EXPECT_EQ(s.value("R17"), "n:1") << c.year;
    EXPECT_EQ(s.value(c.last), "n:0") << c.year;
    // The column just past the last counter must be empty; a run using the columns of the wrong
    // era would show here.
    EXPECT_EQ(s.value(c.after), "") << c.year;
    for (const char* cell : {"C6", "AZ6"}) EXPECT_EQ(s.value(cell), fmt::format("s:'{}'", folder.session.state._cperiodo));
    for (const char* cell : {"C7", "AZ7"}) EXPECT_EQ(s.value(cell), "s:'LIMA'");
    for (const char* cell : {"A9", "AS9"}) EXPECT_EQ(s.value(cell), fmt::format("s:'{}'", f_DescCriterio(folder.session)));
    EXPECT_TRUE(s.has("E17", kCountFormat));
    EXPECT_TRUE(s.has(c.last, kCountFormat));
    // The code in column A is text, so the count format must begin only at the counters.
    EXPECT_FALSE(s.has("A17", kCountFormat));
    // The first two letters of `last` are its column: "CI17" gives "E:CI width=6".
    for (const std::string& w : {std::string("A:D width=15"), fmt::format("E:{} width=6", std::string(c.last, 2))})
      EXPECT_TRUE(has_width(s, w)) << w << " " << ::testing::PrintToString(s.columns);
  }
}

// Here the .XLT is looked for first and the .XLTX second, the reverse of the analytic reports'
// order.
TEST_F(SupersededFormsTest, FormB2FallsBackToTheXltxTemplate) {
  fs::remove(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoB22014.XLT");
  template_file("201_Reporte_Inmunizaciones_FtoB22014.XLTX", kB2);
  scope(5, "34", "01", "02", "000002345");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 edad=125", {"D90708 ST "})});
  r_inmun_fto_b2(folder.session);
  EXPECT_TRUE(said("No existe el archivo 201_Reporte_Inmunizaciones_FtoB22014.XLT"));
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB22014.XLTX");
  const SheetListing s = sheet(kB2);
  // One dose with the marker ST adds to two columns, BC and BE.
  EXPECT_EQ(s.value("BC17"), "n:1");
  EXPECT_EQ(s.value("BE17"), "n:1");
}

// At a DISA the sheet nests Red, Microred and establishment, and the nesting comes from sorting
// the codes as text: "_3401", then "_340102", then "_340102 / 2345". A unit that keeps its
// nine-digit code, such as "_000006209", sorts ahead of them all because it starts with zeros.
TEST_F(SupersededFormsTest, FormB2AtADisaListsEveryUnitOfTheYearSortedByCode) {
  scope(2, "34");
  month(2013, 3);
  year(2013, {rec("cod_estab=000002345 fecha=2013-03-05 edad=130", {"D90657 D1 "}),
              // the period's records of an establishment recode its row; a unit with records
              // only outside the period keeps its row, of zeros, and its own code
              rec("cod_estab=000006208 fecha=2013-03-06 edad=20", {"DZ000     "}),
              rec("cod_estab=000006209 fecha=2013-01-05 edad=130", {"D90657 D1 "}),
              rec("cod_estab=000007000 fecha=2013-03-05 edad=130", {"D90657 D1 "})});
  r_inmun_fto_b2(folder.session);
  // The DZ000 of 6208 is no counted dose, yet as a record of the period it is enough to give its
  // row the code of Red and Microred. Establishment 7000 has a dose in the period but belongs to
  // DISA 07, so it has no row.
  EXPECT_EQ(rows(sheet(kB2), 17, "AV"),
            (std::vector<std::string>{"s:'_000006209' n:0", "s:'_3401' n:1", "s:'_340102' n:1", "s:'_340102 / 2345' n:1",
                                      "s:'_3403' n:0", "s:'_340301' n:0", "s:'_340301 / 6208' n:0"}));
  const SheetListing s = sheet(kB2);
  // Label prefixes show the level: "_RED " for a Red, "___MICRORED " for a Microred, and five
  // underscores for an establishment.
  EXPECT_EQ(s.value("B17"), "s:'_____CS NUEVE'");
  EXPECT_EQ(s.value("B18"), "s:'_RED RED UNO'");
  EXPECT_EQ(s.value("B19"), "s:'___MICRORED MR DOS'");
  EXPECT_EQ(s.value("BH18"), "n:1");  // the other groups of influenza
}

TEST_F(SupersededFormsTest, FormB2ListsNothingWithoutItsUnits) {
  year(2015, {rec("cod_estab=000002345 fecha=2015-01-05 edad=125", {"D90708 ST "}),
              rec("cod_estab=000007000 fecha=2015-03-05 edad=125", {"D90708 ST "})});
  // All of the country: a DISA whose records all lie outside the period has no row.
  scope(1);
  folder.session.state._cnivelactual = "A";
  r_inmun_fto_b2(folder.session);
  // DISA 34 has only its January record and drops out, while the March dose of 7000 gives DISA 07
  // its row.
  EXPECT_EQ(rows(sheet(kB2), 17, "BC"), (std::vector<std::string>{"s:'_07' n:1"}));
  EXPECT_EQ(sheet(kB2).value("B17"), "s:'CALLAO'");
  // A department of usual residence: the header cells and no row.
  scope(10);
  r_inmun_fto_b2(folder.session);
  // The workbook is still made when there is nothing to list, so the header must be filled without
  // depending on any row.
  const SheetListing s = sheet(kB2);
  EXPECT_EQ(s.value("A17"), "");
  EXPECT_EQ(s.value("C7"), "s:'LIMA'");
}

// The establishment decides whether a record is taken and the residence decides which row it goes
// to. Records of 2345 and 6208 therefore spread over rows by department, province and district,
// and none of these rows carries an establishment code.
TEST_F(SupersededFormsTest, FormB1CountsByUsualResidenceWhateverTheEstablishment) {
  scope(2, "34");
  folder.session.state.settings._vmambitoeess = "2";  // no sector term
  period(2013, 10, 2013, 10);
  year(2013, {rec("cod_estab=000002345 fecha=2013-10-05 edad=1 cod_dpto=15 cod_prov=02 cod_dist=01", {"P90744    "}),
              rec("cod_estab=000006208 fecha=2013-10-06 edad=1 cod_dpto=15 cod_prov=01 cod_dist=01",
                  {"D90585 1  ", "DZ232  1  "}),
              // no counted dose: no row for the district
              rec("cod_estab=000006208 fecha=2013-10-06 edad=1 cod_dpto=15 cod_prov=01 cod_dist=02", {"DZ000     "}),
              // empty residence fields; a residence the catalog lacks
              rec("cod_estab=000002345 fecha=2013-10-07 edad=1 cod_dpto= cod_prov= cod_dist=", {"D90585    "}),
              rec("cod_estab=000002345 fecha=2013-10-07 edad=101 cod_dpto=15 cod_prov=09 cod_dist=09", {"D90707 D2 "}),
              // outside the DISA
              rec("cod_estab=000007000 fecha=2013-10-07 edad=1 cod_dpto=07 cod_prov=01 cod_dist=01", {"D90585    "})});
  r_inmun_fto_b1_reshab(folder.session);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1.XLS");
  const SheetListing s = sheet(kB1);
  // Rows sort by the joined residence code. Empty fields join to nothing and leave the bare
  // underscore, which comes first; 150909 keeps its row but has no name, since the catalog does
  // not hold it. District 150102 is absent because its only record has no counted dose.
  EXPECT_EQ(rows(s, 17), (std::vector<std::string>{"s:'_' ", "s:'_150101' s:'CERCADO'", "s:'_150201' s:'HUACHO'",
                                                   "s:'_150909' "}));
  // E reads 2 from a single record: 90585 and Z232 stand in two slots, and each of them counts.
  EXPECT_EQ(s.row(18, 'I'), (std::vector<std::string>{"s:'_150101'", "s:'CERCADO'", "", "", "n:2", "n:0", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(s.value("H19"), "n:1");  // 90744 on day 1 of a period ending after September 2013
  EXPECT_EQ(s.value("AP20"), "n:1");  // 90707 dose 2 at one year
  // EI is the last of the 135 counters that start at E, so EJ must have no value.
  EXPECT_EQ(s.value("EI17"), "n:0");
  EXPECT_EQ(s.value("EJ17"), "");
  for (const char* cell : {"C6", "AN6", "DF6"}) EXPECT_EQ(s.value(cell), fmt::format("s:'{}'", folder.session.state._cperiodo));
  for (const char* cell : {"C7", "AN7", "DF7"}) EXPECT_EQ(s.value(cell), "s:'LIMA'");
  // Form B2 writes the scope's description in A9; this form leaves the cell empty.
  EXPECT_EQ(s.value("A9"), "");
  EXPECT_TRUE(s.has("EI17", kCountFormat));
  for (const char* w : {"A:D width=15", "E:EI width=6"}) EXPECT_TRUE(has_width(s, w)) << w << " " << ::testing::PrintToString(s.columns);

  // A period ending on 30 September 2013 counts the day-1 dose in I.
  period(2013, 9, 2013, 9);
  year(2013, {rec("cod_estab=000002345 fecha=2013-09-05 edad=1 cod_dpto=15 cod_prov=02 cod_dist=01", {"P90744    "})});
  r_inmun_fto_b1_reshab(folder.session);
  // The same code at the same age moves from H to I, and H, the fourth counter, now reads 0. The
  // end of the period chooses between the two columns.
  EXPECT_EQ(sheet(kB1).row(17, 'I'), (std::vector<std::string>{"s:'_150201'", "s:'HUACHO'", "", "", "n:0", "n:0", "n:0", "n:0", "n:1"}));
}

// All ten reports have the same signature and must refuse the period in the same way, so one loop
// covers them. The table of 2013 exists and has a dose in December, which rules out missing data
// as the reason for having no workbook.
TEST_F(SupersededFormsTest, APeriodAcrossTwoYearsMakesNoWorkbook) {
  period(2013, 12, 2014, 1);
  scope(2, "34");
  year(2013, {rec("cod_estab=000002345 fecha=2013-12-05 edad=1", {"D90585    "})});
  for (void (*run)(Session&) : {r_inmun_fto_b2, r_inmun_fto_b1_reshab, r_inmun_fto_b3, r_inmun_ve_fto_b3, r_inmun_formb_old,
                                         r_inmun_forma_old, r_inmun_forma_nw, r_inmun_fto_a1, r_inmun_fto_a2, r_inmun_fto_a3}) {
    // Without this, the text of the report before would satisfy said() for the next one.
    folder.ui.statuses.clear();
    run(folder.session);
    EXPECT_TRUE(said("El periodo de fechas debe corresponder al mismo Año")) << ::testing::PrintToString(folder.ui.statuses);
    EXPECT_FALSE(fs::exists(out()));
  }
}

// Rows come in three groups, each with its own kind of code: the Reds, then the Microred with Red
// 00, then the establishment with neither. The groups follow one another unsorted as a whole, or
// "_340005" would come before "_3401".
TEST_F(SupersededFormsTest, FormB3AtADisaListsRedsThenUnitsOfNoRedOrMicrored) {
  scope(2, "34");
  State& st = folder.session.state;
  // The first record has dose 1 under both 90649 and Z258 and still adds only 1 to E. The second
  // has doses 1 and 2 of one code and adds to E and F.
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 sexo=F edad=110", {"D90649 1  ", "DZ258  1  "}),
              rec("cod_estab=000006208 fecha=2015-03-05 sexo=F edad=110", {"D90649 1  ", "D90649 2  "}),
              rec("cod_estab=000008000 fecha=2015-03-05 sexo=F edad=112", {"DZ258  B3 "}),
              rec("cod_estab=000008001 fecha=2015-03-05 sexo=F edad=109", {"D90649 D1 "}),
              rec("cod_estab=000008001 fecha=2015-03-05 sexo=F edad=117", {"D90649 2  "})});
  r_inmun_fto_b3(folder.session);
  const SheetListing s = sheet(kB3);
  EXPECT_EQ(rows(s, 16, "E"), (std::vector<std::string>{"s:'_3401' n:1", "s:'_3403' n:1", "s:'_340005' n:0",
                                                         "s:'_000008001' n:1"}));
  // E, F and G are doses 1, 2 and 3.
  EXPECT_EQ(s.row(17, 'G'), (std::vector<std::string>{"s:'_3403'", "s:'RED TRES'", "", "", "n:1", "n:1", "n:0"}));
  // The marker "B3 " is read as dose 3 in the regular edition too.
  EXPECT_EQ(s.value("G18"), "n:1");
  EXPECT_EQ(s.value("B18"), "s:'MR SIN RED'");
  EXPECT_EQ(s.value("B19"), "s:'PS SUELTO'");
  EXPECT_EQ(s.value("C6"), fmt::format("s:'{}'", st._cperiodo));
  EXPECT_EQ(s.value("C7"), "s:'LIMA'");
  EXPECT_EQ(s.value("A9"), fmt::format("s:'{}'", f_DescCriterio(folder.session)));
  EXPECT_EQ(s.value("I3"), "");
  EXPECT_TRUE(s.has("G16", kCountFormat));
  for (const char* w : {"A:A width=15", "B:D width=20", "E:G width=20"}) EXPECT_TRUE(has_width(s, w)) << w << " " << ::testing::PrintToString(s.columns);
  // The lowered scope is back.
  EXPECT_EQ(st.settings._vmnivel, 2);
  EXPECT_EQ(st._cred, "");
  EXPECT_EQ(st._cmred, "");

  // The extramural edition counts the D and B forms alone and writes its title.
  r_inmun_ve_fto_b3(folder.session);
  const SheetListing ve = sheet(kB3);
  // The plain markers "1  " and "2  " no longer count, so both Reds fall to 0. Their rows stay,
  // because a unit is listed for its records and not for its counts. "D1 " of 8001 and "B3 " of
  // 8000 keep their 1.
  EXPECT_EQ(rows(ve, 16, "E"), (std::vector<std::string>{"s:'_3401' n:0", "s:'_3403' n:0", "s:'_340005' n:0",
                                                          "s:'_000008001' n:1"}));
  EXPECT_EQ(ve.value("G18"), "n:1");
  EXPECT_EQ(ve.value("I3"), "s:'VACUNACIÓN EXTRAMURAL'");
}

TEST_F(SupersededFormsTest, FormB3ListsFromTheYearTableOnlyUntilItsFirstRow) {
  // A DISA without Reds: its Microred of no Red is listed from the whole year, the
  // establishments after it only from the period's HPV records.
  scope(2, "36");
  year(2015, {rec("cod_estab=000009000 fecha=2015-01-05 sexo=F edad=110", {"DZ000     "}),
              rec("cod_estab=000009001 fecha=2015-03-05 sexo=F edad=110", {"DZ258  2  "}),
              rec("cod_estab=000009002 fecha=2015-03-05 sexo=F edad=110", {"DZ000     "})});
  r_inmun_fto_b3(folder.session);
  // The Microred of 9000 gets a row of zeros from a January record without any HPV code.
  // Establishment 9002 has a record in March, but DZ000 is not an HPV dose, so at this later stage
  // it is left out.
  EXPECT_EQ(rows(sheet(kB3), 16, "F"), (std::vector<std::string>{"s:'_360007' n:0", "s:'_000009001' n:1"}));
  // An establishment: every establishment of its Microred with a record in the year, only
  // the chosen one counting.
  scope(5, "34", "03", "01", "000006208");
  year(2015, {rec("cod_estab=000006208 fecha=2015-03-05 sexo=F edad=110", {"D90649 1  "}),
              rec("cod_estab=000006209 fecha=2015-02-05 sexo=F edad=110", {"DZ000     "}),
              rec("cod_estab=000006209 fecha=2015-03-05 sexo=F edad=110", {"D90649 1  "})});
  r_inmun_fto_b3(folder.session);
  // 6209 has a valid dose in March and still reads 0: the listing widens to the Microred, but the
  // counting stays with the chosen establishment.
  EXPECT_EQ(rows(sheet(kB3), 16, "E"), (std::vector<std::string>{"s:'_000006208' n:1", "s:'_000006209' n:0"}));
}

TEST_F(SupersededFormsTest, ARunLeavesDatosAndTempAsTheyWere) {
  scope(2, "34");
  // One record for each kind of form: the HPV dose for Form B3, 90708 for Form B2 and 90585 with a
  // residence for Form B1.
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 sexo=F edad=110", {"D90649 1  "}),
              rec("cod_estab=000002345 fecha=2015-03-05 edad=125", {"D90708 ST "}),
              rec("cod_estab=000002345 fecha=2015-03-05 edad=1 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90585 1  "})});
  // A scan.dbf left by another run holds records of its own.
  fs::create_directories(folder.root() / "otro");
  // The HPV record differs from the one in the year table: it has doses 2 and D1 instead of 1. If
  // a run read this file, F16 or the extramural E16 would no longer be 0.
  const fs::path scan = fixtures::write_year_table(
      folder.root() / "otro", "vok", 2015,
      {rec("cod_estab=000002345 fecha=2015-03-05 sexo=F edad=110", {"D90649 2  ", "D90649 D1 "}),
       rec("cod_estab=000002345 fecha=2015-03-05 edad=125", {"D90708 ST "}),
       rec("cod_estab=000002345 fecha=2015-03-05 edad=1 cod_dpto=15 cod_prov=01 cod_dist=01", {"D90585 1  "})});
  fs::rename(scan, folder.datos() / "scan.dbf");
  // Name and time of last change together reveal files that were added, removed or rewritten. The
  // entries are sorted because a directory is read in no fixed order, and a folder that does not
  // exist lists as empty.
  const auto listing = [](const fs::path& dir) {
    std::vector<std::string> out;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string() + " " + std::to_string(fs::last_write_time(e).time_since_epoch().count()));
    std::sort(out.begin(), out.end());
    return out;
  };
  // Taken after the year table and scan.dbf are in place, so that any difference later comes from
  // a report.
  const std::vector<std::string> datos = listing(folder.datos()), temp = listing(folder.root() / "Temp");
  const struct {
    void (*run)(Session&);
    std::string_view sheet;
    const char* cell;
    const char* count;
  } runs[] = {{r_inmun_fto_b2, kB2, "BC17", "n:1"},
              {r_inmun_fto_b1_reshab, kB1, "E17", "n:1"},
              {r_inmun_fto_b3, kB3, "E16", "n:1"},
              {r_inmun_ve_fto_b3, kB3, "E16", "n:0"}};
  for (const auto& r : runs) {
    r.run(folder.session);
    const SheetListing s = sheet(r.sheet);
    EXPECT_EQ(s.value(r.cell), r.count) << r.sheet;
    // On Form B3, row 16 is the first data row and F its second dose; on the other two sheets the
    // data start at row 17, so F16 has no value.
    EXPECT_EQ(s.value("F16"), r.sheet == kB3 ? "n:0" : "");
    EXPECT_EQ(listing(folder.datos()), datos);
    EXPECT_EQ(listing(folder.root() / "Temp"), temp);
  }
}

// This report needs no template: headings, merges, fonts, borders and widths all come from its
// code, so the test has to check them one by one. Data start at row 11, and the counters run from
// E to BP.
TEST_F(SupersededFormsTest, FirstGenerationFormBBuildsItsSheetCellByCell) {
  scope(5, "34", "01", "02", "000002345");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 edad=0", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-06 edad=101", {"PZ238  1  "}),
              // another establishment, and a record outside the period
              rec("cod_estab=000002346 fecha=2015-03-05 edad=0", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-04-05 edad=0", {"DZ232     "})});
  r_inmun_formb_old(folder.session);
  const SheetListing s = sheet("Hoja1");
  EXPECT_EQ(rows(s, 11, "E"), std::vector<std::string>{"s:'_000002345' n:1"});
  // "blank" is a cell that exists with a format but holds no value, while an empty string, as at
  // BQ11 below, means that the listing has nothing for the cell.
  EXPECT_EQ(s.row(11, 'F'), (std::vector<std::string>{"s:'_000002345'", "s:'PS DOS MIL'", "blank", "blank", "n:1", "n:0"}));
  EXPECT_EQ(s.value("Y11"), "n:1");
  EXPECT_EQ(s.value("AB11"), "n:1");
  EXPECT_EQ(s.value("BP11"), "n:0");
  EXPECT_EQ(s.value("BQ11"), "");
  EXPECT_EQ(s.value("A1"), "s:'LIMA'");
  EXPECT_EQ(s.value("A2"), "s:'LIMA'");  // the establishment's entity name
  EXPECT_EQ(s.value("A3"), "s:'CONSOLIDADO B DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA'");
  EXPECT_EQ(s.value("A4"), fmt::format("s:'{}'", folder.session.state._cperiodo));
  EXPECT_EQ(s.value("E7"), "s:'BCG'");
  EXPECT_EQ(s.value("E9"), "s:'RN'");
  EXPECT_EQ(s.value("F9"), "s:'1°'");
  EXPECT_EQ(s.value("A6"), "s:'Código'");
  EXPECT_EQ(s.value("B6"), "s:'RESIDENCIA HABITUAL'");
  EXPECT_EQ(s.value("AP6"), "s:'01 Año (Niños que no fueron vacunados oportunamente según calendario)'");
  EXPECT_EQ(s.value("BN8"), "s:'04-09 A.'");
  // E7:F8 spans the two BCG columns whose own headings stand in row 9; A6:A9 and B6:B9 run down
  // the full height of the heading.
  for (const char* m : {"A3:BP3", "A4:BP4", "E7:F8", "A6:A9", "B6:B9", "AP6:AW6"})
    EXPECT_NE(std::find(s.merges.begin(), s.merges.end(), m), s.merges.end()) << m;
  for (const char* cell : {"A1", "A3", "A4", "E9", "E11", "BP12"}) EXPECT_TRUE(s.has(cell, "font=Ariel")) << cell;
  for (const char* cell : {"A1", "A2"}) EXPECT_TRUE(s.has(cell, "size=8")) << cell;
  EXPECT_TRUE(s.has("A3", "size=10"));
  EXPECT_TRUE(s.has("A3", "bold"));
  EXPECT_TRUE(s.has("E9", "bold"));
  for (const char* cell : {"A4", "E7", "E11"}) EXPECT_TRUE(s.has(cell, "size=9")) << cell;
  EXPECT_TRUE(s.has("E11", kCountFormat));
  // C and D stay empty in the rows and are hidden, so the counters can keep starting at E.
  EXPECT_TRUE(has_width(s, "C:D width=default hidden")) << ::testing::PrintToString(s.columns);
  for (const char* w : {"A:A width=10", "B:B width=50", "E:BP width=10"}) EXPECT_TRUE(has_width(s, w)) << w;
}

TEST_F(SupersededFormsTest, FirstGenerationFormBListsTheUnitsOfThePeriodByLevel) {
  State& st = folder.session.state;
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 edad=0", {"DZ232     "}),
              rec("cod_estab=000006208 fecha=2015-03-05 edad=101", {"DZ274     "}),
              rec("cod_estab=000006209 fecha=2015-01-05 edad=101", {"DZ274     "}),
              rec("cod_estab=000008000 fecha=2015-03-05 edad=0", {"DZ232  1  "}),
              rec("cod_estab=000008001 fecha=2015-03-05 edad=0", {"DZ232  1  "})});
  // A DISA: its Reds, its Microred of no Red, its establishment of neither; the scope put back.
  scope(2, "34", "", "");
  r_inmun_formb_old(folder.session);
  // Three of the four rows read 0 in E. A unit is listed for having a record in the period,
  // whether or not it counts in this column: the DZ232 of 8000 and 8001 carries the marker "1  ",
  // and only the unmarked one of 2345 counts here.
  EXPECT_EQ(rows(sheet("Hoja1"), 11, "E"), (std::vector<std::string>{"s:'_3401' n:1", "s:'_3403' n:0", "s:'_340005' n:0",
                                                                      "s:'_000008001' n:0"}));
  EXPECT_EQ(sheet("Hoja1").value("A2"), "s:'TODA LA DISA'");
  // The run changes level, Red and Microred while it lists the lower units; the caller must get
  // back the values it had set.
  EXPECT_EQ(st.settings._vmnivel, 2);
  EXPECT_EQ(st._cred, "");
  EXPECT_EQ(st._cmred, "");
  // A Red: its Microreds; a unit with records only outside the period has no row.
  scope(3, "34", "03", "");
  r_inmun_formb_old(folder.session);
  // 6208 and 6209 share this Microred. Only the March record of 6208 counts, so Z reads 1 and not
  // 2.
  EXPECT_EQ(rows(sheet("Hoja1"), 11, "Z"), std::vector<std::string>{"s:'_340301' n:1"});
  EXPECT_EQ(st.settings._vmnivel, 3);
  EXPECT_EQ(st._cmred, "");
  // A DISA whose establishments all belong to Reds: the Red rows alone.
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 edad=0", {"DZ232     "}),
              rec("cod_estab=000006208 fecha=2015-03-05 edad=101", {"DZ274     "})});
  // Red 07 and Microred 09 are leftovers that mean nothing at DISA level. They must neither narrow
  // the list nor be lost, as the checks after the run show.
  scope(2, "34", "07", "09");
  r_inmun_formb_old(folder.session);
  EXPECT_EQ(rows(sheet("Hoja1"), 11, "E"), (std::vector<std::string>{"s:'_3401' n:1", "s:'_3403' n:0"}));
  EXPECT_EQ(st.settings._vmnivel, 2);
  EXPECT_EQ(st._cred, "07");
  EXPECT_EQ(st._cmred, "09");
  // A district of residence: the headings, the framed empty rows 10 and 11, an empty A2.
  scope(9);
  r_inmun_formb_old(folder.session);
  const SheetListing s = sheet("Hoja1");
  EXPECT_EQ(s.value("A11"), "blank");  // framed, empty
  EXPECT_EQ(s.value("A2"), "blank");
  EXPECT_EQ(s.value("E7"), "s:'BCG'");
  EXPECT_TRUE(s.has("A11", "bottom=medium")) << s.props.count("A11");
  // The medium bottom border closes the frame at row 11, and no further row is framed.
  EXPECT_FALSE(s.has("A12", "bottom=medium"));
}

// Form A has a row for each DNI instead of each unit, and dates in place of counts. Several
// records of one person share the row.
TEST_F(SupersededFormsTest, FirstGenerationFormADatesEachPersonsDoses) {
  scope(2, "34");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-20 dni=40111222 fichafam=HC0007 edad=55", {"DZ240  1  "}),
              // the later record in reading order wins, though its date is the earlier one
              rec("cod_estab=000002345 fecha=2015-03-05 dni=40111222 fichafam=HC0099 edad=55", {"PZ240  1  ", "DZ276  2  "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni='00000000  ' edad=0", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni= edad=0", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-07 dni=00000000X fichafam= edad=0", {"DZ232     "}),
              // outside the period, outside the DISA, no rule: no date
              rec("cod_estab=000002345 fecha=2015-04-06 dni=40111333 edad=0", {"DZ232     "}),
              rec("cod_estab=000007000 fecha=2015-03-06 dni=40111444 edad=0", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111555 edad=0", {"DZ000     "})});
  // Only two persons remain. A DNI that is empty or "00000000" gets no row, though the age and
  // code would count, while "00000000X" is taken as a number like any other.
  r_inmun_forma_old(folder.session);
  const SheetListing s = sheet("Hoja1");
  // H is dose 1 of Z240: the record of 20 March is read first, then the one of 5 March replaces
  // its date. The card number does the opposite and stays HC0007 from the first record.
  EXPECT_EQ(s.row(11, 'I'), (std::vector<std::string>{"s:'HC0007'", "s:'40111222'", "blank", "blank", "blank", "blank",
                                                      "blank", "s:'05-03-2015'", "blank"}));
  EXPECT_EQ(s.value("L11"), "s:'05-03-2015'");
  // The person's card field is empty, so A has no value and the row is known by its DNI alone.
  EXPECT_EQ(s.row(12, 'E'), (std::vector<std::string>{"blank", "s:'00000000X'", "blank", "blank", "s:'07-03-2015'"}));
  EXPECT_EQ(s.value("B13"), "blank");
  EXPECT_EQ(s.value("A2"), "s:'(TODOS)'");
  EXPECT_EQ(s.value("A3"), "s:'CONSOLIDADO A DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA'");
  EXPECT_EQ(s.value("A6"), "s:'H-CL'");
  EXPECT_EQ(s.value("B6"), "s:'DNI'");
  EXPECT_EQ(s.value("E7"), "s:'BCG'");
  for (const char* w : {"A:A width=15", "B:B width=10", "C:D width=default hidden", "E:BP width=10"})
    EXPECT_TRUE(has_width(s, w)) << w << " " << ::testing::PrintToString(s.columns);
  EXPECT_TRUE(s.has("L11", "font=Ariel"));
}

// Two columns more than in the first generation, so the sheet ends at BR instead of BP and the
// later columns sit two places further right. Dose 1 of Z240, for example, moves from H to J.
TEST_F(SupersededFormsTest, TheRevisionDatesItsNewbornColumnsUnderTheFullFilter) {
  scope(2, "34");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 dni=40111222 edad=1", {"DZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111222 edad=2", {"DZ246  1  "}),
              rec("cod_estab=000002345 fecha=2015-03-07 dni=40111223 edad=55", {"DZ240  1  ", "DZ276  1  "}),
              // a BCG slot of another type; a record outside the DISA
              rec("cod_estab=000002345 fecha=2015-03-08 dni=40111224 edad=1", {"PZ232     "}),
              rec("cod_estab=000007000 fecha=2015-03-08 dni=40111225 edad=1", {"DZ232     "})});
  r_inmun_forma_nw(folder.session);
  const SheetListing s = sheet("Hoja1");
  // The DNI ending in 224 has no row because its Z232 is of type P, and the one ending in 225
  // because its establishment is in DISA 07.
  EXPECT_EQ(rows(s, 11), (std::vector<std::string>{"s:'HC0001' s:'40111222'", "s:'HC0001' s:'40111223'"}));
  EXPECT_EQ(s.value("E11"), "s:'05-03-2015'");
  EXPECT_EQ(s.value("I11"), "s:'06-03-2015'");
  EXPECT_EQ(s.value("J12"), "s:'07-03-2015'");
  EXPECT_EQ(s.value("M12"), "s:'07-03-2015'");  // Pentavalente dose 1, two places right
  EXPECT_EQ(s.value("H12"), "blank");
  EXPECT_EQ(s.value("E7"), "s:'BCG 1er día'");
  EXPECT_EQ(s.value("J7"), "s:'Antipolio'");
  EXPECT_EQ(s.value("M7"), "s:'Pentavalente'");
  EXPECT_EQ(s.value("BR8"), "s:'02-05 A.'");
  for (const char* m : {"A3:BR3", "A4:BR4", "E6:Z6", "M7:O8", "BP6:BR6"})
    EXPECT_NE(std::find(s.merges.begin(), s.merges.end(), m), s.merges.end()) << m;
  EXPECT_TRUE(has_width(s, "E:BR width=10"));
  EXPECT_TRUE(s.has("BR11", kCountFormat));
}

// Rows come from doses alone. The last three records have codes that look fitting, but a Z232 of
// type P, a 90713 beside Z2061 and a 90713 at edad=101 date nothing, so their persons do not
// appear.
TEST_F(SupersededFormsTest, FormA1DatesTheChildrensDosesFrom2015) {
  scope(2, "34");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 dni=40111222 fichafam=HC0007 edad=1", {"P90585    "}),
              // the residence of the first dose record stays
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111222 edad=1 cod_dpto=07 cod_prov=01 cod_dist=01",
                  {"D90744    "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111333 edad=1 cod_prov=09 cod_dist=09", {"DZ232  1  "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111444 edad=1", {"PZ232     "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111555 edad=55", {"D90713 1  ", "DZ2061    "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111666 edad=101", {"D90713 1  "})});
  // A scan.dbf left by another run is neither read nor touched.
  fs::copy_file(folder.year_folder(2015) / "vok_2015.dbf", folder.datos() / "scan.dbf");
  // The file is a copy of the year table, so its content could not give a run away; the time of
  // last change can.
  const auto scan_time = fs::last_write_time(folder.datos() / "scan.dbf");
  r_inmun_fto_a1(folder.session);
  const SheetListing s = sheet(kA1);
  // 90585 is taken with type P, unlike Z232, so the first person has a row.
  EXPECT_EQ(rows(s, 17), (std::vector<std::string>{"s:'HC0007' s:'40111222'", "s:'HC0001' s:'40111333'"}));
  // The second record has a residence in department 07, but the labels still show the first one.
  // Each label is the code, a hyphen and the catalog's name.
  EXPECT_EQ(s.row(17, 'K'), (std::vector<std::string>{"s:'HC0007'", "s:'40111222'", "", "", "s:'15-LIMA'", "s:'01-LIMA'",
                                                      "s:'01-CERCADO'", "s:'05-03-2015'", "", "", "s:'06-03-2015'"}));
  // Province and district 09 are not in the catalogs, so the label ends after the hyphen.
  EXPECT_EQ(s.row(18, 'H'), (std::vector<std::string>{"s:'HC0001'", "s:'40111333'", "", "", "s:'15-LIMA'", "s:'09-'",
                                                      "s:'09-'", "s:'06-03-2015'"}));
  for (const char* cell : {"E6", "AN6", "DD6"}) EXPECT_EQ(s.value(cell), fmt::format("s:'{}'", folder.session.state._cperiodo));
  for (const char* cell : {"E7", "AN7", "DD7"}) EXPECT_EQ(s.value(cell), "s:'LIMA'");
  EXPECT_TRUE(fs::exists(folder.datos() / "scan.dbf"));
  EXPECT_EQ(fs::last_write_time(folder.datos() / "scan.dbf"), scan_time);

  // Periods ending before 2015 are refused; without its template the run ends.
  fs::remove(out());
  month(2014, 3);
  folder.ui.statuses.clear();
  r_inmun_fto_a1(folder.session);
  EXPECT_TRUE(said("El reporte NO esta disponible para el 2014"));
  EXPECT_FALSE(fs::exists(out()));
  month(2015, 3);
  fs::remove(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoA1_2015.XLT");
  folder.ui.statuses.clear();
  r_inmun_fto_a1(folder.session);
  // The whole list is compared: this form tries no second extension, and the run says nothing
  // after this text.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"No existe el archivo 201_Reporte_Inmunizaciones_FtoA1_2015.XLT"});
  EXPECT_FALSE(fs::exists(out()));
}

// The .XLS is replaced by an .XLSX, so the test also passes through the second choice of template.
TEST_F(SupersededFormsTest, FormA2DatesBcgOnTheFirstDayWithTheResidenceCodes) {
  fs::remove(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoA2.XLS");
  template_file("201_Reporte_Inmunizaciones_FtoA2.XLSX", kA1);
  scope(2, "34");
  // The two BCG codes sit in the second and fourth slots between DZ000, so a search that stopped
  // at the first slot would miss them.
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 dni=40111222 edad=1", {"DZ000     ", "D90585    ", "DZ000     ",
                                                                                "DZ232     "})});
  r_inmun_fto_a2(folder.session);
  EXPECT_TRUE(said("No existe el archivo 201_Reporte_Inmunizaciones_FtoA2.XLS"));
  const SheetListing s = sheet(kA1);
  // Residence is written as bare codes here, where Form A1 adds the names. H stays empty and the
  // date goes to I.
  EXPECT_EQ(s.row(17, 'I'), (std::vector<std::string>{"s:'HC0001'", "s:'40111222'", "", "", "s:'15'", "s:'01'", "s:'01'", "",
                                                      "s:'05-03-2015'"}));
  EXPECT_EQ(s.value("B6"), fmt::format("s:'{}'", folder.session.state._cperiodo));
  EXPECT_EQ(s.value("B7"), "s:'LIMA'");
  for (const char* cell : {"A1", "B6", "I17"}) EXPECT_TRUE(s.has(cell, "size=9")) << cell;
  EXPECT_TRUE(s.has("I17", kCountFormat));
  for (const char* w : {"A:A width=25", "B:B width=17", "C:D width=default hidden", "E:G width=5", "H:H width=6",
                        "I:CY width=10"})
    EXPECT_TRUE(has_width(s, w)) << w << " " << ::testing::PrintToString(s.columns);
}

// One girl gets all three doses from three records, with the markers "B1 ", "2  " and "D3 " read
// as doses 1, 2 and 3. The other four records each miss one condition: sex M, ages 108 and 117,
// and type P.
TEST_F(SupersededFormsTest, FormA3DatesTheGirlsHpvDoses) {
  scope(2, "34");
  year(2015, {rec("cod_estab=000002345 fecha=2015-03-05 dni=40111222 sexo=F edad=110", {"DZ258  B1 "}),
              rec("cod_estab=000002345 fecha=2015-03-06 dni=40111222 sexo=F edad=110", {"D90649 2  "}),
              rec("cod_estab=000002345 fecha=2015-03-07 dni=40111222 sexo=F edad=110", {"D90649 D3 "}),
              rec("cod_estab=000002345 fecha=2015-03-05 dni=40111333 sexo=M edad=110", {"D90649 1  "}),
              rec("cod_estab=000002345 fecha=2015-03-05 dni=40111444 sexo=F edad=108", {"D90649 1  "}),
              rec("cod_estab=000002345 fecha=2015-03-05 dni=40111555 sexo=F edad=117", {"D90649 1  "}),
              rec("cod_estab=000002345 fecha=2015-03-05 dni=40111666 sexo=F edad=110", {"P90649 1  "})});
  r_inmun_fto_a3(folder.session);
  const SheetListing s = sheet(kA3);
  EXPECT_EQ(rows(s, 16), std::vector<std::string>{"s:'HC0001' s:'40111222'"});
  EXPECT_EQ(s.row(16, 'J'), (std::vector<std::string>{"s:'HC0001'", "s:'40111222'", "", "", "s:'15-LIMA'", "s:'01-LIMA'",
                                                      "s:'01-CERCADO'", "s:'05-03-2015'", "s:'06-03-2015'",
                                                      "s:'07-03-2015'"}));
  EXPECT_EQ(s.value("E6"), fmt::format("s:'{}'", folder.session.state._cperiodo));
  EXPECT_EQ(s.value("E7"), "s:'LIMA'");
  EXPECT_EQ(s.value("A9"), fmt::format("s:'{}'", f_DescCriterio(folder.session)));
}

}  // namespace
}  // namespace vok::talvero::testing
