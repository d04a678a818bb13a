// The family-health report end to end: records of a year table into a copy of the template,
// read back by an independent reader; and the morbidity tally's group table and lookup.

#include "talvero/reports/programmes/life_stages/r_familiar_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/programmes/life_stages/morbidity_tally.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/programmes/life_stages/missing_classification.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
namespace ls = life_stages;

// Checks the real table first, then looks up whole slots in it, and last feeds the checker a bad
// table. The type letter matters: DA09X is in group 1, PA09X and RA09X in none. A longer code goes
// by its category, so A09X and A099 both fall in the range that ends at A09, while A10 lies
// between two ranges and has no group.
TEST(MorbidityGroups, TheTableHoldsTheRangesInOrderAndFindsEachCategory) {
  EXPECT_NO_THROW(ls::check_morbidity_groups(ls::morbidity_groups()));
  const struct {
    const char* item;
    std::optional<size_t> group;
  } cases[] = {{"DA000     ", 1}, {"DA09X     ", 1}, {"DA099     ", 1}, {"DB99      ", 21}, {"DC97      ", 22},
               {"DJ069     ", 87}, {"DJ00      ", 87}, {"DX59      ", 196}, {"DY98      ", 203},
               {"PA09X     ", std::nullopt}, {"RA09X     ", std::nullopt}, {"DU0020    ", std::nullopt},
               {"DZ000     ", std::nullopt}, {"D99344    ", std::nullopt}, {"DA10      ", std::nullopt},
               {"          ", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ls::morbidity_group(c.item), c.group) << c.item;

  // Sharing the single category A09 is enough to be refused, as a lookup of it would have two
  // answers. The error is a logic_error because the table is part of the program, not input.
  const ls::MorbidityGroup overlapping[] = {{"DA00", "DA09"}, {"DA09", "DA10"}};
  EXPECT_THROW(ls::check_morbidity_groups(overlapping), std::logic_error);
}

class FamilyHealthTest : public ReportTest {
 protected:
  // Prepares what the report reads besides the records: its template, the professions, the
  // classification of diagnoses and a period covering March 2019, in which the records' date
  // falls.
  void SetUp() override {
    ReportTest::SetUp();
    // A skip in the base set-up does not end this function, so it is tested before the folder is
    // used.
    if (IsSkipped()) return;
    workbook::Workbook model;
    // The order counts: the tests take book[0] as activities, book[1] as staff and book[2] as
    // morbidity.
    for (const char* name : {"ACTIVIDADES", "PROFESIONAL", "MORBILIDAD"}) model.add_sheet(name);
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "214_Reporte_Salud_Familiar.XLT", model);
    // Code 00 has a text of its own, which the staff row of the blank code shows in its profession
    // column.
    write_indexed(folder.datos() / "profesio.dbf",
                  {dbf::FieldDef::character("cod_prof", 2), dbf::FieldDef::character("desc_prof", 40)},
                  {"00|SIN PROFESION", "05|ENFERMERA"}, "cod_prof");
    // Whole codes of class 2, and one of another class.
    fixtures::write_table(folder.datos() / "diag_clase.dbf",
                          {dbf::FieldDef::character("diag", 6), dbf::FieldDef::numeric("tipo", 1)},
                          {"A09X|2", "J069|2", "J00|2", "J20|1"});
    folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(2019, 3, 1);
    folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(2019, 3, 31);
  }
  SheetListing sheet(const std::string& name) {
    for (const SheetListing& s : written())
      if (s.name == name) return s;
    ADD_FAILURE() << "no sheet " << name;
    return {};
  }
};

// The trailing space keeps this prefix apart from the fields that the records append to it.
constexpr const char* kAt = "cod_estab=000000001 fecha=2019-03-02 ";
// A servicio given later in the same string replaces the blank one, as the first record of the
// counting test does with C.
constexpr const char* kUnit = "cod_servsa=302101 servicio= ";  // an empty condition unless one is given

// The one record has slots that would count in morbidity and activities, but it belongs to unit
// 302305 and not 302101, so the zeros show that the unit filter works and not merely that the
// table is empty.
TEST_F(FamilyHealthTest, WithoutRecordsOfTheUnitEveryCellIsZeroAndNoStaffRowIsWritten) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(std::string(kAt) + "edad=120 servicio=N cod_servsa=302305 plaza=00000000000",
                                  {"DA09X     ", "D99344 1  "})});
  r_familiar_fto(folder.session);
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(book.size(), 3u);
  const SheetListing& act = book[0];
  for (const char* cell : {"F12", "J13", "F16", "E21", "G25", "G31", "G36", "H44", "L82", "F89"})
    EXPECT_EQ(act.value(cell), "n:0") << cell;
  const SheetListing& prof = book[1];
  // Row 14 is the first staff row and row 13 holds the totals; without staff neither is written.
  EXPECT_EQ(prof.value("A14"), "");
  EXPECT_EQ(prof.value("I13"), "");
  // The note stands two rows below the place of the next staff row: C16 with no rows, C18 with the
  // two rows of the next test.
  EXPECT_EQ(prof.value("C16"), "s:'** Código PLAZA no figura en el maestro de Personal, VERIFIQUE'");
  EXPECT_TRUE(prof.has("C16", "color=FF0000")) << prof.props.at("C16");
  // Morbidity rows go in threes: group g has men in row 3g+14 and women in row 3g+15. Group 1 thus
  // starts at F17, and group 203, the last one looked up above, ends at J624.
  for (const char* cell : {"F17", "J18", "F623", "J624"}) EXPECT_EQ(book[2].value(cell), "n:0") << cell;
  EXPECT_EQ(book[2].value("F16"), "");
}

// One run over all records, so the totals also show which ones overlap: a record marked "nowhere"
// misses its detail row but may still count elsewhere.
TEST_F(FamilyHealthTest, CountsActivitiesStaffAndMorbidity) {
  const std::string at = std::string(kAt) + kUnit;
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=120 servicio=C plaza=12345678901"),                    // H18, atenc
       rec(at + "edad=120 plaza=00000000000"),                               // empty condition: nothing
       rec(at + "edad=130 servicio=N plaza=00000000000", {"D99344 TA "}),    // G31, excluded from staff
       rec(at + "edad=130 plaza=00000000000", {"D99344 12 "}),               // G29
       rec(at + "edad=130 plaza=00000000000", {"D99344    "}),               // nowhere
       rec(at + "edad=130 fichafam=APP1234567 plaza=00000000000", {"D99344 TA "}),  // E21, act
       rec(at + "fichafam=APP140XXXX plaza=00000000000", {"DU1254 12 ", "DU0020    "}),  // G37, H37
       rec(at + "fichafam=APP140XXXX plaza=00000000000", {"DU0020 12 ", "DU1254    "}),  // nowhere
       rec(at + "fichafam=APP108XXXX plaza=00000000000", {"DC0009 5  ", "DU0020 AD "}),  // nowhere
       rec(at + "fichafam=APP151XXXX plaza=00000000000", {"DC0009 5  ", "DU0020 VIF"}),  // I80, J80
       rec(at + "edad=105 sexo=M plaza=00000000000", {"DA09X     "}),                    // F17
       rec(at + "edad=105 sexo=M plaza=00000000000", {"PA09X     "}),                    // nothing
       rec(at + "edad=120 sexo=F plaza=00000000000", {"DJ069     ", "DJ00      ", "DJ20      "}),  // H276 = 2
       rec(std::string(kAt) + "edad=120 servicio=N cod_servsa=302305 plaza=55555555555")});
  r_familiar_fto(folder.session);
  const std::vector<SheetListing> book = written();
  // G31 is 2 because the record with condition N and the APP1234567 sheet both carry 99344 with
  // TA. E21 is 5, one for each APP sheet, including those whose slots match no detail row. G37
  // counts the sheet and H37 adds its lab value, 12; the same pair in reverse order adds nothing.
  const std::map<std::string, std::string> act = {
      {"H18", "n:1"}, {"H12", "n:0"}, {"H16", "n:0"}, {"I12", "n:1"}, {"I16", "n:1"}, {"G31", "n:2"},
      {"G29", "n:1"}, {"G25", "n:0"}, {"G28", "n:0"}, {"E21", "n:5"}, {"G37", "n:1"}, {"H37", "n:12"},
      {"G36", "n:0"}, {"G44", "n:0"}, {"I80", "n:1"}, {"J80", "n:5"}, {"G80", "n:0"}};
  for (const auto& [cell, value] : act) EXPECT_EQ(book[0].value(cell), value) << cell;

  // Rows in the order each code is first counted: 12345678901 (its attention) first.
  const SheetListing& prof = book[1];
  // Columns A to K of the first staff row. This code is not in the staff master, so its
  // descriptive columns show "**"; the zeros and the 1 are the three counters in I, J and K.
  EXPECT_EQ(prof.row(14, 'K'), (std::vector<std::string>{"s:'12345678901'", "s:'**'", "s:'**'", "", "", "",
                                                         "s:'**'", "", "n:0", "n:1", "n:0"}));
  EXPECT_EQ(prof.value("A15"), "s:'00000000000'");
  EXPECT_EQ(prof.value("B15"), "s:'CODPSAL EN BLANCO'");
  EXPECT_EQ(prof.value("G15"), "s:'SIN PROFESION'");
  EXPECT_EQ(prof.row(15, 'K').back(), "n:5");  // the five APP sheets
  EXPECT_EQ(prof.value("I15"), "n:0");          // its N record carries 99344
  // The code 55555555555 occurs in another unit, so it gets no third row.
  EXPECT_EQ(prof.value("A16"), "");
  // The range must end at the last staff row actually written, here 15; the value after the arrow
  // is the stored result of the formula.
  EXPECT_EQ(prof.value("I13"), "f:=SUM(I14:I15) -> 0");
  EXPECT_EQ(prof.value("J13"), "f:=SUM(J14:J15) -> 1");
  EXPECT_EQ(prof.value("K13"), "f:=SUM(K14:K15) -> 5");
  EXPECT_NE(prof.value("C18"), "");

  const SheetListing& morb = book[2];
  // Stays at 1 although two records hold A09X, because the second has type P.
  EXPECT_EQ(morb.value("F17"), "n:1");
  EXPECT_EQ(morb.value("H276"), "n:2");  // group 87, two slots; J20 is of another class
  // The women's row of the group after 87, 3 x 88 + 15, must stay at zero.
  EXPECT_EQ(morb.value("H279"), "n:0");
}

// The year table is present, so the classification that SetUp wrote and this test removes is what
// the run lacks.
TEST_F(FamilyHealthTest, AMissingClassificationFailsTheRunNamingIt) {
  std::filesystem::remove(folder.datos() / "diag_clase.dbf");
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {rec(std::string(kAt) + "edad=120")});
  // The helper also checks that no workbook exists, so the failure has to come before the report
  // saves anything.
  expect_fails_naming_classification([&] { r_familiar_fto(folder.session); }, out());
}

}  // namespace
}  // namespace vok::talvero::testing
