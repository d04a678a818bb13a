// The mental-health report: its rules case by case through the rule test runner, its cell
// map, and the report end to end into a copy of its template.

#include "talvero/reports/programmes/life_stages/r_mental_fto.h"

#include <gtest/gtest.h>

#include "tests/talvero/reports/programmes/life_stages/block_report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
namespace ls = life_stages;
using fixtures::rec;
using fixtures::RuleTotals;

// 2013 is the first year with a layout and 2012 must give null. The ASSERT guards the dereference
// that follows it.
TEST(MentalHealthLayout, EachBlockLandsWhereItsShiftPutsItAndNoCellIsWrittenTwice) {
  ASSERT_NE(ls::mental_layout(2013), nullptr);
  EXPECT_EQ(ls::layout_fault(*ls::mental_layout(2013)), std::nullopt);
  EXPECT_EQ(ls::mental_layout(2012), nullptr);
}

// In mental_act, columns 1 to 24 are the age bands with a man and a woman side by side: band b is
// column 2b-1 for men and 2b for women. So edad=120 with sex F is band 7, column 14; edad=118 with
// M is column 13; edad=190 with F is band 12, column 24. Column 25 takes the attentions of that
// woman. Row 23 is for those under 18 and has its attentions in column 13 instead, which is why
// edad=117 with condition C gives (23,13) alone.
TEST(MentalHealthRules, EachRowCountsWhatItsConditionHolds) {
  // In mental2_act an activity pair gives two totals, one for the sheet and one for the lab value
  // of its first slot: C0009 with lab 12 before U0066 IA gives (6,1) = 1 and (6,2) = 12. The
  // reversed pair gives nothing, so the order of slots in a case is part of what it tests.
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals cells;
  } cases[] = {
      // Band 7, a woman: a continuing patient is an attention only, a new one a person too.
      {"edad=120 sexo=F establec=C", {"DF320     "}, {{"mental_act(13,25)", 1}}},
      {"edad=120 sexo=F establec=N", {"DF320     "}, {{"mental_act(13,14)", 1}, {"mental_act(13,25)", 1}}},
      {"edad=120 sexo=F establec=N", {"DF320     ", "DF100     ", "DZ654     "},
       {{"mental_act(11,14)", 1}, {"mental_act(13,14)", 1}, {"mental_act(13,25)", 1}, {"mental_act(14,14)", 1},
        {"mental_act(14,25)", 1}, {"mental_act(22,14)", 1}, {"mental_act(22,25)", 1}}},
      // No sex, no mental_act; an empty age is band 1, the oldest band 12.
      {"edad=120 sexo=' ' establec=N", {"DF320     "}, {}},
      {"edad=0 sexo=M", {"DU140  VIF"}, {{"mental_act(1,1)", 1}}},
      {"edad=190 sexo=F", {"DU140  VIF"}, {{"mental_act(1,24)", 1}}},
      {"edad=118 sexo=M", {"DU140  VIF"}, {{"mental_act(1,13)", 1}}},
      // Those under 18 at the care unit 303805, read as a number.
      {"edad=117 sexo=M servicio=N cod_servsa=303805", {"DT741     "},
       {{"mental_act(23,11)", 1}, {"mental_act(23,13)", 1}}},
      {"edad=118 sexo=M servicio=N cod_servsa=303805", {"DT741     "}, {}},
      {"edad=117 sexo=M servicio=N cod_servsa=303806", {"DT741     "}, {}},
      {"edad=117 sexo=M servicio=C cod_servsa=303805", {"DT741     "}, {{"mental_act(23,13)", 1}}},
      // Hoja2.
      {"edad=112", {"DU1252 TA ", "DU1252 10 "}, {{"mental2_act(12,2)", 2}}},
      {"edad=108", {"DU100     "}, {{"mental2_act(9,1)", 1}}},
      {"edad=107", {"DU100     "}, {}},
      {"edad=112", {"DU1258 5  "}, {{"mental2_act(15,1)", 1}}},
      {"edad=112", {"DU1258 1  "}, {{"mental2_act(14,1)", 1}}},
      {"edad=115", {"DU1258 5  "}, {}},
      {"edad=112", {"DU1258 TA ", "DU1258 5  "}, {}},  // the first U1258 slot's lab decides
      {"edad=130 sexo=' '", {"DF320     ", "D99344 1  "}, {{"mental2_act(2,1)", 1}}},
      {"fichafam=APP1460001", {"DC0009 12 ", "DU0066 IA "}, {{"mental2_act(6,1)", 1}, {"mental2_act(6,2)", 12}}},
      {"fichafam=APP1460001", {"DU0066 IA ", "DC0009 12 "}, {}},
      {"fichafam=APP1460001", {"DC0009 4  ", "DU0066 FF "}, {{"mental2_act(13,2)", 1}, {"mental2_act(13,3)", 4}}},
      {"fichafam=XX", {"DC0009 7  ", "DU0066 VIF"}, {{"mental2_act(17,1)", 1}, {"mental2_act(17,2)", 7}}},
      {"fichafam=XX", {"DC0008 7  ", "DU0066 VIF"}, {{"mental2_act(22,1)", 1}, {"mental2_act(23,1)", 7}}},
      {"fichafam=XX", {"DC0008 7  ", "DU0066 OTR"}, {{"mental2_act(22,6)", 1}, {"mental2_act(23,6)", 7}}},
  };
  // Maps are compared whole, so a rule that also fires where it should not is caught. The message
  // reads slots[0], hence no case may have an empty slot list.
  for (const auto& c : cases)
    EXPECT_EQ(counted(ls::mental_layout(2019)->rules, c.fields, c.slots), c.cells) << c.fields << " " << c.slots[0];
}

class MentalHealthTest : public BlockReportTest {
 protected:
  // The template needs the folder made by the base set-up, and a skip there does not stop this
  // override by itself.
  void SetUp() override {
    BlockReportTest::SetUp();
    if (!IsSkipped()) write_template("203_Reporte_Salud_Mental.XLT", {"Hoja1", "Hoja2"});
  }
};

// Two runs in one test: a year with a layout, then the year before the first one, with the traces
// of the first run cleared in between.
TEST_F(MentalHealthTest, WritesHeaderAndEveryBlockCellAndNothingBefore2013) {
  folder.set_period(dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31));
  // The first record is a new patient, so it counts as a person in P31 and as an attention in
  // AE31, from mental_act(13,14) and (13,25). The second is an activity sheet whose 1 and 12 land
  // in D14 and E14 of the other sheet.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 edad=120 sexo=F establec=N", {"DF320     "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 fichafam=APP1460001",
                                  {"DC0009 12 ", "DU0066 IA "})});
  r_mental_fto(folder.session);
  const std::vector<SheetListing> book = written();
  // The checks below index the book, so a wrong set of sheets ends the test here.
  ASSERT_EQ(sheet_names(book), (std::vector<std::string>{"Hoja1", "Hoja2"}));
  EXPECT_EQ(book[0].value("C3"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(book[0].value("C4"), "s:'CS UNO'");
  EXPECT_NE(book[0].value("K4"), "");
  // Zeros are expected inside the blocks and nothing at all in the gaps between them, so a block
  // that is too wide or shifted shows up as a number in AA30 or O48.
  expect_cells(book[0], {{"P31", "n:1"}, {"AE31", "n:1"}, {"C11", "n:0"}, {"Z40", "n:0"},
                          {"N51", "n:0"}, {"W48", "n:0"}, {"AA30", ""}, {"O48", ""}});
  // C3 is empty here because the period is written on Hoja1 and not repeated on this sheet.
  expect_cells(book[1], {{"D14", "n:1"}, {"E14", "n:12"}, {"E8", "n:0"}, {"I38", "n:0"},
                          {"D20", ""}, {"D21", "n:0"}, {"C3", ""}});

  // Without removing the first workbook, the last check would find it and fail even though the
  // refused run wrote nothing.
  fs::remove(out());
  // The list of messages is compared whole below, so those of the first run must go.
  folder.ui.statuses.clear();
  folder.set_period(dbf::Date::from_ymd(2012, 3, 1), dbf::Date::from_ymd(2012, 3, 31));
  r_mental_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2012"});
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
