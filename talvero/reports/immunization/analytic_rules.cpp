/*
 * Supplies the compiled counting plans of the analytic immunization reports for three eras. The
 * regular rules are parsed from embedded tables; the extramural ones are made from them by turning
 * each condition into a tree, removing the alternatives that don't apply and writing the tree back
 * as steps. Both tables are checked against fixed totals and against the era's cell map before
 * their plans are built. Plans are built on first use, once per era, and shared from then on.
 */
#include "talvero/reports/immunization/analytic_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "rule_tables/r_inmun_fto_2017.h"
#include "rule_tables/r_inmun_fto_before_2017.h"
#include "rule_tables/r_inmun_fto_from_2018.h"

namespace vok::talvero {
namespace {

using Kind = RulePredicate::Kind;
using Op = RuleStep::Op;

// The expected size of an era's tables: rules, distinct counters, and cell writes including the
// constant zeros. A change to a rule table or cell map that alters one of these has to change it
// here too.
struct EraTotals {
  size_t rules, counters, writes;
};
// In the order of AnalyticEra, whose value is the index.
constexpr EraTotals kTotals[] = {{288, 191, 256}, {332, 223, 291}, {340, 232, 304}};
constexpr size_t kZeroCells = 8;

size_t index_of(AnalyticEra era) { return static_cast<size_t>(era); }

// A condition as a tree, to rewrite it; leaves are predicates of the source rule.
struct Node {
  Op op = Op::Predicate;
  uint32_t predicate = 0;
  std::vector<Node> operands;  // And, Or: two; Not: one
  bool dropped = false;        // an alternative the rewrite removed: holds for no record
};

// Reads the postfix condition with a stack: a predicate is pushed, an operator takes its operands
// off the top and pushes the joined node. A, B, Not, And becomes And(A, Not(B)). The condition
// must be well formed and not empty, as the last node left is the result.
Node tree_of(const CountingRule& rule) {
  std::vector<Node> stack;
  for (const RuleStep& step : rule.condition) {
    Node n{step.op, step.predicate, {}, false};
    const size_t arity = step.op == Op::Predicate ? 0 : step.op == Op::Not ? 1 : 2;
    n.operands.assign(std::make_move_iterator(stack.end() - static_cast<long>(arity)), std::make_move_iterator(stack.end()));
    stack.resize(stack.size() - arity);
    stack.push_back(std::move(n));
  }
  return std::move(stack.back());
}

// Writes operands before their operator, which restores the postfix order that tree_of() reads.
// Only predicates still in the tree are copied, and they are renumbered from 0, so the dropped
// ones leave no gaps.
void emit(const Node& n, const CountingRule& source, CountingRule& out) {
  for (const Node& operand : n.operands) emit(operand, source, out);
  if (n.op != Op::Predicate) {
    out.condition.push_back({n.op});
    return;
  }
  out.predicates.push_back(source.predicates[n.predicate]);
  out.condition.push_back({Op::Predicate, static_cast<uint32_t>(out.predicates.size() - 1)});
}

// Rewrites one rule for the extramural report. It changes the predicates of the rule it is given
// in place, so the caller has to pass a copy.
class ExtramuralRewrite {
 public:
  ExtramuralRewrite(CountingRule& rule, AnalyticEra era) : rule_(rule), era_(era) {}

  CountingRule rewritten(std::string_view table) {
    Node root = tree_of(rule_);
    if (era_ == AnalyticEra::Before2017) markers_to_coded(root);
    drop(root);
    if (root.dropped)
      throw std::logic_error(fmt::format("{}:{}: the extramural rule keeps no alternative", table, rule_.line));
    CountingRule out;
    // Line, targets and slot settings are carried over unchanged; only the condition differs, so
    // the rule still adds to the same counter.
    out.line = rule_.line;
    out.targets = rule_.targets;
    out.per_slot = rule_.per_slot;
    out.first_slot_only = rule_.first_slot_only;
    out.action = rule_.action;
    emit(root, rule_, out);
    return out;
  }

 private:
  // A single marker that the rule's conjunction asks for beside its dose, or forbids.
  void markers_to_coded(Node& n) {
    // Only a chain of And is followed. Markers below an Or are alternatives and keep their kind,
    // and a Not is looked through only when it stands directly on a predicate.
    if (n.op == Op::And) {
      for (Node& operand : n.operands) markers_to_coded(operand);
      return;
    }
    Node* leaf = n.op == Op::Not ? &n.operands[0] : &n;
    if (leaf->op == Op::Predicate && rule_.predicates[leaf->predicate].kind == Kind::Labs)
      rule_.predicates[leaf->predicate].kind = Kind::Typed;
  }

  // Tells whether a predicate stays. An item is the type letter, the code and then the lab value;
  // anything that isn't a complete typed item of type D is kept, including the short markers that
  // were just changed to Typed.
  bool extramural_item(const RulePredicate& p) const {
    if (p.kind != Kind::Typed || p.text.size() != reg::kItemLength || p.text[0] != 'D') return true;
    const std::string_view lab = std::string_view(p.text).substr(1 + reg::kCodeLength);
    for (const std::string_view d_form : {"D1 ", "D2 ", "D3 ", "DU ", "DDA"})
      if (lab == d_form) return true;
    return era_ == AnalyticEra::From2018 && lab == "BU " && std::string_view(p.text).substr(1, 6) == "90716 ";
  }

  void drop(Node& n) {
    // Operands are settled first, since each operator decides from their dropped flags.
    for (Node& operand : n.operands) drop(operand);
    switch (n.op) {
      case Op::Predicate: n.dropped = !extramural_item(rule_.predicates[n.predicate]); break;
      // An And can't hold once one side holds for no record.
      case Op::And: n.dropped = n.operands[0].dropped || n.operands[1].dropped; break;
      case Op::Not:
        // Under a Not, a dropped item would turn into a condition that holds for every record, so
        // the rule is refused instead.
        if (n.operands[0].dropped) throw std::logic_error(fmt::format("line {}: a vaccine item under \"not\"", rule_.line));
        break;
      case Op::Or:
        if (n.operands[0].dropped || n.operands[1].dropped) {
          // The surviving side takes the place of the Or. When both sides are dropped, the second
          // one moves up with its flag set, so the Or counts as dropped as well. The local is
          // needed because n owns the operand that replaces it.
          Node kept = std::move(n.operands[n.operands[0].dropped ? 1 : 0]);
          n = std::move(kept);
        }
        break;
    }
  }

  CountingRule& rule_;
  AnalyticEra era_;
};

std::string counter_name(size_t n) { return fmt::format("col{:03}", n); }

// The table's totals and the era's cell map against each other and the stated totals.
void check_era(const RuleTable& table, AnalyticEra era) {
  const EraTotals& totals = kTotals[index_of(era)];
  std::set<std::string> counters;
  for (const CountingRule& rule : table.rules) counters.insert(rule.targets.begin(), rule.targets.end());
  const auto fail = [&](const std::string& what) {
    throw std::logic_error(fmt::format("{}: {}", table.name, what));
  };
  if (table.rules.size() != totals.rules) fail(fmt::format("{} rules, not {}", table.rules.size(), totals.rules));
  if (counters.size() != totals.counters) fail(fmt::format("{} counters, not {}", counters.size(), totals.counters));
  const AnalyticCellMap& map = analytic_cell_map(era);
  std::set<std::string_view> cells;
  std::set<std::string> mapped;
  size_t writes = 0;
  const auto write = [&](std::string_view cell) {
    // A cell named twice, be it by two counters or by a counter and a zero, would have its first
    // value overwritten.
    if (!cells.insert(cell).second) fail(fmt::format("the cell {} is written twice", cell));
    ++writes;
  };
  for (const CounterCells& c : map.counters) {
    if (!counters.contains(counter_name(c.counter))) fail(fmt::format("the cell map reads {}, which no rule counts", counter_name(c.counter)));
    if (!mapped.insert(counter_name(c.counter)).second) fail(fmt::format("{} stands twice in the cell map", counter_name(c.counter)));
    for (const std::string_view cell : c.cells)
      if (!cell.empty()) write(cell);
  }
  for (const std::string_view cell : map.zeros) write(cell);
  // Each mapped counter was found among the rules' counters and none stands twice, so equal sizes
  // prove that the two sets are the same.
  if (mapped.size() != counters.size()) fail("a counter of the rules is in no cell");
  // The zeros are part of the writes: before 2017 the 256 writes are 248 counter cells and 8
  // constants.
  if (map.zeros.size() != kZeroCells || writes != totals.writes)
    fail(fmt::format("{} cell writes of which {} constant, not {} and {}", writes, map.zeros.size(), totals.writes, kZeroCells));
}

struct EraPlans {
  std::unique_ptr<RulePlan> regular, extramural;
};

const EraPlans& era_plans(AnalyticEra era) {
  static EraPlans plans[3];
  static std::once_flag once[3];
  const size_t i = index_of(era);
  // Concurrent first callers wait for one build. If a check throws, the flag stays unset and the
  // next call tries again.
  std::call_once(once[i], [&] {
    const RuleTable& regular = regular_analytic_rules(era);
    check_era(regular, era);
    const RuleTable extramural = extramural_rules(regular, era);
    // The same totals apply, because the rewrite turns each rule into exactly one rule with the
    // same targets.
    check_era(extramural, era);
    plans[i].regular = std::make_unique<RulePlan>(regular);
    plans[i].extramural = std::make_unique<RulePlan>(extramural);
  });
  return plans[i];
}

}  // namespace

AnalyticEra analytic_era(int year) {
  if (year < 2017) return AnalyticEra::Before2017;
  return year == 2017 ? AnalyticEra::Y2017 : AnalyticEra::From2018;
}

std::string_view analytic_template(AnalyticEra era) {
  constexpr std::string_view names[] = {"201_Reporte_Inmunizaciones_Analitico", "201_Reporte_Inmunizaciones_Analitico_2017",
                                        "201_Reporte_Inmunizaciones_Analitico_2018"};
  return names[index_of(era)];
}

const RuleTable& regular_analytic_rules(AnalyticEra era) {
  // The first call parses the tables of all three eras, so an error in one of them stops the
  // others from loading too. The order follows AnalyticEra.
  static const RuleTable tables[] = {
      RuleTable::parse(rule_tables::r_inmun_fto_before_2017_name, rule_tables::r_inmun_fto_before_2017),
      RuleTable::parse(rule_tables::r_inmun_fto_2017_name, rule_tables::r_inmun_fto_2017),
      RuleTable::parse(rule_tables::r_inmun_fto_from_2018_name, rule_tables::r_inmun_fto_from_2018),
  };
  return tables[index_of(era)];
}

RuleTable extramural_rules(const RuleTable& regular, AnalyticEra era) {
  RuleTable out;
  out.name = regular.name + " (extramural)";
  out.decimal_labs = regular.decimal_labs;
  // Taken by value on purpose: the rewrite edits the rule's predicates, and the regular table must
  // stay as parsed.
  for (CountingRule rule : regular.rules) out.rules.push_back(ExtramuralRewrite(rule, era).rewritten(regular.name));
  return out;
}

const RulePlan& analytic_plan(AnalyticEra era, bool extramural) {
  const EraPlans& plans = era_plans(era);
  return extramural ? *plans.extramural : *plans.regular;
}

// Skips the three letters "col", so "col012" gives 12.
uint16_t analytic_counter(const RulePlan& plan, uint32_t target) { return static_cast<uint16_t>(std::stoi(plan.target(target).substr(3))); }

}  // namespace vok::talvero
