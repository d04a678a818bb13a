/*
 * Turns a rule formula into a list of steps, one per group, and evaluates those steps against a
 * loaded record. compile() parses the trimmed text, refuses groups that the reduction can't
 * handle, and notes for each group whether it is tried by slot and which earlier group has the
 * same text. RecordValido() walks the steps in the same order and writes one value per group into
 * the record's scratch, so a step may use only values of earlier steps. The last value is the
 * formula's.
 */
#include "talvero/import/rules/rule_formula.h"

#include <algorithm>
#include <array>

#include "platform/dbf/compare.h"

namespace vok::talvero {
namespace {

using expr::Expression;
using expr::ParseError;

// How a slot variable shows that its group is tried slot by slot.
constexpr std::array<std::string_view, 6> kSlotMarks = {"TD=", "TD$", "DX=", "DX$", "LC=", "LC$"};

bool has_slot_mark(std::string_view text) {
  return std::ranges::any_of(kSlotMarks, [&](std::string_view m) { return text.find(m) != std::string_view::npos; });
}

// The group's own text is its text without its inner groups; a mark can't span an inner
// group, which the reduction replaces by ".T." or ".F.".
bool is_slot_group(const Expression& e, const Expression::Group& g) {
  // Scans the stretches between the inner groups, which relies on g.inner being in text order. In
  // ((DX="A") .OR. N=1) the outer group's stretches are "(" and " .OR. N=1)", neither with a mark,
  // so only the inner group is a slot group.
  const std::string_view text = e.text();
  size_t from = g.begin;
  for (const size_t inner : g.inner) {
    const Expression::Group& in = e.groups()[inner];
    if (has_slot_mark(text.substr(from, in.begin - from))) return true;
    from = in.end;
  }
  return has_slot_mark(text.substr(from, g.end - from));
}

// The groups are found in the formula's text alone, so a parenthesis inside quotes would
// split a group where the parser sees none.
void check_parentheses(const Expression& e) {
  // Marks each position where a group opens or closes; a parenthesis left unmarked belongs to no
  // group and is refused.
  std::vector<bool> bounds(e.text().size(), false);
  for (const Expression::Group& g : e.groups()) {
    // The whole formula may be a group without parentheses of its own, so its end characters must
    // not count as bounds.
    if (!g.parenthesised) continue;
    bounds[g.begin] = true;
    bounds[g.end - 1] = true;
  }
  for (size_t i = 0; i < e.text().size(); ++i) {
    const char c = e.text()[i];
    if ((c == '(' || c == ')') && !bounds[i]) throw ParseError(i, "un paréntesis dentro de un texto entre comillas");
  }
}

void check_group(const Expression& e, const Expression::Group& g, bool slot_group) {
  if (g.type != expr::Type::Logical)
    throw ParseError(g.begin, std::string(g.parenthesised ? "un grupo" : "la fórmula") + " da " +
                                  std::string(expr::type_name(g.type)) + ", no un valor lógico");
  // A slot group may read slot variables because RecordValido() selects a slot before it evaluates
  // one. Any other group is evaluated without selecting a slot, so such a variable would depend on
  // whichever slot was selected last.
  if (slot_group) return;
  for (const Expression::VariableUse& use : g.variables) {
    if (!FormulaVariables::is_slot_variable(use.variable)) continue;
    const std::string name(e.text().substr(use.position, 2));
    throw ParseError(use.position, "la variable " + name + " está fuera de un grupo de diagnósticos (" +
                                       "uno que lee DX=, DX$, TD=, TD$, LC= o LC$)");
  }
}

}  // namespace

uint32_t GroupIds::id_of(std::string_view group_text) {
  // Looks the view up first, so a string is built only for a new text. Numbers run from 0 without
  // gaps: the first text gets 0, the next new one 1.
  if (const auto it = ids_.find(group_text); it != ids_.end()) return it->second;
  const auto id = static_cast<uint32_t>(ids_.size());
  ids_.emplace(std::string(group_text), id);
  return id;
}

RuleFormula RuleFormula::compile(std::string_view text) {
  GroupIds own;
  RuleFormula f = compile(text, own);
  // The numbers in `own` mean something only within this formula. Another formula compiled alone
  // also starts at 0, so remembering values under them would mix up the two formulas' groups.
  f.shared_ids_ = false;
  return f;
}

RuleFormula RuleFormula::compile(std::string_view text, GroupIds& ids) {
  RuleFormula f;
  f.shared_ids_ = true;
  f.text_ = std::string(dbf::trim(text));
  // A constant gets no expression and no steps, so RecordValido() has to test constant_ before it
  // touches either.
  if (f.text_ == ".T." || f.text_ == ".F.") {
    f.constant_ = f.text_ == ".T.";
    return f;
  }
  if (f.text_.empty()) throw ParseError(0, "fórmula vacía");
  const Expression& e = f.expression_.emplace(Expression::parse(f.text_, FormulaVariables::schema()));
  check_parentheses(e);
  const std::vector<Expression::Group>& groups = e.groups();
  for (size_t i = 0; i < groups.size(); ++i) {
    const Expression::Group& g = groups[i];
    Step step{is_slot_group(e, g), i, 0, std::vector<uint32_t>(g.conjoined.begin(), g.conjoined.end())};
    check_group(e, g, step.slot_group);
    const std::string_view own = std::string_view(f.text_).substr(g.begin, g.end - g.begin);
    // Stops at the first match, so same_as names the first group with this text, whose own value
    // is computed. Texts A, B, A, A give 0, 1, 0, 0.
    for (size_t j = 0; j < i && step.same_as == i; ++j)
      if (std::string_view(f.text_).substr(groups[j].begin, groups[j].end - groups[j].begin) == own) step.same_as = j;
    step.group_id = ids.id_of(own);
    f.steps_.push_back(step);
  }
  return f;
}

bool RecordValido(const RuleFormula& formula, FormulaVariables& record) {
  if (formula.constant_) return *formula.constant_;
  const Expression& e = *formula.expression_;
  // Every group is logical: compile() made sure of it.
  const std::span<uint8_t> values = record.group_scratch(formula.steps_.size());
  const std::span<const expr::Value> variables = record.values();
  for (size_t g = 0; g < formula.steps_.size(); ++g) {
    const RuleFormula::Step& step = formula.steps_[g];
    if (step.same_as != g) {
      values[g] = values[step.same_as];
      continue;
    }
    if (formula.shared_ids_) {
      // An empty result means not yet evaluated for this record, which differs from a remembered
      // false. An exception can thus reuse what its formula has already worked out.
      if (const std::optional<bool> known = record.remembered(step.group_id)) {
        values[g] = *known;
        continue;
      }
    }
    // Most groups read "(condition) .AND. more": when the condition fails, nothing more is read.
    const bool possible = std::ranges::all_of(step.conjoined, [&](uint32_t inner) { return values[inner] != 0; });
    bool holds = false;
    if (possible && !step.slot_group) {
      holds = e.evaluate_logical_group(g, variables, values);
    } else if (possible) {
      // Stops at the first slot that holds. With all slots empty the group is false without being
      // evaluated. Inner groups were settled in earlier steps, so their values stay the same
      // whichever slot is selected here.
      for (int slot = 1; slot <= static_cast<int>(reg::kSlots) && !holds; ++slot) {
        if (record.slot_empty(slot)) continue;
        record.select_slot(slot);
        holds = e.evaluate_logical_group(g, variables, values);
      }
    }
    values[g] = holds;
    if (formula.shared_ids_) record.remember(step.group_id, holds);
  }
  return values.back() != 0;
}

}  // namespace vok::talvero
