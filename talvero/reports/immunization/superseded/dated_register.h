#pragma once
// What the superseded nominal registers A1, A2 and A3 share on the template frame: one row
// per identity number, labelled by the family-record number and the residence of the record
// that made it, a date per rule that holds (the last record in reading order winning), and
// their rows written as text cells from the sheet's first data row.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The whole codes of a register's extract: throws std::logic_error unless they are `count`,
// each once.
void check_extract_codes(std::span<const std::string_view> codes, size_t count, std::string_view report);

struct DatedRegister {
  std::string_view template_base;
  std::array<std::string_view, 2> extensions;
  int first_year = 0;               // periods ending before it are refused
  std::string_view sheet;
  uint32_t first_row = 17;
  const RulePlan* plan = nullptr;   // its targets col... are the dated columns in order
  std::span<const std::string_view> codes;  // the extract; empty: every record
  bool named_residence = true;      // "code-name" in E, F, G; otherwise the codes alone
  uint32_t first_date_column = 8;   // H
  // The header cells: the period, the entity and the criteria line into these (row, column)s.
  std::vector<std::pair<uint32_t, uint32_t>> period_cells, entity_cells, criteria_cells;
  bool arial_sheet = false;         // A2: every cell "Arial" 9, its formats and widths
};

// Runs the register `r` on the template frame.
void run_dated_register(Session& session, const DatedRegister& r);

}  // namespace vok::talvero
