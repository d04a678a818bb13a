#pragma once
// The health-promotion record pass: ladata's records that FilterCad takes, each through the
// era's rule plan, the table's blocks shared out among threads. Counts that every hit adds
// are summed on the threads; the cells counted once get the sights of each record's keys,
// tallied after the pass in stored order so that the first record of a key is the one that
// counts (counting_once.h).

#include <array>
#include <span>

#include "talvero/records/rule_plan.h"
#include "talvero/reports/programmes/health_promotion/counting_once.h"
#include "talvero/state/session.h"

namespace vok::talvero::health_promotion {

// Adds each hit of target t to *cells[t] (once per key for a target counted once) and
// returns the sessions kept under each activity. REQUIRES: AbrirBD has opened ladata with
// its catalogs; cells.size() == plan.target_count(). Throws dbf::TableError when ladata
// can't be read.
std::array<size_t, kActivities> count_records(Session& session, const RulePlan& plan, std::span<double* const> cells);

}  // namespace vok::talvero::health_promotion
