/*
 * Derives the dose extract's rules for each era from the Form B tables and compiles them.
 * dose_plan asks dose_rules for the table, which is adapted on first use. Both results are cached
 * per era for the life of the process.
 */
#include "talvero/reconciliation/dose_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "register/comorbidity.h"

namespace vok::talvero {
namespace {

constexpr std::array<FormBEra, 4> kEras = {FormBEra::Y2017, FormBEra::From2018, FormBEra::Until2013,
                                           FormBEra::Y2014To2016};

// Needs the enumerators to run from 0 and stay below kEras.size(), which sizes the caches.
size_t era_index(FormBEra era) { return static_cast<size_t>(era); }

const RuleTable& formb_table(FormBEra era) {
  switch (era) {
    case FormBEra::Until2013: return formb_rules_2013();
    case FormBEra::Y2014To2016: return formb_rules_2016();
    case FormBEra::Y2017: return formb_rules_2017();
    case FormBEra::From2018: break;
  }
  return formb_residence_rules_2018();
}

// Works on a copy, so the reports' own table keeps its comorbidity test.
RuleTable without_9999(FormBEra era) {
  RuleTable table = formb_table(era);
  table.name += " without comorbidity 9999";
  for (CountingRule& rule : table.rules)
    for (RulePredicate& p : rule.predicates)
      if (p.kind == RulePredicate::Kind::Comorbidity && p.from == static_cast<int64_t>(reg::ComorbidityFlag::Eleven))
        p.from = static_cast<int64_t>(reg::ComorbidityFlag::ElevenWithout9999);
  // Comes last, so the bands are taken from the rules as finally changed.
  pass_over_other_ages(table);
  return table;
}

}  // namespace

void pass_over_other_ages(RuleTable& table) {
  for (CountingRule& rule : table.rules) std::tie(rule.band_from, rule.band_to) = rule_ages(rule);
}

const RuleTable& dose_rules(FormBEra era) {
  static std::once_flag once[kEras.size()];
  static std::unique_ptr<RuleTable> tables[kEras.size()];
  const size_t i = era_index(era);
  // If the build throws, the flag stays unset and the next call tries again.
  std::call_once(once[i], [&] { tables[i] = std::make_unique<RuleTable>(without_9999(era)); });
  return *tables[i];
}

const RulePlan& dose_plan(FormBEra era) {
  static std::once_flag once[kEras.size()];
  static std::unique_ptr<RulePlan> plans[kEras.size()];
  const size_t i = era_index(era);
  std::call_once(once[i], [&] { plans[i] = std::make_unique<RulePlan>(dose_rules(era)); });
  return *plans[i];
}

}  // namespace vok::talvero
