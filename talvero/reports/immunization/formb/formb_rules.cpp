/*
 * Loads the Form B rule tables, checks them and hands out compiled plans by era. Each accessor
 * keeps its table in a function-local static, and derived tables pull in the one they build on:
 * Form B's 2014-2016 table copies the register's, while the 2017 table and the residence table
 * start from the 2018 one. plan_of() compiles a table when its index is first asked for. A failed
 * check throws std::logic_error out of that first call and leaves nothing marked as built, so the
 * next call tries again.
 */
#include "talvero/reports/immunization/formb/formb_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "rule_tables/r_inmun_fto_b1_b2_2013.h"
#include "rule_tables/r_inmun_fto_b1_b2_2016.h"
#include "rule_tables/r_inmun_fto_b1_b2_2017.h"
#include "rule_tables/r_inmun_fto_b1_b2_2018.h"
#include "rule_tables/r_inmun_fto_b1_b2_reshab_2018.h"

namespace vok::talvero {
namespace {

// Runs of 2017 columns and the 2018 columns they count as: {first 2017, last 2017, first 2018}.
struct MappedRun {
  uint32_t first, last, from;
};
// The gaps are columns without a counterpart: 2018's co029, for example, maps to nothing, and
// 2017's co109, co112, co164 to co169, co183 and co197 need rules from the 2017 table itself.
constexpr std::array<MappedRun, 11> kColumnMap = {{
    {1, 28, 1},     {29, 53, 30},   {54, 72, 56},   {73, 91, 76},   {92, 108, 96},  {110, 111, 114},
    {113, 163, 117}, {170, 182, 174}, {184, 196, 188}, {198, 228, 202}, {229, 235, 238},
}};
// The sum of the run lengths above (28 + 25 + 19 + 19 + 17 + 2 + 51 + 13 + 13 + 31 + 7); change
// both together.
constexpr uint32_t kMappedColumns = 225;

uint32_t column_number(const std::string& target) { return static_cast<uint32_t>(std::stoul(target.substr(2))); }

// Rules and their distinct columns among [first, last].
struct Totals {
  size_t rules = 0;
  std::set<uint32_t> columns;
};
// A rule with several targets in the range counts once in `rules`, while each distinct column it
// reaches enters `columns`.
Totals totals(const RuleTable& table, uint32_t first, uint32_t last) {
  Totals t;
  for (const CountingRule& rule : table.rules) {
    bool in = false;
    for (const std::string& target : rule.targets) {
      const uint32_t c = column_number(target);
      if (first <= c && c <= last) {
        t.columns.insert(c);
        in = true;
      }
    }
    t.rules += in;
  }
  return t;
}

void expect(bool holds, const RuleTable& table, const std::string& what) {
  if (!holds) throw std::logic_error(fmt::format("{}: {}", table.name, what));
}

// Checked in two halves, so that a rule moved from one to the other fails even though the overall
// 351 stays the same.
void check_2018(const RuleTable& table) {
  const Totals young = totals(table, 1, 116), older = totals(table, 117, 244);
  expect(young.rules == 171 && young.columns.size() == 115 && !young.columns.contains(116), table,
         fmt::format("{} rules in {} columns of co001-co116, not 171 in 115", young.rules, young.columns.size()));
  expect(older.rules == 180 && older.columns.size() == 128, table,
         fmt::format("{} rules in {} columns of co117-co244, not 180 in 128", older.rules, older.columns.size()));
}

// The columns of [1, last] that count, and those that must not.
void check_early(const RuleTable& table, uint32_t last, size_t rules, size_t columns, const std::set<uint32_t>& idle) {
  const Totals all = totals(table, 1, last);
  // A rule with no target up to `last` is missing from `all.rules`, which makes the two sizes
  // differ.
  expect(all.rules == table.rules.size(), table, fmt::format("a rule outside co001-{}", formb_counter_name(last)));
  expect(all.rules == rules && all.columns.size() == columns, table,
         fmt::format("{} rules in {} columns, not {} in {}", all.rules, all.columns.size(), rules, columns));
  for (const uint32_t c : idle) expect(!all.columns.contains(c), table, fmt::format("{} has a rule", formb_counter_name(c)));
}

RuleTable parsed_2013() {
  RuleTable t = RuleTable::parse(rule_tables::r_inmun_fto_b1_b2_2013_name, rule_tables::r_inmun_fto_b1_b2_2013);
  check_early(t, 135, 191, 118, {9, 44, 59, 60, 62, 63, 67, 84, 85, 87, 88, 92, 109, 110, 112, 113, 117});
  return t;
}

// A line of the 2014-2016 table that holds only for periods ending 2013 or earlier.
bool before_2014(const CountingRule& rule) {
  // The bound is year and month in one number: 201312 is below 201401 and matches, 201612 doesn't.
  return std::ranges::any_of(rule.predicates, [](const RulePredicate& p) {
    return p.kind == RulePredicate::Kind::PeriodEnd && p.compare == RulePredicate::Compare::LessEqual && p.number < 201401;
  });
}

// The whole 2014-2016 table, as the nominal register applies it to every period up to 2016:
// 88 columns with a rule per code, five with an arm either side of 2014, co028 with four
// rules, the other 97 with one.
RuleTable parsed_register_2016() {
  RuleTable t = RuleTable::parse(rule_tables::r_inmun_fto_b1_b2_2016_name, rule_tables::r_inmun_fto_b1_b2_2016);
  std::map<uint32_t, std::pair<size_t, size_t>> per_column;  // rules, of them before 2014
  for (const CountingRule& rule : t.rules) {
    auto& [rules, early] = per_column[column_number(rule.targets.at(0))];
    ++rules;
    early += before_2014(rule);
  }
  size_t pairs = 0, arms = 0, singles = 0;
  for (const auto& [column, n] : per_column) {
    if (column == 28) expect(n.first == 4 && n.second == 2, t, "co028 has not two rules either side of 2014");
    else if (n.first == 2) (n.second == 1 ? arms : pairs) += 1;
    else singles += n.first == 1 && n.second == 0;
  }
  // The figures agree with each other: 88 * 2 + 5 * 2 + 4 + 97 = 287 rules, and 88 + 5 + 1 + 97 =
  // 191 columns. A column with three rules enters none of the three counts.
  expect(t.rules.size() == 287 && per_column.size() == 191 && per_column.rbegin()->first == 191 && pairs == 88 &&
             arms == 5 && singles == 97,
         t, fmt::format("{} rules; {} columns with a rule per code, {} with arms by year, {} with one rule", t.rules.size(),
                        pairs, arms, singles));
  return t;
}

// Form B's 2014-2016 table: the register's less the lines that never count for a period of
// those years, the arms before 2014 and co106 set to 0 (it has no other rule).
RuleTable parsed_2016() {
  // A copy, so the erasures leave the register's table whole. Its 287 rules lose five arms, two of
  // co028's four rules and the one that zeroes co106, which leaves 279.
  RuleTable t = formb_register_rules_2016();
  t.name += " for Form B";
  std::erase_if(t.rules, [](const CountingRule& rule) {
    return before_2014(rule) || rule.action.kind == RuleAction::Kind::SetZero;
  });
  check_early(t, 191, 279, 190, {106});
  return t;
}

RuleTable parsed_2018() {
  RuleTable t = RuleTable::parse(rule_tables::r_inmun_fto_b1_b2_2018_name, rule_tables::r_inmun_fto_b1_b2_2018);
  check_2018(t);
  return t;
}

RuleTable derived_2017() {
  const RuleTable own = RuleTable::parse(rule_tables::r_inmun_fto_b1_b2_2017_name, rule_tables::r_inmun_fto_b1_b2_2017);
  RuleTable out;
  out.name = own.name + " with the mapped 2018 columns";
  std::set<uint32_t> mapped;
  // Taken by value because the target is renamed below; the shared 2018 table must keep its own
  // names.
  for (CountingRule rule : formb_rules_2018().rules) {
    const std::optional<uint32_t> to = formb_2017_column(column_number(rule.targets.at(0)));
    if (!to) continue;
    rule.targets = {formb_counter_name(*to)};
    mapped.insert(*to);
    out.rules.push_back(std::move(rule));
  }
  // A 2017 rule on a mapped column would count on top of the moved 2018 rules, so the two sets of
  // columns must not meet.
  for (const CountingRule& rule : own.rules)
    for (const std::string& target : rule.targets)
      expect(!mapped.contains(column_number(target)), own, fmt::format("{} is also a mapped column", target));
  out.rules.insert(out.rules.end(), own.rules.begin(), own.rules.end());
  // `mapped` holds only columns that a 2018 rule reached, so a mapped column left without rules
  // also makes this fall short.
  expect(mapped.size() == kMappedColumns, out, fmt::format("the map covers {} columns, not {}", mapped.size(), kMappedColumns));
  const Totals all = totals(out, 1, 244);
  // 235 distinct numbers from 1 up, the highest being 235, leave no gap. The size test comes
  // first, so rbegin() is never read on an empty set.
  expect(all.columns.size() == 235 && *all.columns.rbegin() == 235, out, "a column of co001-co235 has no rule");
  return out;
}

RuleTable derived_residence_2018() {
  const RuleTable own =
      RuleTable::parse(rule_tables::r_inmun_fto_b1_b2_reshab_2018_name, rule_tables::r_inmun_fto_b1_b2_reshab_2018);
  const auto replaced = [](const CountingRule& rule) {
    const uint32_t c = column_number(rule.targets.at(0));
    return 168 <= c && c <= 173;
  };
  // A rule for another column would join the 2018 rules kept for it instead of replacing them.
  for (const CountingRule& rule : own.rules) expect(replaced(rule), own, "a rule outside co168-co173");
  RuleTable out;
  out.name = own.name + " in the 2018 table";
  for (const CountingRule& rule : formb_rules_2018().rules)
    if (!replaced(rule)) out.rules.push_back(rule);
  out.rules.insert(out.rules.end(), own.rules.begin(), own.rules.end());
  return out;
}

}  // namespace

FormBEra formb_era(int year) {
  if (year <= 2013) return FormBEra::Until2013;
  if (year <= 2016) return FormBEra::Y2014To2016;
  return year == 2017 ? FormBEra::Y2017 : FormBEra::From2018;
}

uint32_t formb_columns(FormBEra era) {
  switch (era) {
    case FormBEra::Until2013: return 135;
    case FormBEra::Y2014To2016: return 191;
    case FormBEra::Y2017: return 235;
    case FormBEra::From2018: break;
  }
  return 244;
}

// Padded to three digits, in the form column_number() reads back: 7 gives co007.
std::string formb_counter_name(uint32_t column) { return fmt::format("co{:03}", column); }

std::optional<uint32_t> formb_2017_column(uint32_t column_2018) {
  // The runs don't overlap, so at most one matches. Column 60 of 2018 lies in the run 56 to 74 and
  // gives 54 + (60 - 56) = 58; column 55 falls between two runs and gives none.
  for (const MappedRun& run : kColumnMap)
    if (run.from <= column_2018 && column_2018 <= run.from + (run.last - run.first)) return run.first + (column_2018 - run.from);
  return std::nullopt;
}

// No initialiser here may lead back to its own accessor, as re-entering a static's initialisation
// is undefined behaviour.
const RuleTable& formb_rules_2013() {
  static const RuleTable table = parsed_2013();
  return table;
}
const RuleTable& formb_rules_2016() {
  static const RuleTable table = parsed_2016();
  return table;
}
const RuleTable& formb_register_rules_2016() {
  static const RuleTable table = parsed_register_2016();
  return table;
}
const RuleTable& formb_rules_2018() {
  static const RuleTable table = parsed_2018();
  return table;
}
const RuleTable& formb_rules_2017() {
  static const RuleTable table = derived_2017();
  return table;
}
const RuleTable& formb_residence_rules_2018() {
  static const RuleTable table = derived_residence_2018();
  return table;
}

namespace {
// `i` must be 0 to 5. Each plan has its own flag, so asking for one compiles no other, and threads
// that ask for the same one wait for a single build.
const RulePlan& plan_of(size_t i) {
  static std::once_flag once[6];
  static std::unique_ptr<RulePlan> plans[6];
  std::call_once(once[i], [&] {
    const RuleTable& table = i == 0   ? formb_rules_2017()
                             : i == 1 ? formb_rules_2018()
                             : i == 2 ? formb_residence_rules_2018()
                             : i == 3 ? formb_rules_2013()
                             : i == 4 ? formb_rules_2016()
                                      : formb_register_rules_2016();
    plans[i] = std::make_unique<RulePlan>(table);
  });
  return *plans[i];
}
}  // namespace

const RulePlan& formb_plan(FormBEra era, bool residence) {
  // The residence edition has a table of its own from 2018 only.
  return plan_of(era == FormBEra::Until2013     ? 3
                 : era == FormBEra::Y2014To2016 ? 4
                 : era == FormBEra::Y2017       ? 0
                 : residence                    ? 2
                                                : 1);
}

// Only Y2014To2016 leads to the register's table; the other eras go through formb_plan(), with the
// residence edition from 2018.
const RulePlan& formb_dated_plan(FormBEra era) {
  return era == FormBEra::Y2014To2016 ? plan_of(5) : formb_plan(era, era == FormBEra::From2018);
}

// Names count from 1 and the result from 0: a target named co117 gives 116.
uint32_t formb_column(const RulePlan& plan, uint32_t target) { return column_number(plan.target(target)) - 1; }

}  // namespace vok::talvero
