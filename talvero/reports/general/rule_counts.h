#pragma once
// A general report's counting rules over the records of its passes: each thread of the
// record pass keeps its own reading of the record (RecordItems) and its own evaluator, so
// that the rules run on every thread at once and nothing is allocated per record.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/records/record_items.h"
#include "talvero/records/rule_plan.h"

namespace vok::talvero {

class PassRules {
 public:
  // One reading per thread of the record pass (xbase::worker_count()).
  // REQUIRES: `records` is a year care table; it and `plan` outlive the object.
  PassRules(const dbf::Table& records, const RulePlan& plan);

  // The hits of the record `row` for the thread `worker`, in rule order; they last until
  // the thread's next call. Only that thread may call with its number.
  const std::vector<RuleHit>& hits(size_t worker, const dbf::Row& row) const;

 private:
  struct alignas(128) Worker {
    Worker(const dbf::Table& records, const RulePlan& plan) : items(records), evaluator(plan) {}
    RecordItems items;
    RuleEvaluator evaluator;
    std::vector<RuleHit> hits;
  };
  mutable std::vector<Worker> workers_;  // by worker; each used by its own thread only
};

// The counter number of each target of `plan` whose names are "<prefix>NN" (NN from 1 up
// to `counters`): NN - 1. Throws std::logic_error naming a target of another name, so that
// a table that counts what its report has no column for does not load.
std::vector<uint32_t> numbered_targets(const RulePlan& plan, std::string_view prefix, size_t counters);

}  // namespace vok::talvero
