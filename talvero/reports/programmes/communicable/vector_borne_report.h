#pragma once
// The shape of the vector-borne disease reports (dengue, leishmaniasis, bartonellosis,
// Chagas, chikungunya, yellow fever and malaria): one counter array filled by one rule table
// in one pass over the period's records, written into fixed cells of one sheet of the
// template. A member is its row of settings, and, for each layout it has (malaria has two,
// by the year of the period end), a rule table and a cell map.
//
// The rule tables name the array's cells as "ARRAY(ROW,COL)" (dengue_act(3,1)); each table
// is checked when first used: every cell it counts lies inside the array and reaches the
// sheet through the layout's map.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/workbook/cell_reference.h"
#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/communicable/zoonosis_sheets.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The header cells of the report's sheet ("E8"), each receiving its text.
struct VectorHeader {
  std::string_view entity, period, criteria, run_date;
};

// One layout: the template it fills, its rules and where its counters go.
struct VectorLayout {
  int from_year;                  // the first period-end year it serves
  std::string_view template_name;  // base name in Plantillas\ ("Reporte_Dengue")
  std::string_view rules_name;     // for messages
  std::string_view rules;          // the rule table's text
  VectorHeader header;
  std::vector<CellBlock> cells;    // the counters written, as array cells to sheet cells
};

struct VectorMember {
  std::string_view module;  // r_dengue_fto
  std::string_view array;   // dengue_act
  uint32_t rows, columns;   // its size
  std::string_view sheet;   // the sheet written
  std::array<std::string_view, 2> extensions;  // tried in this order
  std::vector<VectorLayout> layouts;            // by from_year, rising; the first gives the first year
};

// Counter cells as the maps write them: array rows `first` to `last`, columns `first_column`
// to `last_column`, from the sheet cell `at` ("G30") down and to the right.
CellBlock cell_block(std::string_view array, uint32_t first, uint32_t last, uint32_t first_column,
                     uint32_t last_column, std::string_view at);
// Column `column` of array rows first, first + 1, ... into the sheet cells `at` ("I18", "I22"),
// one row each.
std::vector<CellBlock> cell_list(std::string_view array, uint32_t first, uint32_t column,
                                 std::initializer_list<std::string_view> at);

// The blocks of `parts`, in order.
std::vector<CellBlock> joined(std::initializer_list<std::vector<CellBlock>> parts);

// The layout of `member` for a period ending in `year`; none before its first year.
const VectorLayout* vector_layout(const VectorMember& member, int year);

// The rule table of `layout`, parsed and checked against `member` (cells inside the array,
// each reaching the sheet). Throws RuleTableError naming the line of the first rule that
// counts a cell of neither.
const RuleTable& vector_rules(const VectorMember& member, const VectorLayout& layout);

// Runs the template-report frame for `member`: one pass, then the sheet.
void run_vector_report(Session& session, const VectorMember& member);

}  // namespace vok::talvero
