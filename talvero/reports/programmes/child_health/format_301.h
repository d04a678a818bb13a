#pragma once
// The format-301 tally of the child-health format to 2014: the rule-cell rows of report
// group "301" under the report's filter, summed by cell key (the five-character sub-form
// code, then the row and the column right-aligned in three characters each: "30101  7 11"),
// and the 419 keys whose sums the sheet "Reporte1" shows, each at its own cell.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

// "30101" + "  7" + " 11" for ("30101...", 7, 11).
std::string format_301_key(std::string_view repo_cod, int64_t row, int64_t col);

struct Format301Cell {
  std::string key;
  uint32_t sheet_row, sheet_col;
};
// The 419 keys of the sheet, by sub-form, row and column. Checked when first built: each
// sub-form has the number of keys the format gives it, and no two keys (nor a key and a
// header, attended or attentions cell) share a sheet cell; throws std::logic_error otherwise.
const std::vector<Format301Cell>& format_301_cells();

// Sums repo_valor of ladata's rows (the rule-cell table under the report's filter) whose
// repo_cod begins with "301", by cell key; two codes that share their first five characters
// add into one key.
std::map<std::string, double> format_301_tally(Session& session);

}  // namespace vok::talvero
