#pragma once
// The shape of the life-stage reports that count by one rule table into a few counter arrays
// and write them, block by block, into fixed cells of several sheets of their template. A
// layout is data: its template, its rules, its header cells and its blocks, each a range of
// array rows and columns landing on a sheet range at a row and column shift.
//
// The rules name array cells as "ARRAY(ROW,COL)" (hta(9,3)); a counter no rule counts is 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/records/rule_table.h"
#include "talvero/state/session.h"

namespace vok::talvero::life_stages {

// Array rows first_row-last_row and columns first_column-last_column of `array`, written
// to `sheet` at (row + row_shift, column + column_shift); `range` ("D12:E21") is where the
// block lands, as the register owners' tables give it.
struct ArrayBlock {
  std::string_view sheet;
  std::string_view array;
  uint32_t first_row, last_row, first_column, last_column;
  std::string_view range;
  int32_t row_shift, column_shift;
};

// A header cell and what it receives.
struct HeaderCell {
  enum class Text { Period, Entity, Criteria, RunDate };
  std::string_view sheet;
  std::string_view cell;  // "K5"
  Text text;
};

struct BlockLayout {
  std::string_view template_name;  // base name in Plantillas\ ("Reporte_No_Trasmisibles_2016")
  std::string_view rules_name;     // for messages
  std::string_view rules;          // the rule table's text
  std::vector<std::string_view> sheets;  // in the order they are written
  std::vector<HeaderCell> header;
  std::vector<ArrayBlock> blocks;
};

// What is wrong with `layout`, if anything: a block whose range is not where its shift and
// size put it, a sheet cell written twice, a block on a sheet the layout doesn't name, a rule
// counting a cell that reaches no block.
std::optional<std::string> layout_fault(const BlockLayout& layout);

// The name the rules give array cell (row, column): "hta(9,3)".
std::string array_cell_name(std::string_view array, uint32_t row, uint32_t column);

// Runs the template-report frame: the layout `layout_of` gives for the period end's year
// (none: the year is before the report's first), one pass, then its sheets.
using LayoutChoice = const BlockLayout* (*)(int year);
void run_block_report(Session& session, LayoutChoice layout_of);

}  // namespace vok::talvero::life_stages
