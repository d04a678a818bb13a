#include "talvero/reports/template/counting_pass.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero {
namespace {

// One block's records that FilterCad takes: their keys end to end and their hits.
struct CountedBlock {
  std::string keys;
  std::vector<size_t> key_ends;
  std::vector<RuleHit> hits;
  std::vector<size_t> hit_ends;
};

// What each scanning thread keeps from block to block.
struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan) : items(table), evaluator(plan) {}
  RecordItems items;
  RuleEvaluator evaluator;
};

}  // namespace

void count_by_rules(Session& session, const RulePlan& plan, const RecordKey& key_of, const CountedRecord& deliver) {
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const size_t threads = xbase::worker_count();
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(records, plan));
  xbase::scan_blocks<CountedBlock>(
      records, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, CountedBlock& out) {
        out.keys.clear();
        out.key_ends.clear();
        out.hits.clear();
        out.hit_ends.clear();
        Worker& w = *workers[worker];
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || !selection.in_period(row)) continue;
          const uint32_t establishment = selection.establishment(row);
          if (!selection.in_scope(row, establishment) || !selection.validado(row, establishment)) continue;
          out.keys += key_of(row);
          out.key_ends.push_back(out.keys.size());
          w.items.load(row);
          w.evaluator.evaluate(w.items, out.hits);
          out.hit_ends.push_back(out.hits.size());
        }
      },
      [&](const CountedBlock& block) {
        size_t key_begin = 0, hit_begin = 0;
        for (size_t r = 0; r < block.key_ends.size(); ++r) {
          deliver(std::string_view(block.keys).substr(key_begin, block.key_ends[r] - key_begin),
                  std::span<const RuleHit>(block.hits.data() + hit_begin, block.hit_ends[r] - hit_begin));
          key_begin = block.key_ends[r];
          hit_begin = block.hit_ends[r];
        }
      });
}

}  // namespace vok::talvero
