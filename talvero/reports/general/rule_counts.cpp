/*
 * Gives each thread of a record pass its own rule evaluation state, and turns the target names of
 * a rule plan into counter indexes that are checked before they are used.
 */
#include "talvero/reports/general/rule_counts.h"

#include <fmt/format.h>

#include <charconv>
#include <stdexcept>

#include "platform/xbase/parallel_parts.h"

namespace vok::talvero {

PassRules::PassRules(const dbf::Table& records, const RulePlan& plan) {
  const size_t threads = xbase::worker_count();
  workers_.reserve(threads);
  for (size_t w = 0; w < threads; ++w) workers_.emplace_back(records, plan);
}

const std::vector<RuleHit>& PassRules::hits(size_t worker, const dbf::Row& row) const {
  Worker& w = workers_[worker];
  w.items.load(row);
  // Empties the list but keeps its capacity, so later records reuse the memory.
  w.hits.clear();
  w.evaluator.evaluate(w.items, w.hits);
  return w.hits;
}

std::vector<uint32_t> numbered_targets(const RulePlan& plan, std::string_view prefix, size_t counters) {
  std::vector<uint32_t> numbers;
  for (uint32_t t = 0; t < plan.target_count(); ++t) {
    const std::string_view name = plan.target(t);
    uint32_t n = 0;
    // The min() keeps substr() from throwing on a name shorter than the prefix. With the prefix
    // "col", "col012" gives 11, while "col12x" is refused because the parse stops before the end.
    const std::string_view digits = name.substr(std::min(prefix.size(), name.size()));
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (!name.starts_with(prefix) || digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        n < 1 || n > counters)
      throw std::logic_error(fmt::format("the rules count {}, which the report has no column for", name));
    numbers.push_back(n - 1);
  }
  return numbers;
}

}  // namespace vok::talvero
