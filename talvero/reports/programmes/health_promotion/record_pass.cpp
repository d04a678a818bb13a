#include "talvero/reports/programmes/health_promotion/record_pass.h"

#include <memory>
#include <vector>

#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero::health_promotion {
namespace {

// A record that met a rule counted once: its keys and the targets it met so.
struct OnceRecord {
  RecordKeys keys;
  std::vector<uint32_t> targets;
};

struct OnceBlock {
  std::vector<OnceRecord> records;  // in record order; the first `used` are this block's
  size_t used = 0;
};

struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context), keys(table), totals(plan.target_count(), 0) {}
  RecordItems items;
  RuleEvaluator evaluator;
  KeyFields keys;
  std::vector<RuleHit> hits;
  std::vector<double> totals;  // per target, the hits that count every time
};

// Counts a once-target's hit of `record` on first sight of its key.
void count_once(const RulePlan::OnceCount& how, const RecordKeys& record, CountingOnce& once, double& cell) {
  using Kind = RulePlan::OnceCount::Kind;
  if (how.kind == Kind::Establishment) {
    if (once.first_establishment(record.id_cod_estab, how.activity, how.index)) cell += 1;
    return;
  }
  once.session(record.identificador, how.activity);
  if (how.kind == Kind::Person && record.tipo_doc == 1 && once.first_person(record.id_dni, how.activity, true)) cell += 1;
  if (how.kind == Kind::PersonWithoutDocument && record.tipo_doc == 2 &&
      once.first_person(record.id_sin_documento, how.activity, false))
    cell += 1;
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
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t establishment = selection.establishment(row);
          if (!selection.in_scope(row, establishment) || !selection.validado(row, establishment)) continue;
          w.items.load(row);
          w.hits.clear();
          w.evaluator.evaluate(w.items, w.hits);
          OnceRecord* kept = nullptr;
          for (const RuleHit& hit : w.hits) {
            if (!counted_once[hit.target]) {
              w.totals[hit.target] = hit.set_zero ? 0 : w.totals[hit.target] + hit.value;
              continue;
            }
            if (kept == nullptr) {
              if (out.used == out.records.size()) out.records.emplace_back();
              kept = &out.records[out.used++];
              w.keys.read(row, kept->keys);
              kept->targets.clear();
            }
            kept->targets.push_back(hit.target);
          }
        }
      },
      [&](const OnceBlock& block) {
        for (size_t r = 0; r < block.used; ++r)
          for (const uint32_t target : block.records[r].targets)
            count_once(*plan.once(target), block.records[r].keys, once, *cells[target]);
      });
  for (const std::unique_ptr<Worker>& w : workers)
    for (uint32_t t = 0; t < plan.target_count(); ++t) *cells[t] += w->totals[t];
}

}  // namespace vok::talvero::health_promotion
