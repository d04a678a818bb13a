// The nutrition report: its first-match groups and age bands through the rule test runner,
// its two cell maps, and the report end to end into a copy of the template, read back by an
// independent reader.

#include "talvero/reports/programmes/life_stages/r_nutricion_fto.h"

#include <gtest/gtest.h>

#include <set>

#include "talvero/records/rule_table.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/programmes/life_stages/life_stage_report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;
using fixtures::RuleTotals;
namespace nu = nutrition;

// Builds an A1-style name from a one-based column, so column 7, row 13 gives "G13". A single
// letter is made, so the column must lie between 1 and 26.
std::string cell_name(uint32_t column, uint32_t row) {
  return std::string(1, static_cast<char>('A' + column - 1)) + std::to_string(row);
}

// The maps say where each block of array rows lands on the sheet. A row mapped twice would show
// one count in two places, and a shared cell would let one count overwrite another.
TEST(NutritionRules, EachMapWritesEveryArrayRowOnceAndNoCellTwice) {
  EXPECT_NO_THROW(RuleTable::parse("r_nutricion_fto.rules", r_nutricion_fto_rules()));
  // The pair type is spelled out for the first element alone; the second takes the type deduced
  // from it.
  for (const auto& [map, rows] : {std::pair{nu::sheet1_map(), nu::kRows1}, {nu::sheet2_map(), nu::kRows2}}) {
    std::set<uint32_t> seen;
    std::set<std::string> cells;
    for (const nu::RowBlock& b : map)
      for (uint32_t r = b.first; r <= b.last; ++r) {
        // insert().second is false for a value already in the set, so a repeated row fails here
        // with its number.
        EXPECT_TRUE(seen.insert(r).second) << r;
        for (uint32_t c = 0; c < b.columns; ++c) {
          // A block's first array row lands on sheet_row and later rows follow one by one, hence
          // the r - b.first offset.
          EXPECT_TRUE(cells.insert(cell_name(b.sheet_column + c, b.sheet_row + r - b.first)).second) << r;
        }
      }
    // Repeats have failed above, so the set's size is the number of distinct rows mapped.
    EXPECT_EQ(seen.size(), rows);
  }
}

// The rules read the lab of the first slot holding a code, whatever its type: P99209 with lab 2
// before D99209 with lab 1 counts in n1(2,3). Within a group the first rule that holds wins, while
// rules outside it still add their own rows, as n1(31,2) does beside n1(17,2). Group activity
// sheets count the record in one column and add the lab as participants in the next, 1 and 25 for
// "DU801  25 ".
TEST(NutritionRules, GroupsCountTheFirstRuleThatHoldsInTheRecordsBand) {
  const struct {
    const char* what;
    // A slot is fixed width: one character of type, six of code, three of lab. The padding blanks
    // matter, since a shorter code would shift the lab.
    std::vector<std::string> slots;
    RuleTotals rows;
    // Ages in years are written as 100 plus the years, so edad=160 is 60 years; values below 100
    // belong to younger children.
    std::string fields;
  } cases[] = {
      {"the lab behind 99209 is its first slot's", {"P99209 2  ", "D99209 1  "}, {{"n1(2,3)", 1}}, "edad=120"},
      {"MVN before Z017", {"DZ006  MVN", "DZ017  "}, {{"n1(9,4)", 1}}, "edad=140"},
      {"the first of the children's group", {"DZ724  PE ", "DE440  PE "}, {{"n1(17,2)", 1}}, "edad=56"},
      {"severe stunting outside the group", {"DE45X  TE ", "DZ000  SEV"}, {{"n1(30,2)", 1}, {"n1(31,2)", 1}},
       "edad=61"},
      {"... with the group's first rule", {"DE45X  TE ", "DZ724  PE ", "DZ000  SEV"},
       {{"n1(17,2)", 1}, {"n1(31,2)", 1}}, "edad=61"},
      {"a newborn of 0 to 29 days", {"DP070     "}, {{"n1(12,1)", 1}}, "edad=0"},
      {"school age by year", {"DE669  IMC"}, {{"n1(34,4)", 1}}, "edad=108"},
      {"sarcopenia risk by sex", {"DU8170 RSM"}, {{"n1(69,4)", 1}}, "edad=122 sexo=M"},
      {"... of neither sex", {"DU8170 RSM"}, {}, "edad=122 sexo=X"},
      {"a first control with a state by IMC (a young adult's too)", {"DZ3491 1  ", "DE669  IMC"},
       {{"n1(125,5)", 1}, {"n1(65,5)", 1}}, "edad=125 sexo=F"},
      {"... not a first control, and IMC keeps it from row 129", {"DZ3491 2  ", "DE669  IMC"}, {{"n1(65,5)", 1}},
       "edad=125 sexo=F"},
      {"Z359 lends the lab of a Z3591 standing first", {"DZ3591 1  ", "DZ359     ", "DZ006  IMC"},
       {{"n1(127,5)", 1}, {"n1(63,5)", 1}}, "edad=125 sexo=F"},
      {"a state without IMC", {"DZ3492 3  ", "DE660  G  "}, {{"n1(130,6)", 1}}, "edad=135 sexo=F"},
      {"an APP98 sheet: records and participants", {"DU801  25 "}, {{"n1(132,1)", 1}, {"n1(132,2)", 25}},
       "edad=0 fichafam=APP98001"},
      {"... the code in slot 2 counts nothing", {"DZ000     ", "DU801  25 "}, {}, "edad=0 fichafam=APP98001"},
      {"an app121 sheet in lower case", {"DU800  4  "}, {{"n1(135,3)", 1}, {"n1(135,4)", 4}},
       "edad=0 fichafam=app121000"},
      {"sessions by slot 2's lab", {"DU109     ", "DU800  7  "}, {{"n1(141,1)", 1}}, "edad=0 fichafam=APP120000"},
      {"Z298 SF3 at 53", {"DZ298  SF3"}, {{"n2(1,3)", 1}}, "edad=53"},
      {"Z298 SF1 at 54: row 20, not row 1", {"DZ298  SF1"}, {{"n2(20,1)", 1}}, "edad=54"},
      {"Z298 lab 2 at 54", {"DZ298  2  "}, {{"n2(20,3)", 1}}, "edad=54"},
      {"Z298 lab 6 at 55", {"DZ298  6  "}, {{"n2(1,6)", 1}}, "edad=55"},
      {"Z2981 lends no lab", {"DZ2981 6  "}, {}, "edad=55"},
      {"two numbered texts in one row", {"DZ298  1  ", "DZ298  2  "}, {{"n2(2,1)", 1}, {"n2(2,2)", 1}}, "edad=60"},
      {"TA at 104", {"DZ298  TA "}, {{"n2(6,13)", 1}}, "edad=104"},
      {"a pregnant woman: SF before C-", {"DZ3591 1  ", "DZ298  SF1", "DZ298  C-1"},
       {{"n2(12,4)", 1}}, "edad=120 sexo=F"},
      {"vitamin A after childbirth", {"D59430    ", "DZ298  VA1"}, {{"n2(12,11)", 1}}, "edad=120 sexo=F"},
      {"... at 60 years", {"D59430    ", "DZ298  VA1"}, {}, "edad=160 sexo=F"},
  };
  // nonzero drops the zero totals, so equality also proves that no other cell counted the record.
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_nutricion_fto_rules(), {rec(c.fields, c.slots)})), c.rows)
        << c.what;
}

class NutritionTest : public LifeStageReportTest {
 protected:
  void SetUp() override {
    LifeStageReportTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so this one has to stop by
    // itself.
    if (IsSkipped()) return;
    workbook::Workbook model;
    // Row 12, column 2 is B12, a caption outside the counted cells; the report must carry it into
    // its copy.
    model.add_sheet("Reporte1").set_text(12, 2, "Valoración clínica integral");
    model.add_sheet("Reporte2");
    install_template("Reporte_Nutrición_2015", model);
  }
  // Reads the written workbook anew at each call and returns a copy, because the listings end with
  // the loop.
  SheetListing sheet(const std::string& name) {
    for (const SheetListing& s : written())
      if (s.name == name) return s;
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and an empty listing goes back.
    ADD_FAILURE() << "no sheet " << name;
    return {};
  }
};

TEST_F(NutritionTest, OnePassFillsBothSheets) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  // Each record feeds one cell: the first goes to n1(2,3), the others to n2(20,1) and n2(6,13).
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at + "edad=120", {"P99209 2  ", "D99209 1  "}), rec(at + "edad=54", {"DZ298  SF1"}),
                              rec(at + "edad=104", {"DZ298  TA "})});
  r_nutricion_fto(folder.session);

  const SheetListing first = sheet("Reporte1"), second = sheet("Reporte2");
  for (const SheetListing* s : {&first, &second}) {
    EXPECT_EQ(s->value("D5"), "s:'CS UNO'");
    EXPECT_EQ(s->value("D6"), "s:'01-31 MARZO 2019'");
  }
  EXPECT_EQ(first.value("N224"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(second.value("N43"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(first.value("B12"), "s:'Valoración clínica integral'");
  // G13 is n1(2,3). An "n:0" is a mapped cell that counted nothing, while an empty string is a
  // cell outside the map, which must stay blank.
  const std::map<std::string, std::string> cells1 = {{"G13", "n:1"}, {"G12", "n:0"}, {"D30", "n:0"}, {"F216", "n:0"},
                                                     {"E30", ""},    {"J15", ""},    {"G216", ""}};
  for (const auto& [cell, value] : cells1) EXPECT_EQ(first.value(cell), value) << cell;
  // Array order is not sheet order: n2(20,1) lands in C15, right below row 1, and n2(6,13) in O20.
  const std::map<std::string, std::string> cells2 = {{"C15", "n:1"}, {"C14", "n:0"}, {"O20", "n:1"}, {"N20", "n:0"},
                                                     {"N32", "n:0"}, {"O32", ""},    {"G41", "n:0"}, {"H41", ""}};
  for (const auto& [cell, value] : cells2) EXPECT_EQ(second.value(cell), value) << cell;
  expect_unavailable(2014, r_nutricion_fto);
}

TEST_F(NutritionTest, TheTemplateIsFoundWhateverTheCaseOfItsName) {
  const std::filesystem::path plantillas = folder.root() / "Plantillas";
  // Name and extension both change case, but the accented letter stays as it was, so the match is
  // tested on plain letters.
  std::filesystem::rename(plantillas / "Reporte_Nutrición_2015.XLTX", plantillas / "reporte_nutrición_2015.xltx");
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {});
  r_nutricion_fto(folder.session);
  // With an empty year table, a zero here shows that the renamed template was found and filled.
  EXPECT_EQ(sheet("Reporte2").value("C14"), "n:0");
}

}  // namespace
}  // namespace vok::talvero::testing
