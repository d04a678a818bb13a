#pragma once
// The rule table ByPass, loaded once per run: its rules grouped by codigo in the order of
// its index bypass.idx, every formula and exception compiled.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  // A code's rules: rules_[first, first + count). The codes are kept in a table of open
  // addressing, a power of two in size and at most half full: every slot of every record
  // is looked up.
  struct CodeRules {
    std::string code;  // without trailing blanks
    size_t first = 0;
    size_t count = 0;  // 0: a free place
  };
  static size_t hash(std::string_view code);  // FNV-1a
  void index_codes(const std::vector<CodeRules>& codes);

  std::vector<Rule> rules_;
  std::vector<CodeRules> by_code_;
  size_t cell_count_ = 0;
};

}  // namespace vok::talvero
