#pragma once
// The counting pass of a template report: ladata's records that FilterCad takes, in stored
// order, each through the report's rule plan. The records are counted in blocks on several
// threads (xbase::scan_blocks) and handed back on the calling thread in record order, with
// the report's key of each record (the row it counts in), so that rows come in the order
// their first record comes and a counter set to 0 is set at its place in the order.

#include <functional>
#include <span>
#include <string_view>

#include "talvero/records/rule_plan.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The report's key of a record: the bytes of the row it counts in (a staff code, an
// establishment), read from the record on a scanning thread; a view into the row.
using RecordKey = std::function<std::string_view(const dbf::Row& record)>;
// Receives each record that FilterCad takes, in record order, with its key and its hits
// (none when it met no rule).
using CountedRecord = std::function<void(std::string_view key, std::span<const RuleHit> hits)>;

// REQUIRES: AbrirBD has opened ladata with its catalogs; nothing writes to ladata.
// Throws dbf::TableError when ladata can't be read.
void count_by_rules(Session& session, const RulePlan& plan, const RecordKey& key_of, const CountedRecord& deliver);

}  // namespace vok::talvero
