#include "talvero/reports/programmes/health_promotion/record_pass.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero::health_promotion {
namespace {

// Rows a thread reads at a time into a buffer of its own.
constexpr uint32_t kBlockRows = 4096;

struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context), keys(table), totals(plan.target_count(), 0) {}
  RecordItems items;
  RuleEvaluator evaluator;
  KeyFields keys;
  RecordKeys record;
  xbase::RelationLookup::LastFound establishment;  // the records come in runs of one establishment
  std::vector<RuleHit> hits;
  std::vector<double> totals;  // per target, the hits that count every time
  OnceBlock block;             // their sights
  OnceKeySet seen;             // room to find their first
};

// The sights of `record`'s hit of target `target`, counted once as `how` says: for a person
// the session (kept whatever the person) and the person when the record's person type is
// the target's; for an establishment its key.
void add_sights(uint32_t target, const RulePlan::OnceCount& how, const RecordKeys& record, OnceBlock& block) {
  using Kind = RulePlan::OnceCount::Kind;
  if (how.kind == Kind::Establishment) {
    block.add('E', record.id_cod_estab, how.activity, how.index, target);
    return;
  }
  block.add('S', record.identificador, how.activity, 0, target);
  if (how.kind == Kind::Person && record.tipo_doc == 1) block.add('D', record.id_dni, how.activity, 0, target);
  if (how.kind == Kind::PersonWithoutDocument && record.tipo_doc == 2)
    block.add('U', record.id_sin_documento, how.activity, 0, target);
}

}  // namespace

std::array<size_t, kActivities> count_records(Session& session, const RulePlan& plan, std::span<double* const> cells) {
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const uint32_t rows = records.record_count();
  const size_t block_count = (size_t{rows} + kBlockRows - 1) / kBlockRows;
  const size_t threads = std::clamp<size_t>(xbase::worker_count(), 1, std::max<size_t>(block_count, 1));
  const Settings& s = session.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  std::vector<char> counted_once(plan.target_count(), 0);
  for (uint32_t t = 0; t < plan.target_count(); ++t) counted_once[t] = plan.once(t) != nullptr;
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(records, plan, context));
  std::vector<OnceBlock> blocks(block_count);
  // The threads take the blocks in turn, in no order: what a block counts every time is a
  // sum, and what it counts once waits in its own OnceBlock for the tally.
  xbase::scan_blocks_in_any_order(records, {.threads = threads, .block_rows = kBlockRows},
                                  [&](size_t part, const xbase::RowBlock& block, size_t b) {
    Worker& w = *workers[part];
    OnceBlock& out = w.block;
    out.reset(threads);
    for (uint32_t i = 0; i < block.count(); ++i) {
      const dbf::Row row = block.row(i);
      if (row.deleted() || !selection.in_period(row)) continue;
      const uint32_t establishment = selection.establishment(row, w.establishment);
      if (!selection.in_scope(row, establishment) || !selection.validado(row, establishment)) continue;
      w.items.load(row);
      w.hits.clear();
      w.evaluator.evaluate(w.items, w.hits);
      bool keyed = false;
      for (const RuleHit& hit : w.hits) {
        const RulePlan::OnceCount* how = counted_once[hit.target] ? plan.once(hit.target) : nullptr;
        if (how == nullptr) {
          w.totals[hit.target] = hit.set_zero ? 0 : w.totals[hit.target] + hit.value;
          continue;
        }
        if (!keyed) w.keys.read(row, w.record);
        keyed = true;
        add_sights(hit.target, *how, w.record, out);
      }
    }
    blocks[b] = out.first_sights(w.seen);
  });
  const OnceCounts counts = tally(blocks, threads, plan.target_count());
  for (uint32_t t = 0; t < plan.target_count(); ++t) *cells[t] += counts.targets[t];
  for (const std::unique_ptr<Worker>& w : workers)
    for (uint32_t t = 0; t < plan.target_count(); ++t) *cells[t] += w->totals[t];
  return counts.sessions;
}

}  // namespace vok::talvero::health_promotion
