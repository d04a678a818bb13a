#pragma once
// The counting pass of a template report: ladata's records that FilterCad takes, in stored
// order, each through the report's rule plan. The records are counted in blocks on several
// threads (xbase::scan_blocks); each block's counts are gathered by the report's key of the
// record (the row it counts in) and handed back on the calling thread in record order, so
// that rows come in the order their first record comes and a counter set to 0 is set at
// its place in the order.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The report's key of a record: the bytes of the row it counts in (a staff code, an
// establishment), read from the record on a scanning thread; a view into the row.
using RecordKey = std::function<std::string_view(const dbf::Row& record)>;

// What the records of one key in one block did to one target: with `reset`, a rule set the
// target to 0 and the total becomes `delta`; otherwise `delta` is added to it.
struct CountedCell {
  uint32_t target;
  bool reset;
  double delta;

  void apply(double& total) const { total = reset ? delta : total + delta; }
};
// Receives, block by block in record order, each key that the block's records that FilterCad
// takes have, in the order the key first comes, with what those records did to each target
// (none when they met no rule).
using CountedKey = std::function<void(std::string_view key, std::span<const CountedCell> cells)>;

// What a report may add to the pass.
struct CountingOptions {
  // A term of the report's own joined to FilterCad's: a record it refuses is not counted.
  // Called on the scanning threads.
  std::function<bool(const dbf::Row& record)> also;
  // Called for each counted record on the scanning thread `worker` (0 to
  // counting_workers() - 1), for counts that are no rules' (added up per worker).
  std::function<void(size_t worker, const RecordItems& record)> visit;
  // When not empty: a key takes its place in the order at its first record that adds to one
  // of these targets (the keys that never do follow, in the order they first come).
  std::vector<uint32_t> order_targets;
};

// How many scanning threads the pass uses.
size_t counting_workers();

// REQUIRES: AbrirBD has opened ladata with its catalogs; nothing writes to ladata.
// Throws dbf::TableError when ladata can't be read.
void count_by_rules(Session& session, const RulePlan& plan, const RecordKey& key_of, const CountedKey& deliver,
                    const CountingOptions& options = {});

// Counts ladata's records that FilterCad takes through `plan` into fixed cells: what each
// target does lands in *cell_of[target]. For a report whose counters are arrays of its own.
// REQUIRES: as count_by_rules; cell_of holds a cell for every target of the plan.
void count_into_cells(Session& session, const RulePlan& plan, const std::vector<double*>& cell_of);

}  // namespace vok::talvero
