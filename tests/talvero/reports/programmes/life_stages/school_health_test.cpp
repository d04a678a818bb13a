// The school-health report: its rules case by case through the rule test runner, and the
// report end to end (care-unit filter, cell map, morbidity rows) read back by an
// independent reader.

#include "talvero/reports/programmes/life_stages/r_escolar_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/programmes/life_stages/missing_classification.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;

RuleTotals counted(const std::string& fields, const std::vector<std::string>& slots) {
  return fixtures::nonzero(fixtures::run_rules(r_escolar_fto_rules(), {rec("fecha=2019-03-02 servicio= " + fields, slots)}));
}

TEST(SchoolHealthRules, EachRowCountsWhatItsConditionHolds) {
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    RuleTotals expected;
  } cases[] = {
      // Attentions: a row per year of age, the month's column; an empty condition counts nowhere.
      {"edad=103 servicio=C", {}, {{"esc(1,3)", 1}}},
      {"edad=111 servicio=N", {}, {{"esc(9,3)", 1}}},
      {"edad=103 servicio=", {}, {}},
      {"edad=112 servicio=R", {}, {}},
      // Group activities in the month: the record and slot 1's lab value; a lab value that
      // begins with a letter adds no participant; slot 2 must be U0060.
      {"edad=140 fichafam=APP93XXXXX", {"DC0009 25 ", "DU0060    "}, {{"esc(10,5)", 1}, {"esc(10,6)", 25}}},
      {"edad=140 fichafam=APP93XXXXX", {"DC0010 AB ", "DU0060    "}, {{"esc(11,5)", 1}}},
      {"edad=140 fichafam=APP93XXXXX", {"DC0009 25 ", "DU0020    "}, {}},
      // Nutrition: a repeated item needs PC or PR in some slot's lab value.
      {"edad=103", {"RZ724  PE ", "DZ001  PC "}, {{"esc(12,3)", 1}}},
      {"edad=103", {"RZ724  PE "}, {}},
      {"edad=104", {"DZ006     "}, {{"esc(16,9)", 1}}},
      {"edad=105", {"DZ006     "}, {{"esc(17,9)", 1}}},
      // Diagnoses by sex; a sex other than M or F counts in neither row.
      {"edad=106 sexo=F", {"DB829     "}, {{"esc(30,7)", 1}}},
      {"edad=106 sexo=X", {"DB829     "}, {}},
      {"edad=106 sexo=M", {"DH546     ", "DH542     "}, {{"esc(33,7)", 1}}},
      // Vaccinations: one item in two rows; row 64 only at 3 and 4 years.
      {"edad=106", {"DZ275  DU "}, {{"esc(61,7)", 1}, {"esc(63,7)", 1}}},
      {"edad=104", {"DZ271  DA "}, {{"esc(64,5)", 1}}},
      {"edad=105", {"DZ271  DA "}, {}},
      // Influenza with a comorbidity: the code on a type R slot; E440 followed by more
      // characters matches no whole-code entry.
      {"edad=108", {"D90657 DU ", "RE501     "}, {{"esc(66,9)", 1}}},
      {"edad=108", {"D90657 DU ", "DE501     "}, {}},
      {"edad=108", {"D90657 DU ", "RE4401    "}, {}},
      {"edad=108", {"D90657 DU ", "RE440     "}, {{"esc(66,9)", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(counted(c.fields, c.slots), c.expected) << c.fields << " " << c.slots[0];
}

class SchoolHealthTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    workbook::Workbook model;
    model.add_sheet("Hoja1");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "215_Reporte_Salud_Escolar_Fto2015.XLT", model);
    fixtures::write_table(folder.datos() / "diag_clase.dbf",
                          {dbf::FieldDef::character("diag", 6), dbf::FieldDef::numeric("tipo", 1)},
                          {"B99|2", "J20|1"});
    folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(2019, 3, 1);
    folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(2019, 3, 31);
  }
};

TEST_F(SchoolHealthTest, CountsTheSchoolUnitsRecordsIntoTheSheet) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 cod_servsa=302305 servicio= ";
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=104 servicio=N", {"DZ271  DA "}),                        // D13, G759
       rec(at + "edad=106 sexo=M", {"DZ275  DU "}),                            // I756, I758
       rec(at + "edad=108 sexo=F", {"D90657 DU ", "RE501     "}),              // K761
       rec(at + "edad=103 sexo=F", {"DB99      "}),                            // F200
       rec(at + "edad=111 sexo=F", {"DB99      ", "DB99      ", "DJ20      "}),  // N200 = 2
       rec(at + "edad=102 sexo=F", {"DB99      "}),                            // nothing
       rec(at + "edad=140 fichafam=APP93XXXXX", {"DC0009 25 ", "DU0060    "}),  // G25, H25
       rec(at + "edad=105 sexo=M", {"DH546     "}),                            // H82
       rec(at + "edad=107 sexo=F", {"DZ720     "}),                            // J126
       rec("cod_estab=000000001 fecha=2019-03-02 cod_servsa=302101 edad=104 servicio=N sexo=F",
           {"DZ271  DA ", "DB99      "})});  // another unit: nothing
  r_escolar_fto(folder.session);
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(book.size(), 1u);
  const SheetListing& s = book[0];
  const std::map<std::string, std::string> expected = {
      {"C4", "s:'01-31 MARZO 2019'"}, {"H4", "s:'CS UNO'"}, {"E13", "n:1"},   {"E12", "n:0"},  {"G759", "n:1"},
      {"G760", "n:0"},  {"F759", "n:0"},   {"I756", "n:1"},  {"I758", "n:1"},   {"K761", "n:1"},  {"F200", "n:1"},
      {"N200", "n:2"},  {"F199", "n:0"},   {"E200", ""},  {"G25", "n:1"},    {"H25", "n:25"},  {"H82", "n:1"},
      {"J126", "n:1"},  {"N770", "n:0"},   {"Z26", "n:0"},   {"K48", "n:0"},    {"N746", "n:0"},  {"F75", ""},
      {"F747", ""},     {"F121", ""}};
  for (const auto& [cell, value] : expected) EXPECT_EQ(s.value(cell), value) << cell;
  EXPECT_NE(s.value("N772"), "");
}

TEST_F(SchoolHealthTest, AMissingClassificationFailsTheRunNamingIt) {
  std::filesystem::remove(folder.datos() / "diag_clase.dbf");
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 cod_servsa=302305 edad=120")});
  expect_fails_naming_classification([&] { r_escolar_fto(folder.session); }, out());
}

}  // namespace
}  // namespace vok::talvero::testing
