#pragma once
// A rule formula (formula1 or excepcion of ByPass), compiled once when the rules load.
//
// A formula holds by reduction of its groups: every parenthesised group, innermost first,
// then the whole formula, each evaluated with the groups inside it replaced by their
// values. A group whose own text (outside its inner groups) contains "TD=", "TD$", "DX=",
// "DX$", "LC=" or "LC$" is a slot group: it holds when it holds for some non-empty slot of
// the record, tried from slot 1 to 6; every other group is evaluated once. So two slot
// groups may be satisfied by different slots, and conditions on one slot stand inside
// one innermost pair of parentheses. Groups of the same text share one value: a group's
// value depends on the record alone, so formulas compiled with one GroupIds share their
// groups' values within a record.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/expr/expression.h"
#include "talvero/import/rules/formula_variables.h"

namespace vok::talvero {

// Numbers the distinct group texts of the formulas of one rule table.
class GroupIds {
 public:
  uint32_t id_of(std::string_view group_text);
  size_t size() const { return ids_.size(); }

 private:
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>> ids_;
};

class RuleFormula {
 public:
  // Compiles `text`, its leading and trailing blanks ignored, over
  // FormulaVariables::schema(). Throws expr::ParseError (position within the trimmed text)
  // for an empty or malformed formula, a name that is no formula variable, a slot
  // variable outside a slot group, a group whose value is not logical, or a parenthesis
  // inside a quoted text (it would break the formula's groups).
  static RuleFormula compile(std::string_view text);
  // The same, numbering its groups in `ids`: every formula compiled with one GroupIds
  // evaluates each distinct group at most once per loaded record.
  static RuleFormula compile(std::string_view text, GroupIds& ids);

  // The formula without its outer blanks.
  const std::string& text() const { return text_; }

 private:
  friend bool RecordValido(const RuleFormula& formula, FormulaVariables& record);

  struct Step {
    bool slot_group = false;
    size_t same_as = 0;  // an earlier group of the same text, or the step's own index
    uint32_t group_id = 0;  // in the formula's GroupIds, when it has shared ones
    std::vector<uint32_t> conjoined;  // inner groups it is false without (Expression::Group)
  };

  RuleFormula() = default;

  std::string text_;
  std::optional<bool> constant_;  // ".T." and ".F." hold or fail without evaluation
  std::optional<expr::Expression> expression_;
  std::vector<Step> steps_;                         // one per group of expression_
  bool shared_ids_ = false;                         // group values are remembered per record
};

// True when `formula` holds for the care record loaded into `record`. Selects slots of
// `record` while it evaluates slot groups, and works in its scratch: one formula may be
// evaluated on several threads at once, each over its own FormulaVariables. Allocates
// nothing once the scratch has grown.
bool RecordValido(const RuleFormula& formula, FormulaVariables& record);

}  // namespace vok::talvero
