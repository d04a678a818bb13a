// The alternative-medicine report: its rules case by case through the rule test runner
// (units, conditions, colleges, the first-match therapies and diagnoses), and the report end
// to end into its sheet, read back by an independent reader.

#include "talvero/reports/programmes/life_stages/r_medicina_alternativa.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

constexpr const char* kWoman = "edad=115 sexo=F cod_servsa=301902 plaza=00000000000 ";
constexpr const char* kElsewhere = "edad=120 sexo=M establec=N cod_servsa=302101 ";

TEST(AlternativeMedicineRules, EachBlockCountsWhatItsConditionHolds) {
  const struct {
    std::string fields;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      // Attended and attentions by life stage and by college, at the five units only.
      {std::string(kWoman) + "establec=N", {}, {{"alt(2,2)", 1}, {"alt(2,4)", 1}, {"alt(9,2)", 1}, {"alt(9,4)", 1}}},
      {std::string(kWoman) + "establec=C", {}, {{"alt(2,4)", 1}, {"alt(9,4)", 1}}},
      {std::string(kWoman) + "establec=", {}, {}},
      {std::string(kWoman) + "establec=N cod_servsa=302101", {}, {}},
      {std::string(kWoman) + "establec=N sexo=", {}, {}},
      {std::string(kWoman) + "establec=R plaza=12345678902", {}, {{"alt(2,2)", 1}, {"alt(2,4)", 1}}},
      {std::string(kWoman) + "establec=R plaza=12345678906 edad=165 sexo=M",
       {},
       {{"alt(5,1)", 1}, {"alt(5,3)", 1}, {"alt(7,1)", 1}, {"alt(7,3)", 1}}},
      // Therapies: a lab value in any slot picks the acupuncture kind; D97811 with it is
      // none of the first five; only type D counts.
      {kElsewhere, {"D97810    ", "DM545  AUR"}, {{"alt(11,5)", 1}, {"alt(28,2)", 1}}},
      {kElsewhere, {"D97811    ", "DZ000  AUR"}, {}},
      {kElsewhere, {"P97810    "}, {}},
      {"edad=165 sexo=F cod_servsa=302101", {"D97813    "}, {{"alt(10,10)", 1}}},
      // Diagnoses: the first category that matches, the code sought where a slot's begins.
      {kElsewhere, {"D98925    ", "DE11      ", "DI10      "}, {{"alt(15,5)", 1}, {"alt(32,6)", 1}}},
      {kElsewhere, {"DU900     ", "DZM54     "}, {{"alt(18,5)", 1}}},
      {kElsewhere, {"DU908     ", "DG5101    ", "DG510     "}, {{"alt(25,5)", 1}, {"alt(40,16)", 1}}},
      {"edad=120 sexo=", {"DZ5102    ", "DM545     "}, {{"alt(28,17)", 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_medicina_alternativa_rules(), {rec(c.fields, c.slots)})),
              c.expected)
        << c.fields;
}

class AlternativeMedicineTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    workbook::Workbook model;
    model.add_sheet("Reporte1");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "Reporte_Medicina_Alternativa.XLT", model);
    folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(2019, 3, 1);
    folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(2019, 3, 31);
  }
};

TEST_F(AlternativeMedicineTest, FillsTheFourBlocksOfTheSheet) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + kWoman + "establec=N"),                                       // D22, F22, D35, F35
       rec(at + kWoman + "establec=N cod_servsa=302101"),                     // nothing
       rec(at + kElsewhere, {"D97810    ", "DM545  AUR"}),                    // I45, E68
       rec(at + "edad=120 sexo= cod_servsa=302101", {"DZ5102    ", "DM545     "})});  // T68
  r_medicina_alternativa(folder.session);
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(book.size(), 1u);
  const SheetListing& s = book[0];
  const std::map<std::string, std::string> expected = {
      {"D9", "s:'01-31 MARZO 2019'"}, {"D11", "s:'CS UNO'"}, {"D22", "n:1"}, {"F22", "n:1"}, {"D35", "n:1"},
      {"F35", "n:1"}, {"C22", "n:0"},  {"E22", "n:0"},  {"C21", "n:0"},  {"F25", "n:0"},  {"C32", "n:0"},
      {"I45", "n:1"},  {"E44", "n:0"},  {"N60", "n:0"},  {"E68", "n:1"},  {"T68", "n:1"},  {"D67", "n:0"},
      {"T83", "n:0"},  {"G21", ""},     {"O44", ""},     {"U67", ""}};
  for (const auto& [cell, value] : expected) EXPECT_EQ(s.value(cell), value) << cell;
  EXPECT_NE(s.value("D86"), "");
}

}  // namespace
}  // namespace vok::talvero::testing
