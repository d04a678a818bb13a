#pragma once
// A rule table applied to one code alone, such as the code of a row of the diagnosis
// table, instead of a care record's slots: its conditions speak only of that code
// ("prefix", "code", "true", joined by "and", "or", "not"), and the first rule, in table
// order, whose condition holds for the code gives the code's target. The code is mapped
// with its leading and trailing blanks removed, as a catalog's code is read; "prefix" then
// tests its first characters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/records/rule_table.h"

namespace vok::talvero {

class CodeRules {
 public:
  // Throws RuleTableError naming the line of a rule that speaks of anything but the code,
  // that is counted per slot or that names more than one target.
  explicit CodeRules(const RuleTable& table);

  // The target number (in the order targets first appear) of the first rule holding for
  // `code`, blanks around it removed; nullopt when none does. Allocates nothing.
  std::optional<uint32_t> first_target(std::string_view code) const;

  size_t target_count() const { return targets_.size(); }
  const std::string& target(uint32_t number) const { return targets_[number]; }

 private:
  struct Rule {
    std::vector<RulePredicate> predicates;
    std::vector<RuleStep> condition;  // postfix
    uint32_t target;
  };
  static bool holds(const RulePredicate& p, std::string_view code);
  static bool condition_holds(const Rule& rule, std::string_view code);

  std::vector<Rule> rules_;
  std::vector<std::string> targets_;
};

}  // namespace vok::talvero
