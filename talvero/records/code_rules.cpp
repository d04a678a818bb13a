/*
 * Turns a rule table into a list that maps one code to a target number. The constructor refuses
 * what a lone code can't answer, then copies each rule's predicates, postfix condition and target
 * number in table order. A lookup trims the code and evaluates the rules in that order until one
 * holds, so moving a rule can change the result.
 */
#include "talvero/records/code_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/dbf/compare.h"

namespace vok::talvero {

using Kind = RulePredicate::Kind;

CodeRules::CodeRules(const RuleTable& table) {
  for (const CountingRule& source : table.rules) {
    const auto fail = [&](std::string_view what) { throw RuleTableError(table.name, source.line, std::string(what)); };
    if (source.per_slot) fail("a rule on one code is not counted per slot");
    if (source.targets.size() != 1) fail("a rule on one code names one target");
    if (source.action.kind != RuleAction::Kind::Add || source.action.amount != 1)
      fail("a rule on one code only chooses its target");
    for (const RulePredicate& p : source.predicates)
      if (p.kind != Kind::Prefix && p.kind != Kind::Code && p.kind != Kind::True)
        fail("a rule on one code speaks only of the code (prefix, code, true)");
    for (const RulePredicate& p : source.predicates)
      if ((p.kind == Kind::Prefix || p.kind == Kind::Code) && p.type != ' ')
        fail("a code alone has no type letter");
    // Rules sharing a target share its number: targets A, B, A get 0, 1, 0. A new target takes the
    // end position, computed before it is appended.
    const auto known = std::find(targets_.begin(), targets_.end(), source.targets[0]);
    const auto target = static_cast<uint32_t>(known - targets_.begin());
    if (known == targets_.end()) targets_.push_back(source.targets[0]);
    rules_.push_back({source.predicates, source.condition, target});
  }
}

bool CodeRules::holds(const RulePredicate& p, std::string_view code) {
  switch (p.kind) {
    case Kind::Prefix: return code.starts_with(p.text);
    case Kind::Code:
      return std::any_of(p.codes.begin(), p.codes.end(), [&](const std::string& c) { return dbf::trim(c) == code; });
    // Only True gets here, since the constructor refuses the other kinds.
    default: return true;
  }
}

bool CodeRules::condition_holds(const Rule& rule, std::string_view code) {
  // Conditions are short: a fixed stack of values.
  std::array<bool, 64> stack;
  size_t top = 0;
  // Operands precede their operator: with p true and q false, "p q Not And" leaves [T], [T F], [T
  // T], then [T].
  for (const RuleStep& step : rule.condition) {
    switch (step.op) {
      case RuleStep::Op::Predicate: stack[top++] = holds(rule.predicates[step.predicate], code); break;
      case RuleStep::Op::Not: stack[top - 1] = !stack[top - 1]; break;
      case RuleStep::Op::And: --top; stack[top - 1] = stack[top - 1] && stack[top]; break;
      case RuleStep::Op::Or: --top; stack[top - 1] = stack[top - 1] || stack[top]; break;
    }
  }
  // A rule without a condition holds for every code, so no rule after it is reached.
  return top == 0 || stack[0];
}

std::optional<uint32_t> CodeRules::first_target(std::string_view code) const {
  const std::string_view trimmed = dbf::trim(code);
  for (const Rule& rule : rules_)
    if (condition_holds(rule, trimmed)) return rule.target;
  return std::nullopt;
}

}  // namespace vok::talvero
