// The non-communicable diseases report: its two layouts' rules case by case through the rule
// test runner, their cell maps, and the report end to end into copies of both templates.

#include "talvero/reports/programmes/life_stages/r_no_trans.h"

#include <gtest/gtest.h>

#include "tests/talvero/reports/programmes/life_stages/block_report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
namespace ls = life_stages;
using fixtures::rec;
using fixtures::RuleTotals;

// Proves both layouts sound and then damages copies of them, one fault at a time, to show that the
// checker notices.
TEST(NoTransLayouts, EachBlockLandsWhereItsShiftPutsItAndNoCellIsWrittenTwice) {
  for (const int year : {2016, 2017}) EXPECT_EQ(ls::layout_fault(*ls::no_trans_layout(year)), std::nullopt) << year;
  // The years before 2017 share the one layout, as do those from 2017 on.
  EXPECT_EQ(ls::no_trans_layout(2012), ls::no_trans_layout(2016));
  // These compare pointers: the years must return the very same layout object, not an equal one.
  EXPECT_EQ(ls::no_trans_layout(2019), ls::no_trans_layout(2017));

  // A copy, because the layout itself is shared by all its years and by the other tests.
  ls::BlockLayout wrong = *ls::no_trans_layout(2016);
  wrong.blocks[0].range = "D12:E22";
  EXPECT_NE(ls::layout_fault(wrong), std::nullopt);
  // Starts again from a sound layout, so the fault made before cannot be what the checker reports.
  wrong = *ls::no_trans_layout(2016);
  wrong.blocks[3].range = "J20:L22";
  wrong.blocks[3].row_shift = -10;  // onto J20:L22, over the block above
  EXPECT_NE(ls::layout_fault(wrong), std::nullopt);
  wrong = *ls::no_trans_layout(2017);
  // Header cells take part in the check too, not just the counter blocks.
  wrong.header.push_back({"HTA", "E7", ls::HeaderCell::Text::Period});  // a counter's cell
  EXPECT_NE(ls::layout_fault(wrong), std::nullopt);
  wrong = *ls::no_trans_layout(2017);
  // The opposite kind of fault: no cell is written twice, but some counters are left without one
  // and would be lost from the report.
  wrong.blocks.pop_back();  // dm rows 30-33 then reach no cell
  EXPECT_NE(ls::layout_fault(wrong), std::nullopt);
}

// The year of a case picks the rules, so equal slots can differ in result between layouts. In hta
// the last index is the age bracket: edad=120 gives 3, 130 gives 4 and 165 gives 6. On activity
// sheets it is instead 1 for the sheet and 2 for the sum of labs: C0009 with lab 25 gives (33,1) =
// 1 and (33,2) = 25, while a blank lab adds no second entry at all. Under 2017 one C0009 with lab
// 12 serves both U0050 and U0051, so rows 19 and 20 each receive 1 and 12.
TEST(NoTransRules, EachLayoutCountsWhatItsRowsHold) {
  const struct {
    int year;
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals cells;
  } cases[] = {
      // The lab behind I10 is the first I10 slot's, of whatever type: "PC ", not "BAJ".
      {2016, "edad=120", {"RI10   PC ", "DI10   BAJ", "DU310  1  "}, {{"hta(5,3)", 1}, {"hta(36,3)", 1}}},
      {2016, "edad=120", {"DI10   BAJ", "DU310  1  "}, {{"hta(5,3)", 1}, {"hta(9,3)", 1}}},
      {2016, "edad=120", {"RI11   MOD", "DU310  1  ", "DZ000  PC "}, {{"hta(26,3)", 1}, {"hta(30,3)", 1}}},
      {2016, "edad=120", {"RI11   MOD", "DU310  1  ", "DZ000  PC ", "D88141    "}, {{"hta(26,3)", 1}}},
      // Bracket 6 counts in no row of 1-8, a bracket-0 age nowhere but on activity sheets.
      {2016, "edad=165", {"DI10   PC "}, {{"hta(36,6)", 1}}},
      {2016, "edad=104", {"DI10   PC "}, {}},
      {2016, "edad=0 fichafam=APP1000001", {"DC0009 25 ", "DU0050    "}, {{"hta(33,1)", 1}, {"hta(33,2)", 25}}},
      {2016, "edad=0 fichafam=APP1000001", {"DC0009    ", "DU0050    "}, {{"hta(33,1)", 1}}},
      {2016, "edad=0 fichafam=APP1010001", {"DC0009 25 ", "DU0050    "}, {}},
      {2016, "edad=115", {"DZ019  DNT"}, {{"valoracion(1,2)", 1}}},
      {2016, "edad=150", {"DZ019  DNT"}, {{"valoracion(11,3)", 1}}},
      {2016, "edad=170", {"DE669  IMC"}, {{"valoracion(26,1)", 1}}},
      {2016, "edad=110", {"DE45X  TE ", "DZ000  SEV"}, {{"valoracion(9,1)", 1}, {"valoracion(10,1)", 1}}},
      {2016, "edad=130", {"DE109     ", "DU310     "}, {{"dm(5,4)", 1}}},
      {2016, "edad=130", {"DE109     ", "DU310     ", "DZ000  PC "}, {}},
      {2016, "edad=130", {"PE160     ", "DU310     ", "DE45X  TE "}, {{"dm(1,4)", 1}}},
      // No establishment type here: the complications count only at hospitals and institutes.
      {2016, "edad=135", {"DE102     ", "DE112     "}, {}},
      {2017, "edad=130", {"RI10   URG"}, {{"hta(4,4)", 1}}},
      {2017, "edad=130", {"DI10   PC ", "RI10   URG"}, {}},
      {2017, "edad=130", {"DI10   PC ", "RI10   URG", "DU310     "}, {{"hta(8,4)", 1}, {"hta(9,4)", 1}}},
      {2017, "edad=0 fichafam=APP1000001", {"DC0009 12 ", "DU0050    ", "DU0051    "},
       {{"hta(19,1)", 1}, {"hta(19,2)", 12}, {"hta(20,1)", 1}, {"hta(20,2)", 12}}},
      {2017, "edad=130 cod_servsa=303101", {"PI10      "}, {{"hta(14,4)", 1}}},
      {2017, "edad=130 cod_servsa=303102", {"PI10      "}, {}},
      {2017, "edad=130", {"RE109  PC ", "DU310     "}, {{"dm(11,4)", 1}, {"dm(15,4)", 1}}},
      {2017, "edad=130 cod_servsa=301001", {"RE109  PC ", "DU310     "},
       {{"dm(11,4)", 1}, {"dm(15,4)", 1}, {"dm(20,4)", 1}}},
      {2017, "edad=130", {"DE109     ", "DF41      "}, {{"dm(1,4)", 1}, {"dm(27,4)", 1}}},
      {2017, "edad=130", {"DO24      "}, {{"dm(3,4)", 1}, {"dm(29,4)", 1}}},
      {2017, "edad=130", {"RE135  VAL"}, {{"dm(32,4)", 1}}},
      {2017, "edad=135", {"DZ019     ", "DE660     ", "DZ720     "}, {{"valoracion(1,4)", 1}, {"valoracion(6,4)", 1}}},
      {2017, "edad=135", {"DZ019  DNT", "DE660     ", "DZ720     "},
       {{"valoracion(1,4)", 1}, {"valoracion(6,4)", 1}, {"valoracion(19,4)", 1}}},
      {2017, "edad=135", {"DZ019  DNT", "DE6691    "},
       {{"valoracion(3,4)", 1}, {"valoracion(19,4)", 1}}},
      {2017, "edad=108", {"DU8170 A  "}, {{"valoracion(23,1)", 1}, {"valoracion(24,1)", 1}}},
  };
  // The year is printed as well, since both layouts are tried with much the same fields.
  for (const auto& c : cases)
    EXPECT_EQ(counted(ls::no_trans_layout(c.year)->rules, c.fields, c.slots), c.cells)
        << c.year << " " << c.fields << " " << c.slots[0];
}

// Two establishments, a hospital and a health post, and copies of both templates.
class NoTransTest : public BlockReportTest {
 protected:
  // Replaces the record catalogs after the base set-up has made the folder, then installs a
  // template for each layout, so that the year alone decides which one is used.
  void SetUp() override {
    BlockReportTest::SetUp();
    // Returning early keeps a skipped test from writing into a folder that may not be there.
    if (IsSkipped()) return;
    // The two establishments are alike except for code, name and the next-to-last field, 1 or 3;
    // that makes them a fair pair for the rule that depends on the establishment type.
    write_record_catalogs(folder,
                          {"000000001|HOSPITAL UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|1|1",
                           "000000003|PS TRES|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|3|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    for (const char* name : {"Reporte_No_Trasmisibles_2016.XLT", "Reporte_No_Trasmisibles_2017.XLT"})
      write_template(name, {"Valoración", "HTA", "DM"});
  }
  // Makes the year's folder, its table and the matching March period in one call, so records must
  // be dated in March of y to be counted. An empty list still writes a table, which gives a report
  // of zeros.
  void year(int y, const std::vector<fixtures::Line>& records) {
    fs::create_directories(folder.year_folder(y));
    fixtures::write_year_table(folder.year_folder(y), "vok", y, records);
    folder.set_period(dbf::Date::from_ymd(y, 3, 1), dbf::Date::from_ymd(y, 3, 31));
  }
};

// Runs years on both sides of the change at 2017 and recognises the layout used by where its cells
// are.
TEST_F(NoTransTest, EachYearTakesItsLayoutAndNoneIsUnavailable) {
  const struct {
    int year;
    const char* period_cell;     // on "Valoración"
    const char* hta_period_cell;  // "" where the layout writes none
    const char* zero_cell;       // a counter of the layout on "DM"
  } cases[] = {{2012, "K5", "J5", "I60"}, {2015, "K5", "J5", "I60"}, {2016, "K5", "J5", "I60"},
               {2017, "E5", "", "J63"},   {2019, "E5", "", "J63"}};
  for (const auto& c : cases) {
    // Each pass judges its own messages, not those of the years before it.
    folder.ui.statuses.clear();
    year(c.year, {});
    r_no_trans(folder.session);
    // Other status texts are allowed; what must not appear is a refusal of the year or a report
    // that something does not exist.
    for (const std::string& status : folder.ui.statuses)
      EXPECT_FALSE(status.starts_with("El reporte NO") || status.starts_with("No existe")) << status;
    const std::vector<SheetListing> book = written();
    ASSERT_EQ(sheet_names(book), (std::vector<std::string>{"Valoración", "HTA", "DM"})) << c.year;
    EXPECT_EQ(book[0].value(c.period_cell), "s:'01-31 MARZO 2019'") << c.year;
    // An empty name marks a layout with no such cell, so the lookup is skipped for it.
    if (*c.hta_period_cell != 0) {
      EXPECT_EQ(book[1].value(c.hta_period_cell), "s:'01-31 MARZO 2019'") << c.year;
    }
    // The cell differs by layout, I60 before 2017 and J63 from then on; a zero there shows that
    // the counter block was written, even with no records.
    EXPECT_EQ(book[2].value(c.zero_cell), "n:0") << c.year;
    // The rows no rule counts are not written.
    if (c.year < 2017) {
      EXPECT_EQ(book[0].value("J23"), "") << c.year;  // valoracion row 22
      EXPECT_EQ(book[0].value("D31"), "") << c.year;  // valoracion row 29
      // The expected name is not the HOSPITAL UNO of the catalog row for 000000001, so the heading
      // does not come from that row.
      EXPECT_EQ(book[1].value("C5"), "s:'CS UNO'");
      EXPECT_NE(book[2].value("C8"), "");
    } else {
      EXPECT_EQ(book[0].value("E7"), "s:'CS UNO'");
      // The older layout puts the establishment's name in this cell; under the newer one it must
      // stay untouched.
      EXPECT_EQ(book[1].value("C5"), "");
      EXPECT_EQ(book[2].value("J6"), "");
    }
    // Otherwise a run that wrote nothing could pass on the workbook left by the previous year.
    fs::remove(out());
  }
}

// The same two complications are recorded at the hospital and at the health post, so a rule that
// ignored the type would give 2 in G31 and G37.
TEST_F(NoTransTest, ComplicationsCountAtHospitalsAndInstitutesOnly) {
  year(2016, {rec("cod_estab=000000001 fecha=2016-03-02 edad=135", {"DE102     ", "DE112     "}),
              rec("cod_estab=000000003 fecha=2016-03-02 edad=135", {"DE102     ", "DE112     "}),
              rec("cod_estab=000000003 fecha=2016-03-02 edad=135", {"DE137     "})});
  r_no_trans(folder.session);
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(book.size(), 3u);
  // One each, from the hospital's record: E102 and E112 are separate rows, and edad=135 puts both
  // in column G.
  EXPECT_EQ(book[2].value("G31"), "n:1");
  EXPECT_EQ(book[2].value("G37"), "n:1");
  // The third record is at the health post alone, so its row stays at zero.
  EXPECT_EQ(book[2].value("G53"), "n:0");
}

// The dates fall on the two sides of the layout change, December 2016 and January 2017, so no
// single layout would fit the period.
TEST_F(NoTransTest, APeriodAcrossTwoYearsIsRefused) {
  folder.set_period(dbf::Date::from_ymd(2016, 12, 1), dbf::Date::from_ymd(2017, 1, 31));
  r_no_trans(folder.session);
  // An exact match of the whole list: the refusal is the one message given, with no other before
  // or after it.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
