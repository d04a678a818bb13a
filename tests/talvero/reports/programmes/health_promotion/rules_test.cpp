// The health-promotion rules through the rule test runner: the code lists, the record
// values of the 2018 era, the checks of the tables and maps, and the sheets' rules where
// every hit counts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/template_reader.h"
#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/health_promotion/code_lists.h"
#include "talvero/reports/programmes/health_promotion/r_bralto_fto.h"
#include "talvero/reports/programmes/health_promotion/sheet_maps.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

namespace hp = health_promotion;
using fixtures::rec;

// The totals of `table`'s rules (read with the code lists) over one record, zeros left out.
fixtures::RuleTotals hits(const std::string& table, const std::string& fields, const std::vector<std::string>& slots) {
  // The text is parsed afresh for each call, with the code lists at hand, so a table can name a
  // list without declaring it. Zero totals are dropped before the caller compares, so an expected
  // map names just the cells that count: an empty map says the record counts nowhere, and one cell
  // too many fails the case as surely as a missing one.
  return fixtures::nonzero(
      fixtures::run_rules_table(RuleTable::parse("t.rules", table, hp::code_lists()), {rec(fields, slots)}));
}

// A record of one sheet's table and the totals it gives.
struct SheetCase {
  // Printed when the case fails. A text that starts with "..." continues the case before it, so
  // keep such neighbours in their order.
  const char* what;
  // The name given to rule_text. The run holds this one sheet's rules, so a cell that the same
  // record would reach on another sheet does not appear in the totals.
  const char* table;
  std::string fields;
  // A slot is ten characters wide: one type letter, six for the code, three for the lab, padded
  // with blanks. "D99401 2  " is type D, code 99401, lab 2. Keep the padding when editing, since a
  // blank too few moves the lab. The order counts too, because rules can ask for a slot by its
  // number.
  std::vector<std::string> slots;
  fixtures::RuleTotals totals;
};

void expect_cases(std::span<const SheetCase> cases) {
  // The check is an EXPECT, so a failing case is reported by its text and the ones after it still
  // run.
  for (const SheetCase& c : cases)
    EXPECT_EQ(hits(std::string(hp::rule_text(c.table)), c.fields, c.slots), c.totals) << c.what;
}

TEST(HealthPromotionLists, EachListHasItsSizeAndPositionsCountFromTheFirstEqualElement) {
  // The rules address these lists by position, as in "bralto_fases 1-4", and the position often
  // becomes a column. A list that gains or loses an element would therefore move counts to other
  // cells, which is why the sizes are fixed here.
  const std::map<std::string, size_t> sizes = {
      {"bralto_eval", 4},          {"bralto_nivel_1", 3},       {"bralto_taller", 7},      {"bralto_nivel_2", 4},
      {"bralto_fases", 4},         {"bralto_taller_2", 3},      {"bralto_taller_3", 2},    {"bralto_taller_4", 8},
      {"bralto_reuniones", 3},     {"bralto_reuniones_2", 3},   {"bralto_metax1", 12},     {"bralto_nt", 6},
      {"bralto_modulos_nt", 6},    {"bralto_fases_nt", 5},      {"bralto_cancer", 4},      {"pcomun_reunion", 3},
      {"pcomun_taller", 2},        {"pcomun_capacitacion", 2},  {"pcomun_taller_2", 3},    {"pcomun_tbc_vih", 2},
      {"pcomun_capacitacion_2", 2}, {"pcomun_metax", 8},        {"pcomun_zoo", 5},         {"pcomun_nt", 5},
      {"vsana_cancer", 2},         {"vsana_sesion", 3},         {"discap_taller", 5},      {"reuniones_1_2018", 3},
      {"nt_educativa_2018", 2},    {"nt_asistencia_2018", 7},   {"otros_insectos", 3},     {"otros_enfermedades", 2},
      {"otros_talleres", 10},      {"otros_actividades", 5},    {"otros_practicas", 10},   {"ppr", 9},
      {"estrategias", 11},
  };
  const RuleTable& lists = hp::code_lists();
  // Equal numbers of lists, together with the lookup of each name below, mean that the two sets of
  // names agree. A new list has to be entered in the map above before this test passes.
  ASSERT_EQ(lists.lists.size(), sizes.size());
  for (const auto& [name, size] : sizes) EXPECT_EQ(lists.lists.at(name).size(), size) << name;
  // The position of a lab or an item: exact, capitals distinct, a type letter other than D never.
  const std::string table =
      "fases(1, j) for j = slot 1 lab in bralto_fases 1-4: true\n"
      "nt(1, j) for j = slot 1 lab in bralto_fases_nt 1-5: true\n"
      "taller2(1, j) for j = slot 1 lab in pcomun_taller_2 1-3: true\n"
      "metax1(1, j) for j = slot 2 code in bralto_metax1 1-12: true\n"
      "metax(1, j) for j = slot 2 code in pcomun_metax 1-8: true\n"
      "zoo(1, j) for j = slot 2 code in pcomun_zoo 1-5: true\n";
  // The column of each expected cell is the position found. FP stands second in both phase lists,
  // while SIS is fourth in one and fifth in the other; a blank lab is itself an element, the third
  // of pcomun_taller_2. The lab ZZZ is in none of the three lab lists probed, so the later cases
  // show slot 2 alone: U0088 is the last of the twelve in bralto_metax1 and the first in
  // pcomun_zoo, whatever its own lab says.
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals totals;
  } cases[] = {
      {{"DZ000  FP "}, {{"fases(1,2)", 1}, {"nt(1,2)", 1}}},
      {{"DZ000  SIS"}, {{"fases(1,4)", 1}, {"nt(1,5)", 1}}},
      {{"DZ000     "}, {{"taller2(1,3)", 1}}},
      {{"DZ000  fp "}, {}},
      {{"DZ000  ZZZ", "PU0074    "}, {}},
      {{"DZ000  ZZZ", "DU0074    "}, {{"metax1(1,1)", 1}, {"metax(1,1)", 1}}},
      {{"DZ000  ZZZ", "DU0088 5  "}, {{"metax1(1,12)", 1}, {"zoo(1,1)", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(hits(table, "", c.slots), c.totals) << c.slots[0];
}

// The probes are appended to the text of pp001 so that they can use the values defined there. Each
// value is moved up by one to make a column, because cells count from 1 and the value 0, which
// stands for no class, has to be visible too.
TEST(HealthPromotionRules, AgeClassesAndTheTrimesterOfTheRecord) {
  // The record values as the tables define them, each shown by a probe cell of its own.
  const std::string probes = std::string(hp::rule_text("pp001")) +
                             "probe_g(1, gedad + 1) for gedad 0-6: true\n"
                             "probe_v(1, vd_gedad + 1) for vd_gedad 0-11: true\n"
                             "probe_t(1, trimestre + 1) for trimestre 0-4: true\n";
  // The ages pick the edges: 61 is in class 4 and 62 in none, 102 is in class 6 and 103 in none.
  // The trimester does not follow slot order, since labs 2 and then 1 give 1, and labs 3 and 9
  // give 3. A lab of 9 or a blank one gives 4 when it stands alone. The lab is compared as text
  // here, so "01" is not 1 and the value stays 0.
  const struct {
    int edad;
    std::vector<std::string> slots;
    int gedad, vd_gedad, trimestre;
  } cases[] = {
      {0, {}, 1, 0, 0},         {8, {}, 1, 2, 0},   {54, {}, 2, 3, 0},  {61, {}, 4, 10, 0},  {101, {}, 5, 11, 0},
      {102, {}, 6, 0, 0},       {103, {}, 0, 0, 0}, {62, {}, 0, 0, 0},  {50, {}, 1, 2, 0},
      {30, {"DZ359  2  ", "DZ359  1  "}, 1, 2, 1},  {30, {"DZ359  9  "}, 1, 2, 4},
      {30, {"DZ359     "}, 1, 2, 4},                {30, {"DZ359  01 "}, 1, 2, 0},
      {30, {"DZ359  3  ", "DZ359  9  "}, 1, 2, 3},
  };
  for (const auto& c : cases) {
    // These totals can also hold cells of pp001 itself, because its rules run along with the
    // probes. The checks below therefore look up single cells and do not compare the whole map.
    const fixtures::RuleTotals t = hits(probes, "edad=" + std::to_string(c.edad), c.slots);
    // True when the cell for `value` was hit exactly as the probe tables lay it out: a gedad of 2
    // is looked for in "probe_g(1,3)".
    const auto probe = [&](const std::string& name, int value) {
      return t.count(name + "(1," + std::to_string(value + 1) + ")") == 1;
    };
    EXPECT_TRUE(probe("probe_g", c.gedad)) << c.edad;
    EXPECT_TRUE(probe("probe_v", c.vd_gedad)) << c.edad;
    // The message adds the first slot because several cases share the age 30; a case without slots
    // prints nothing there.
    EXPECT_TRUE(probe("probe_t", c.trimestre)) << c.edad << " " << (c.slots.empty() ? "" : c.slots[0]);
  }
}

// Whether array cell (row, col) of `array` lies in a range of its sheet's map.
bool mapped(const hp::SheetMap& map, uint32_t row, uint32_t col) {
  // Both ends of a range belong to it. The coordinates are those of the counter array, not of the
  // sheet on which the range is placed.
  for (const hp::CellRange& r : map.cells)
    if (r.first_row <= row && row <= r.last_row && r.first_col <= col && col <= r.last_col) return true;
  return false;
}

TEST(HealthPromotionRules, TheTablesReachOnlyMappedCellsOfTheirArraysAndCountOnceUnderTheirOwnActivities) {
  const RuleTable& rules = hp::era_rules(2018);  // refuses a cell outside its array or its map
  // The plan lists each target cell once by name, with the once-counting that applies to it, so
  // the loop below can look at the cells without running a record.
  const RulePlan plan(rules);
  std::map<std::string, std::set<std::pair<uint32_t, uint32_t>>> reached;
  std::map<int64_t, std::set<std::string>> person_activities;  // the activity's cells
  std::set<int64_t> establishment_activities;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    // A target reads "pp016(23,4)". The number conversion stops at the first character that is no
    // digit, so "23,4)" gives row 23 and the text after the comma, "4)", gives column 4.
    const size_t open = name.find('(');
    const uint32_t row = std::stoul(name.substr(open + 1)), col = std::stoul(name.substr(name.find(',') + 1));
    reached[name.substr(0, open)].insert({row, col});
    // A null pointer means that the cell has no once-counting. Otherwise the kind says by what the
    // count is kept single, and the activity number is what cells share when they are counted as
    // one activity.
    if (const RulePlan::OnceCount* once = plan.once(t)) {
      if (once->kind == RulePlan::OnceCount::Kind::Establishment) {
        establishment_activities.insert(once->activity);
        EXPECT_TRUE(name.starts_with("pp017(")) << name;
      } else if (once->kind == RulePlan::OnceCount::Kind::Person) {
        person_activities[once->activity].insert(name);
      }
    }
  }
  // The three blocks of person activities hold 14, 27 and 33 numbers. They leave out 101 to 106,
  // which belong to the establishment counts checked further down.
  std::set<int64_t> expected;
  for (int64_t a = 1; a <= 14; ++a) expected.insert(a);
  for (int64_t a = 801; a <= 827; ++a) expected.insert(a);
  for (int64_t a = 901; a <= 933; ++a) expected.insert(a);
  std::set<int64_t> got;
  for (const auto& [activity, cells] : person_activities) {
    got.insert(activity);
    // One row of PP001 an activity (its age classes or trimesters); one cell in ppotras.
    const std::string first = *cells.begin();
    // The text up to the comma holds both array and row, "pp001(13" for "pp001(13,4)", so cells of
    // one activity may differ in their column but in nothing else. Two rows that shared a number
    // by mistake would suppress each other's counts.
    for (const std::string& cell : cells) EXPECT_EQ(cell.substr(0, cell.find(',')), first.substr(0, first.find(','))) << activity;
    // The numbers from 801 up are held to a single cell; the low ones may spread over the columns
    // of their row.
    if (activity > 800) {
      EXPECT_EQ(cells.size(), 1u) << activity;
    }
  }
  // Comparing whole sets catches a number that has dropped out of the rules as well as one that
  // was added without being entered here.
  EXPECT_EQ(got, expected);
  EXPECT_EQ(establishment_activities, (std::set<int64_t>{101, 102, 103, 104, 105, 106}));
  // Rows no rule uses, and column 20 of ppotras row 75's alone.
  for (const auto& [array, first, last] : {std::tuple{"pp016", 24u, 30u}, {"pp018", 48u, 62u}, {"ppotras", 27u, 30u}})
    for (const auto& [row, col] : reached[array]) EXPECT_FALSE(first <= row && row <= last) << array << " " << row;
  // The column is tested on its own because a range of ppotras that is too wide by one would still
  // lie inside the array and pass the bounds check below.
  for (const auto& [row, col] : reached["ppotras"])
    if (col == 20) {
      EXPECT_EQ(row, 75u);
    }
  // Every reached cell lies inside its array.
  for (const hp::CounterArray& a : hp::counter_arrays())
    for (const auto& [row, col] : reached[std::string(a.name)]) EXPECT_TRUE(row <= a.rows && col <= a.columns) << a.name;
}

using Cell = std::pair<uint32_t, uint32_t>;  // sheet row, column

// The cells the writer fills on each sheet of the 2012-2017 era: period, entity, criteria and date.
const std::map<std::string_view, std::vector<Cell>> kFirstEraHeadings = {
    {"Educación_Salud", {{5, 17}, {5, 6}, {6, 17}, {350, 16}}},
    {"Particip_Comunitaria", {{6, 17}, {6, 6}, {7, 17}, {354, 16}}},
    {"Vida_Sana", {{6, 17}, {6, 6}, {7, 17}, {143, 16}}},
    {"Otras Actividades", {{6, 14}, {6, 6}, {7, 14}, {76, 16}}}};

TEST(HealthPromotionRules, NoTwoRangesOfASheetsMapOverlapAndEachLiesInsideItsArray) {
  for (const int era : {2016, 2018}) {
    for (const hp::SheetMap& map : hp::sheet_maps(era)) {
      // A map names its array by index into counter_arrays(), so the order of that list is part of
      // what the maps rely on.
      const hp::CounterArray& array = hp::counter_arrays()[map.array];
      // Both sets start empty for each sheet. The same row and column may thus be used on two
      // sheets, and the test speaks of overlaps within one map only.
      std::set<std::pair<uint32_t, uint32_t>> sheet_cells, array_cells;
      for (const hp::CellRange& r : map.cells) {
        EXPECT_TRUE(r.last_row <= array.rows && r.last_col <= array.columns) << map.sheet;
        for (uint32_t row = r.first_row; row <= r.last_row; ++row)
          for (uint32_t col = r.first_col; col <= r.last_col; ++col) {
            // insert reports false for a cell that is already there, which means that two ranges
            // of this map claim the same array cell and its count would be shown twice.
            EXPECT_TRUE(array_cells.insert({row, col}).second) << map.sheet << " (" << row << "," << col << ")";
            // The offset inside the range carries over to the sheet: with first_row 5 placed at
            // sheet_row 20, array row 7 lands on 20 + 7 - 5 = 22. Ranges that are apart in the
            // array can still meet on the sheet, where one count would overwrite the other, so
            // this needs its own set.
            EXPECT_TRUE(sheet_cells.insert({r.sheet_row + row - r.first_row, r.sheet_col + col - r.first_col}).second)
                << map.sheet << " (" << row << "," << col << ")";
          }
      }
      // The heading cells lie outside every range: G8 and G10; period, entity, criteria and date.
      const auto it = kFirstEraHeadings.find(map.sheet);
      // A sheet without an entry in kFirstEraHeadings is held to the two cells of the other era,
      // rows 8 and 10 of column 7. The conditional yields a vector of its own, which the loop
      // keeps alive until it ends.
      for (const auto& cell : it == kFirstEraHeadings.end() ? std::vector<Cell>{{8, 7}, {10, 7}} : it->second)
        EXPECT_FALSE(sheet_cells.contains(cell)) << map.sheet << " " << cell.first << "," << cell.second;
    }
  }
  // The ruled cells are written: PP016 row 23, PP018 (15, 2), ppotras row 54.
  const auto map = [](std::string_view sheet) {
    for (const hp::SheetMap& m : hp::sheet_maps(2018))
      if (m.sheet == sheet) return m;
    // A name that matches no sheet gives a map without ranges, so the checks below fail on
    // `mapped` and need no null test.
    return hp::SheetMap{};
  };
  // The cells named here are also counted in the cases of the programme sheets below: pp016(23,4),
  // pp018(15,2) and ppotras(54,2). That test proves the rule and this one that the result reaches
  // the sheet.
  EXPECT_TRUE(mapped(map("PP016"), 23, 4));
  EXPECT_TRUE(mapped(map("PP018"), 15, 2));
  EXPECT_TRUE(mapped(map("OTRAS ACTIVIDADES DE PROMOCION"), 54, 2));
}

// The shipped 2012-2017 template leaves every cell the report writes empty and explains each
// count: a label in its row before the row's first count, a caption over each of its columns
// below any count above it, and, where a row holds counts of several array rows, a label
// just before each range after the first.
TEST(HealthPromotionRules, TheFirstEraTemplateLabelsEveryCountedRowAndColumnAndLeavesItsCellsEmpty) {
  // The file comes from the program folder that the build defines, so the test reads the template
  // itself and not a copy. An edit to its captions or to the maps can break the test, and the two
  // have to be changed together.
  const workbook::Workbook book = workbook::read_workbook(std::filesystem::path(VOK_READY_PROGRAM_FOLDER) /
                                                          "Plantillas" / "403_Reporte_Bralto_Fto2016.XLT");
  for (const hp::SheetMap& map : hp::sheet_maps(2016)) {
    const workbook::Sheet* sheet = book.find_sheet(map.sheet);
    // This has to stop the test, since everything below reads through the pointer.
    ASSERT_NE(sheet, nullptr) << map.sheet;
    const auto where = [&](uint32_t row, uint32_t col) {
      return fmt::format("{} {}{}", map.sheet, workbook::column_letters(col), row);
    };
    // Text alone serves as a label; a number in the cell or an empty cell does not.
    const auto caption = [&](uint32_t row, uint32_t col) {
      return sheet->cell(row, col).kind == workbook::CellKind::text;
    };
    // The key is the sheet row and then the column, and the map is sorted by it. The walk along
    // one row further down depends on that order.
    std::map<Cell, uint32_t> counted;  // the array row written there
    for (const hp::CellRange& r : map.cells)
      for (uint32_t row = r.first_row; row <= r.last_row; ++row)
        for (uint32_t col = r.first_col; col <= r.last_col; ++col)
          counted[{r.sheet_row + row - r.first_row, r.sheet_col + col - r.first_col}] = row;
    // A cell that the template already fills would show a value of its own or lose it to the
    // count, so the written cells have to start empty.
    for (const auto& [cell, array_row] : counted)
      EXPECT_EQ(sheet->cell(cell.first, cell.second).kind, workbook::CellKind::empty) << where(cell.first, cell.second);
    for (const Cell& cell : kFirstEraHeadings.at(map.sheet))
      EXPECT_EQ(sheet->cell(cell.first, cell.second).kind, workbook::CellKind::empty) << where(cell.first, cell.second);
    // Looks from `from_col` up to but not including `to_col`; an empty stretch has no caption and
    // gives false.
    const auto captioned = [&](uint32_t row, uint32_t from_col, uint32_t to_col) {
      for (uint32_t col = from_col; col < to_col; ++col)
        if (caption(row, col)) return true;
      return false;
    };
    for (const hp::CellRange& r : map.cells) {
      const uint32_t rows = r.last_row - r.first_row + 1, cols = r.last_col - r.first_col + 1;
      for (uint32_t row = r.sheet_row; row < r.sheet_row + rows; ++row) {
        // Columns start at 1, so 0 is free to mean that no count stands to the left of the range
        // in this row.
        uint32_t first = r.sheet_col, before = 0;  // the row's first count; the last count before the range
        std::set<uint32_t> array_rows;
        // Starting at column 0 finds the row's first count. The columns then come in ascending
        // order, so the last value left in `before` is the count nearest to the range on its left.
        for (auto it = counted.lower_bound({row, 0}); it != counted.end() && it->first.first == row; ++it) {
          first = std::min(first, it->first.second);
          if (it->first.second < r.sheet_col) before = it->first.second;
          array_rows.insert(it->second);
        }
        EXPECT_TRUE(captioned(row, 1, first)) << "no label for " << where(row, r.sheet_col);
        // Counts of one array row can share the label at the start of the line. Once several array
        // rows stand side by side, each later range needs text in the gap before it: with a count
        // in column 8 and the range starting at 12, one of columns 9 to 11 must hold it. Ranges
        // that touch leave no gap and fail.
        if (array_rows.size() > 1 && before != 0) {
          EXPECT_TRUE(captioned(row, before + 1, r.sheet_col)) << "no label of its own for " << where(row, r.sheet_col);
        }
      }
      for (uint32_t col = r.sheet_col; col < r.sheet_col + cols; ++col) {
        // The search for a caption must not run past an earlier block, whose heading would then
        // pass for this one's. With counts down to row 30 and a range starting at row 35, only
        // rows 31 to 34 are looked at.
        uint32_t above = 0;  // the last count over the range in this column
        for (const auto& [cell, array_row] : counted)
          if (cell.second == col && cell.first < r.sheet_row) above = std::max(above, cell.first);
        bool header = false;
        for (uint32_t row = above + 1; row < r.sheet_row && !header; ++row) header = caption(row, col);
        EXPECT_TRUE(header) << "no caption over " << where(r.sheet_row, col);
      }
    }
  }
}

TEST(HealthPromotionRules, CountsOfEveryHitOnTheProgrammeSheets) {
  // Many rules fill a pair of cells, one for the event and the next for the number in a lab: U0064
  // with lab 9 gives pp016(23,3) 1 and pp016(23,4) 9. With IA there is no number to add, and the
  // second cell stays zero and is absent. In the PP016 matrix the 99344 and 99401 labs must agree,
  // 1 with 1, or be 3 with TA. APP96 and APP961 part ways in PP017: with U0088 the longer one
  // counts nowhere, with U0074 it does.
  const SheetCase cases[] = {
      {"PP001 counselling by infant age", "pp001", "edad=54", {"DZ762     ", "D99401 2  "}, {{"pp001(13,4)", 1}}},
      {"PP001 APP151: session 2 of lab 2, LME", "pp001", "fichafam=APP15101", {"DC0009 12 ", "DU0012 2  ", "DU0000 LME"},
       {{"pp001(18,1)", 1}, {"pp001(18,3)", 12}}},
      {"PP001 APP96: session numbers 1-2 only", "pp001", "fichafam=APP96", {"DC7001 3  ", "DU0012    "}, {}},
      {"PP001 IA adds the event and 0", "pp001", "fichafam=APP108", {"DU752  IA ", "DU0012    "}, {{"pp001(16,1)", 1}}},
      {"PP002 Z33X 2, 99401 1, 99344 1", "pp002", "", {"DZ33X  2  ", "D99401 1  ", "D99344 1  "}, {{"pp002(1,2)", 1}}},
      {"PP002 D99422 on any record", "pp002", "", {"D99422 3  ", "DZ000  PC "}, {{"pp002(40,3)", 1}}},
      {"PP016 equal numbers", "pp016", "", {"D99344 1  ", "D99401 1  ", "DU0008    "}, {{"pp016(1,1)", 1}}},
      {"PP016 unequal numbers count nowhere", "pp016", "", {"D99344 1  ", "D99401 2  ", "DU0008    "}, {}},
      {"PP016 TA with 3", "pp016", "", {"D99344 3  ", "D99401 TA ", "DU0064    "}, {{"pp016(6,1)", 1}}},
      {"PP016 DC7004 session 2, TP in both slots", "pp016", "fichafam=APP144",
       {"DC7004 2  ", "DU0008 TP ", "DU0000 TP "},
       {{"pp016(16,1)", 1}, {"pp016(17,1)", 1}, {"pp016(17,2)", 2}}},
      {"PP016 row 23, the second session", "pp016", "fichafam=APP138", {"DC7001 2  ", "DU0064 9  "},
       {{"pp016(23,3)", 1}, {"pp016(23,4)", 9}}},
      {"PP017 APP136 third metaxenic code", "pp017", "fichafam=APP136", {"DC0009 1  ", "DU0075 14 "},
       {{"pp017(1,5)", 1}, {"pp017(1,6)", 14}}},
      {"PP017 a P code counts nowhere", "pp017", "fichafam=APP136", {"DC0009 1  ", "PU0075 14 "}, {}},
      {"PP017 session 7 counts nowhere", "pp017", "fichafam=APP108", {"DC0021 7  ", "DU0074 VCO", "DU757     "}, {}},
      {"PP017 APP96 and digits: row 63, not 64", "pp017", "fichafam=APP961", {"DC0001 1  ", "DU0088 FSE"}, {}},
      {"PP017 APP96 and a blank: row 64", "pp017", "fichafam=APP96", {"DC0001 1  ", "DU0088 FSE"}, {{"pp017(64,1)", 1}}},
      {"PP017 APP96 and digits, metaxenic", "pp017", "fichafam=APP961", {"DC0001 1  ", "DU0074 FSE"}, {{"pp017(63,1)", 1}}},
      {"PP018 FO: row 41 without participants, row 44 with", "pp018", "fichafam=APP101", {"DC0001 2  ", "DU0010 FO "},
       {{"pp018(41,1)", 1}, {"pp018(44,1)", 1}, {"pp018(44,2)", 2}}},
      {"PP018 row 15 adds its participants", "pp018", "fichafam=APP101", {"DC7003 IE ", "DU0099 6  "},
       {{"pp018(15,1)", 1}, {"pp018(15,2)", 6}}},
      {"PP024 DC7003 HIG", "pp024", "fichafam=APP144", {"DC7003 25 ", "DU0086 HIG"}, {{"pp024(15,3)", 1}, {"pp024(15,4)", 25}}},
      {"PP131 rows 11 and 12", "pp131", "fichafam=APP151", {"DC7001 2  ", "DU0066 15 ", "DZ000  TA "},
       {{"pp131(11,1)", 1}, {"pp131(11,2)", 15}, {"pp131(12,1)", 1}, {"pp131(12,2)", 15}}},
      {"PP131 the matrix needs TA for 3", "pp131", "", {"D99344 3  ", "DU0066 9  "}, {}},
      {"PP131 the matrix with TA", "pp131", "", {"D99344 3  ", "DU0066 9  ", "DZ000  TA "}, {{"pp131(6,1)", 1}}},
      {"otras by age class 2", "ppotras", "edad=52", {"DC0009 2  ", "DU0098    "}, {{"ppotras(5,1)", 1}}},
      {"otras APP136 VR ST", "ppotras", "fichafam=APP136", {"D99401 VR ", "D99344 4  ", "DU0075 ST "},
       {{"ppotras(11,3)", 1}, {"ppotras(11,4)", 4}}},
      {"otras row 54", "ppotras", "fichafam=APP166", {"DC7003 2  ", "DU0101    "}, {{"ppotras(54,2)", 1}}},
      {"otras 99401 DIS, the first slot of the code", "ppotras", "edad=57", {"DZ000     ", "D99401 2  ", "DZ001  DIS"},
       {{"ppotras(17,1)", 1}}},
      {"otras rows 91-93, U0101 in slot 3", "ppotras", "", {"DC0008 2  ", "DU124  GD ", "PU0101    "},
       {{"ppotras(92,9)", 1}}},
  };
  expect_cases(cases);
}

TEST(HealthPromotionRules, TheHealthEducationSheetOfTheFirstEra) {
  // The table is the same throughout, so the cases carry no name for it. In the evaluation rows
  // the number in slot 3 picks the block of columns: for level P number 1 gives column 2, number 2
  // gives column 5, three further on, and number 3 gives none. Workshops fill a pair instead, as
  // in row 28, where lab 25 goes into column 6 next to the event in column 5. One record can meet
  // two rows, as U0051 with TE does in rows 105 and 118.
  const struct {
    const char* what;
    std::string fields;
    std::vector<std::string> slots;
    fixtures::RuleTotals totals;
  } cases[] = {
      {"evaluation CA, level P, number 2", "fichafam=APP93", {"DC7003 CA ", "DU0101 P  ", "DZ000  2  "},
       {{"bralto_act(2,5)", 1}}},
      {"... number 1", "fichafam=APP93", {"DC7003 CA ", "DU0101 P  ", "DZ000  1  "}, {{"bralto_act(2,2)", 1}}},
      {"... number 3 counts nowhere", "fichafam=APP93", {"DC7003 CA ", "DU0101 P  ", "DZ000  3  "}, {}},
      {"a workshop of level TS", "fichafam=APP144", {"DC0005 25 ", "DU0012 TS ", "DZ000  SBU"},
       {{"bralto_act(28,5)", 1}, {"bralto_act(28,6)", 25}}},
      {"a visit numbered 9 with a blank slot-3 lab", "fichafam=APP166", {"DC7001    ", "DU0101 9  "},
       {{"bralto_act(16,7)", 1}}},
      {"C7001 number 1 with U0012", "fichafam=APP93", {"DC7001 1  ", "DU0012    "}, {{"bralto_act(21,4)", 1}}},
      {"... number 3 counts nowhere", "fichafam=APP93", {"DC7001 3  ", "DU0012    "}, {}},
      {"phase FAS of U0064", "fichafam=APP163", {"DC0002    ", "DU0064 FAS"}, {{"bralto_act(63,2)", 1}}},
      {"a level TE with a nt code, and row 118", "fichafam=APP146", {"DC0005 8  ", "DU0051 TE "},
       {{"bralto_act(105,7)", 1}, {"bralto_act(105,8)", 8}, {"bralto_act(118,7)", 1}, {"bralto_act(118,8)", 8}}},
      {"IE of a nt code", "fichafam=APP93", {"DC0001    ", "DU0051 IE "}, {{"bralto_act(106,6)", 1}}},
      {"U0086 IE", "fichafam=APP93", {"DC0001    ", "DU0086 IE "}, {{"bralto_act(119,1)", 1}}},
      {"U0060 IN, RES", "fichafam=APP144", {"DC0005    ", "DU0060 IN ", "DZ000  RES"}, {{"bralto_act(136,1)", 1}}},
      {"APP149 IN counts nowhere in row 146", "fichafam=APP149", {"DC0005    ", "DU0060 IN "}, {}},
      {"rows 33, 34, 40: the pair of level TP in columns 3-4", "fichafam=APP149", {"DC0005 6  ", "DU0012 TP "},
       {{"bralto_act(34,3)", 1}, {"bralto_act(34,4)", 6}}},
      {"... of level IN in columns 1-2", "fichafam=APP149", {"DC0005 6  ", "DU0012 IN "},
       {{"bralto_act(34,1)", 1}, {"bralto_act(34,2)", 6}}},
      {"a slot-2 code of type P is in no list", "fichafam=APP93", {"DU1171    ", "PU0089    "}, {}},
      {"row 137 adds both numbers", "fichafam=APP146", {"DC0002 4  ", "DU0060 7  "},
       {{"bralto_act(137,1)", 1}, {"bralto_act(137,2)", 4}, {"bralto_act(137,3)", 7}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hits(std::string(hp::rule_text("bralto_act")), c.fields, c.slots), c.totals) << c.what;
  // Row 87 has no rule; every other cell a rule reaches is written (era_rules checks it).
  const RulePlan plan(hp::era_rules(2016));
  // The comma closes the row number, so the prefix stands for row 87 and would not match a longer
  // number that begins with 87.
  for (uint32_t t = 0; t < plan.target_count(); ++t) EXPECT_FALSE(plan.target(t).starts_with("bralto_act(87,"));
}

TEST(HealthPromotionRules, TheCommunityParticipationSheetOfTheFirstEra) {
  // These cases show where neighbouring rows differ. A blank lab 2 has a place in the topic
  // workshops, the third row of their block, but none in the metaxenic one. Type P on U0064 is
  // accepted in the content rows, although the list lookups elsewhere want type D. APP961 passes
  // for APP96 here, unlike in row 64 of PP017.
  const SheetCase cases[] = {
      {"C0003 IN counts in rows 24 and 25", "pcomun", "fichafam=APP165", {"DC0003 IN ", "DU0012    "},
       {{"pcomun(24,1)", 1}, {"pcomun(25,1)", 1}}},
      {"a record of any kind in rows 22 and 23", "pcomun", "", {"DZ762  PDS", "D99344 1  ", "D99344 2  "},
       {{"pcomun(22,1)", 1}, {"pcomun(23,1)", 1}}},
      {"a topic workshop with a blank lab 2: the block's third row", "pcomun", "fichafam=APP96",
       {"DC0004 12 ", "DU0064    "}, {{"pcomun(51,3)", 1}, {"pcomun(51,4)", 12}}},
      {"... in the metaxenic block nowhere", "pcomun", "fichafam=APP96", {"DC0004 12 ", "DU0074    "}, {}},
      {"a P U0064 meets the content rows", "pcomun", "fichafam=APP91", {"DC7003 5  ", "PU0064    "},
       {{"pcomun(57,3)", 1}, {"pcomun(57,4)", 5}}},
      {"APP961 meets the APP96 rules", "pcomun", "fichafam=APP961", {"DC7001 2  ", "DU0012    "}, {{"pcomun(7,2)", 1}}},
      {"PSA trainings of a nt code, number 2", "pcomun", "fichafam=APP138", {"DC0006 8  ", "DU0098 2  ", "DZ000  PSA"},
       {{"pcomun(112,7)", 1}, {"pcomun(112,8)", 8}}},
      {"nt trainings by lab 2 itself: a blank lab 2 in row 110", "pcomun", "fichafam=APP138", {"DC0006 8  ", "DU0010    "},
       {{"pcomun(110,5)", 1}, {"pcomun(110,6)", 8}}},
  };
  expect_cases(cases);
  const RulePlan plan(hp::era_rules(2016));
  // The columns reached are collected under their row, so the checks below see whether a row or a
  // column has lost its rule even where no case covers it.
  std::map<uint32_t, std::set<uint32_t>> rows;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    if (!name.starts_with("pcomun(")) continue;
    // The prefix "pcomun(" is seven characters long, so the row number starts at position 7.
    rows[std::stoul(name.substr(7))].insert(std::stoul(name.substr(name.find(',') + 1)));
  }
  EXPECT_EQ(rows.size(), 112u);
  EXPECT_EQ(rows[91].size(), 32u);
}

TEST(HealthPromotionRules, TheHealthyLivingAndOtherActivitiesSheetsOfTheFirstEra) {
  // The first cases hold the record fixed and vary the age: 120 and 101 add a cell in row 3, in
  // column 2 and column 1, 8 counts in row 1 alone, and 0 nowhere. Where 99401 appears twice, the
  // table decides which one is read: in vsana number 1 wins over 2, while in otras the first slot
  // with the code is taken, so a later 99401 with lab 1 does not help.
  const SheetCase cases[] = {
      {"counselling 1 at 120", "vsana", "edad=120", {"DZ762     ", "D99401 1  "}, {{"vsana(1,2)", 1}, {"vsana(3,2)", 1}}},
      {"... at 101", "vsana", "edad=101", {"DZ762     ", "D99401 1  "}, {{"vsana(1,2)", 1}, {"vsana(3,1)", 1}}},
      {"... at 8 days", "vsana", "edad=8", {"DZ762     ", "D99401 1  "}, {{"vsana(1,2)", 1}}},
      {"... an empty age counts nowhere", "vsana", "edad=0", {"DZ762     ", "D99401 1  "}, {}},
      {"TBC and VIH labs", "vsana", "", {"DZ108     ", "D99344    ", "D99401 1  ", "DZ000  TBC", "DZ001  VIH"},
       {{"vsana(31,1)", 1}, {"vsana(31,2)", 1}}},
      {"counselling 1 before 2", "vsana", "", {"D99344    ", "DZ359     ", "D99401 1  ", "D99401 2  "},
       {{"vsana(27,1)", 1}}},
      {"... 2 alone", "vsana", "", {"D99344    ", "DZ359     ", "D99401 2  "}, {{"vsana(28,1)", 1}}},
      {"U0012 4 counts in row 8, not 5-7", "vsana", "fichafam=APP136", {"DC0009 12 ", "DU0012 4  "},
       {{"vsana(8,1)", 1}, {"vsana(8,2)", 12}}},
      {"rows 20-21 add lab 2", "vsana", "fichafam=APP151", {"DC7004 2  ", "DU0012 30 "},
       {{"vsana(21,1)", 1}, {"vsana(21,2)", 30}}},
      {"a zoonosis topic with C0010", "vsana", "fichafam=APP136", {"DC0010 9  ", "DU0095 2  ", "DZ000  RSA"},
       {{"vsana(44,5)", 1}, {"vsana(44,6)", 9}}},
      {"a P topic code counts nowhere", "vsana", "fichafam=APP136", {"DC0010 9  ", "PU0095 2  ", "DZ000  RSA"}, {}},
      {"a disability workshop, discap_taller entry 2", "otras", "fichafam=APP100", {"DU124  7  ", "DU0031    "},
       {{"otras(16,3)", 1}, {"otras(16,4)", 7}}},
      {"99401 1 and a DIS lab anywhere", "otras", "", {"D99401 1  ", "DZ000     ", "DZ001  DIS"}, {{"otras(1,1)", 1}}},
      {"... the first 99401 slot reads 2", "otras", "", {"D99401 2  ", "P99401 1  ", "DZ001  DIS"}, {}},
      {"level TS of C7001 session 2", "otras", "fichafam=APP93", {"DC7001 2  ", "DU0013 TS "}, {{"otras(14,6)", 1}}},
  };
  expect_cases(cases);
  // Every row of both arrays has a rule; vsana rows 37-40 reach all 16 columns, otras row 16 all 10.
  const RulePlan plan(hp::era_rules(2016));
  // Array, then row, then the columns reached. Sets are used because several rules may count into
  // one cell.
  std::map<std::string, std::map<uint32_t, std::set<uint32_t>>> reached;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string& name = plan.target(t);
    const size_t open = name.find('(');
    reached[name.substr(0, open)][std::stoul(name.substr(open + 1))].insert(std::stoul(name.substr(name.find(',') + 1)));
  }
  EXPECT_EQ(reached["vsana"].size(), 53u);
  EXPECT_EQ(reached["otras"].size(), 16u);
  // Lost columns in these list-driven rows would leave the number of rows unchanged, so the width
  // is checked as well.
  for (const uint32_t row : {37u, 38u, 39u, 40u}) EXPECT_EQ(reached["vsana"][row].size(), 16u) << row;
  EXPECT_EQ(reached["otras"][16].size(), 10u);
}

}  // namespace
}  // namespace vok::talvero
