#pragma once
// The rule table ByPass, loaded once per run: its rules grouped by codigo in the order of
// its index bypass.idx, every formula and exception compiled.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "talvero/import/rules/rule_formula.h"

namespace vok::talvero {

struct Rule {
  uint32_t table_row = 0;  // the rule's row in ByPass, from 1
  std::string repo_cod;    // the cell: sub-form code at its full width, row, column
  int repo_row = 0;
  int repo_col = 0;
  uint32_t cell = 0;       // the cell key's number, below RuleSet::cell_count()
  RuleFormula formula;
  std::optional<RuleFormula> exception;  // none when excepcion is blank
  bool every_time = false;  // n_dxs 1: counts each time it holds, not once per record
  int valor = 0;            // 0: 1; 1: the slot's lab value; 2: the next slot's lab value
};

class RuleSet {
 public:
  // Loads the rules of `table` (ByPass.dbf) in the order of `index` (bypass.idx, on
  // codigo). Throws dbf::TableError for a missing or unreadable table or index, or an
  // index on another key; std::runtime_error naming the table, the row and the text of a
  // formula or exception that does not parse, or of a valor other than 0, 1 and 2.
  static RuleSet load(const std::filesystem::path& table, const std::filesystem::path& index);

  // The rules of the slot code `code` (blank-padded, compared exactly) in index order;
  // empty when there are none.
  std::span<const Rule> rules_of(std::string_view code) const;

  size_t size() const { return rules_.size(); }
  // Distinct cell keys (repo_cod, then repo_row and repo_col as two characters each).
  size_t cell_count() const { return cell_count_; }

 private:
  struct Range {
    size_t first = 0;
    size_t count = 0;
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };

  std::vector<Rule> rules_;
  std::unordered_map<std::string, Range, TextHash, std::equal_to<>> by_code_;  // codes without trailing blanks
  size_t cell_count_ = 0;
};

}  // namespace vok::talvero
