#include "talvero/reports/programmes/health_promotion/record_pass.h"

#include <memory>
#include <vector>

#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero::health_promotion {
namespace {

// A hit of a target counted once, with the keys it is counted by: for a person the session
// (kept whatever the person) and the person when the record's person type is the target's;
// for an establishment its key. A key met before in the block is left out: its first
// sight lies earlier.
struct OnceHit {
  uint32_t target;
  bool session = false, counted = false;
  OnceKey session_key, key;
};

struct OnceBlock {
  std::vector<OnceHit> hits;  // in record order; the first `used` are this block's
  size_t used = 0;
};

struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context), keys(table), totals(plan.target_count(), 0) {}
  RecordItems items;
  RuleEvaluator evaluator;
  KeyFields keys;
  RecordKeys record;
  std::vector<RuleHit> hits;
  std::vector<double> totals;  // per target, the hits that count every time
  OnceKeySet seen;             // the keys of the block so far
};

// The keys of `record`'s hit of target `target`, counted once as `how` says.
void make_hit(uint32_t target, const RulePlan::OnceCount& how, const RecordKeys& record, Worker& w, OnceHit& hit) {
  using Kind = RulePlan::OnceCount::Kind;
  hit.target = target;
  hit.session = how.kind != Kind::Establishment;
  if (hit.session) {
    hit.session_key.assign('S', record.identificador, how.activity);
    hit.session = w.seen.insert(hit.session_key).second;
  }
  hit.counted = how.kind == Kind::Establishment || (how.kind == Kind::Person && record.tipo_doc == 1) ||
                (how.kind == Kind::PersonWithoutDocument && record.tipo_doc == 2);
  if (!hit.counted) return;
  if (how.kind == Kind::Establishment) hit.key.assign('E', record.id_cod_estab, how.activity, how.index);
  else if (how.kind == Kind::Person) hit.key.assign('D', record.id_dni, how.activity);
  else hit.key.assign('U', record.id_sin_documento, how.activity);
  hit.counted = w.seen.insert(hit.key).second;
}

// Counts the hit on first sight of its key.
void count_once(const RulePlan::OnceCount& how, OnceHit& hit, CountingOnce& once, double& cell) {
  if (hit.session) once.session(std::move(hit.session_key), how.activity);
  if (hit.counted && once.first(std::move(hit.key))) cell += 1;
}

}  // namespace

void count_records(Session& session, const RulePlan& plan, std::span<double* const> cells, CountingOnce& once) {
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const size_t threads = xbase::worker_count();
  const Settings& s = session.state.settings;
  const RuleContext context{s._vmfechaini.year() * 100 + s._vmfechaini.month(),
                            s._vmfechafin.year() * 100 + s._vmfechafin.month()};
  std::vector<char> counted_once(plan.target_count(), 0);
  for (uint32_t t = 0; t < plan.target_count(); ++t) counted_once[t] = plan.once(t) != nullptr;
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(records, plan, context));
  xbase::scan_blocks<OnceBlock>(
      records, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, OnceBlock& out) {
        Worker& w = *workers[worker];
        out.used = 0;
        w.seen.clear();
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t establishment = selection.establishment(row);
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
            if (out.used == out.hits.size()) out.hits.emplace_back();
            make_hit(hit.target, *how, w.record, w, out.hits[out.used++]);
          }
        }
      },
      [&](OnceBlock& block) {
        for (size_t h = 0; h < block.used; ++h)
          count_once(*plan.once(block.hits[h].target), block.hits[h], once, *cells[block.hits[h].target]);
      });
  for (const std::unique_ptr<Worker>& w : workers)
    for (uint32_t t = 0; t < plan.target_count(); ++t) *cells[t] += w->totals[t];
}

}  // namespace vok::talvero::health_promotion
