#include "talvero/reports/template/counting_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_selection.h"

namespace vok::talvero {
namespace {

// Short keys compared eight bytes at a time, without a call per record.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Hits of consecutive records of one key: hits [begin, end) of the block's.
struct HitRun {
  uint32_t key;
  uint32_t begin, end;
};

// Rows are read in blocks of kBlockRows, each counted in parts of kPartRows whose counts are
// delivered one part after the other: fewer, larger reads, and the totals added up in the
// same steps whatever the size of a read.
constexpr uint32_t kPartRows = 4096;
constexpr uint32_t kBlockRows = 2 * kPartRows;

// One part's counts: its keys in the order they first come, end to end, and the cells of
// each key.
struct CountedPart {
  std::string keys;
  std::vector<size_t> key_ends;
  std::vector<CountedCell> cells;
  std::vector<size_t> cell_ends;
  std::vector<uint32_t> order;  // the keys by number in the order they are delivered
};

// One block's parts, the first `used` of them.
struct CountedBlock {
  std::vector<CountedPart> parts;
  size_t used = 0;
};

// What each scanning thread keeps from block to block.
struct Worker {
  Worker(const dbf::Table& table, const RulePlan& plan, const RuleContext& context)
      : items(table), evaluator(plan, context) {}
  RecordItems items;
  RuleEvaluator evaluator;
  std::unordered_map<std::string, uint32_t> key_numbers;
  std::string key;  // the record's key, looked up without allocating
  std::string last_key;  // the key of the record before, and its number: records come in runs
  uint32_t last_number = 0;
  std::vector<RuleHit> hits;        // the block's, in record order
  std::vector<HitRun> runs;         // which key each stretch of them belongs to
  std::vector<size_t> key_starts;   // gather(): where each key's runs begin
  std::vector<HitRun> by_key;       // gather(): the runs key by key, each key's in record order
  std::vector<uint32_t> cell_of;    // gather(): per target, its cell's index + 1 in the key's cells
  std::vector<char> ordered;        // per key number: already in the block's order
  xbase::RelationLookup::LastFound establishment;  // the last record's
};

// Puts the block's hits together by key (in the order keys first come) and, within a key,
// by target in the order the targets are first hit, each target's hits in record order.
void gather(Worker& w, size_t targets, CountedPart& out) {
  const size_t keys = out.key_ends.size();
  w.key_starts.assign(keys + 1, 0);
  for (const HitRun& r : w.runs) ++w.key_starts[r.key + 1];
  for (size_t k = 0; k < keys; ++k) w.key_starts[k + 1] += w.key_starts[k];
  w.by_key.resize(w.runs.size());
  for (const HitRun& r : w.runs) w.by_key[w.key_starts[r.key]++] = r;  // key_starts[k] becomes key k's end
  w.cell_of.assign(targets, 0);
  size_t begin = 0;
  for (size_t k = 0; k < keys; ++k) {
    const size_t first_cell = out.cells.size();
    for (size_t r = begin; r < w.key_starts[k]; ++r) {
      for (uint32_t h = w.by_key[r].begin; h < w.by_key[r].end; ++h) {
        const RuleHit& hit = w.hits[h];
        uint32_t& cell_index = w.cell_of[hit.target];
        if (cell_index <= first_cell) {  // not yet among this key's cells
          out.cells.push_back({hit.target, false, 0});
          cell_index = static_cast<uint32_t>(out.cells.size());
        }
        CountedCell& cell = out.cells[cell_index - 1];
        if (hit.set_zero) {
          cell.reset = true;
          cell.delta = 0;
        } else {
          cell.delta += hit.value;
        }
      }
    }
    begin = w.key_starts[k];
    out.cell_ends.push_back(out.cells.size());
  }
}

}  // namespace

size_t counting_workers() { return xbase::worker_count(); }

void count_by_rules(Session& session, const RulePlan& plan, const RecordKey& key_of, const CountedKey& deliver,
                    const CountingOptions& options) {
  const dbf::Table& records = session.areas.area(kLadataArea).table();
  const RecordSelection selection(session, SectorTerms::ChosenOrAll);
  const size_t threads = counting_workers();
  std::vector<char> orders(plan.target_count(), 0);
  for (const uint32_t t : options.order_targets) orders.at(t) = 1;
  const bool by_first_hit = !options.order_targets.empty();
  const Settings& s = session.state.settings;
  const RuleContext context = period_context(s._vmfechaini, s._vmfechafin);
  // Each establishment's type, for the rules that read it.
  std::vector<char> testb(selection.establishment_count(), ' ');
  if (const std::optional<dbf::Field> field = session.areas.area("establec").table().find_field("cod_testb"))
    for (uint32_t n = 0; n < testb.size(); ++n) testb[n] = selection.establishment_row(n).raw(*field)[0];
  std::vector<std::unique_ptr<Worker>> workers;
  for (size_t t = 0; t < threads; ++t) workers.push_back(std::make_unique<Worker>(records, plan, context));
  // Counts rows [begin, end) of `block` into `out` on the scanning thread `worker`.
  const auto count_part = [&](size_t worker, const xbase::RowBlock& block, uint32_t begin, uint32_t end,
                              CountedPart& out) {
    Worker& w = *workers[worker];
    out.keys.clear();
    out.key_ends.clear();
    out.cells.clear();
    out.cell_ends.clear();
    out.order.clear();
    w.key_numbers.clear();
    w.hits.clear();
    w.runs.clear();
    w.last_key.clear();
    w.ordered.clear();
    for (uint32_t i = begin; i < end; ++i) {
      const dbf::Row row = block.row(i);
      if (row.deleted() || !selection.in_period(row)) continue;
      const uint32_t establishment = selection.establishment(row, w.establishment);
      // The report's own term (an age range, say) before validado(), which costs more.
      if (!selection.in_scope(row, establishment) || (options.also && !options.also(row)) ||
          !selection.validado(row, establishment))
        continue;
      const std::string_view key = key_of(row);
      if (out.key_ends.empty() || !same_key(key, w.last_key)) {
        w.key.assign(key);
        auto it = w.key_numbers.find(w.key);
        if (it == w.key_numbers.end()) {
          it = w.key_numbers.emplace(w.key, static_cast<uint32_t>(out.key_ends.size())).first;
          out.keys += w.key;
          out.key_ends.push_back(out.keys.size());
          w.ordered.push_back(0);
          if (!by_first_hit) out.order.push_back(it->second);
        }
        w.last_key.assign(key);
        w.last_number = it->second;
      }
      w.items.load(row);
      w.items.set_cod_testb(testb[establishment]);
      if (options.visit) options.visit(worker, w.items);
      const auto first_hit = static_cast<uint32_t>(w.hits.size());
      w.evaluator.evaluate(w.items, w.hits);
      const auto end_hit = static_cast<uint32_t>(w.hits.size());
      if (end_hit == first_hit) continue;
      if (by_first_hit && !w.ordered[w.last_number]) {
        for (uint32_t h = first_hit; h < end_hit; ++h) {
          if (orders[w.hits[h].target] && w.hits[h].value != 0) {
            w.ordered[w.last_number] = 1;
            out.order.push_back(w.last_number);
            break;
          }
        }
      }
      if (!w.runs.empty() && w.runs.back().key == w.last_number && w.runs.back().end == first_hit)
        w.runs.back().end = end_hit;
      else
        w.runs.push_back({w.last_number, first_hit, end_hit});
    }
    if (by_first_hit)
      for (uint32_t k = 0; k < w.ordered.size(); ++k)
        if (!w.ordered[k]) out.order.push_back(k);
    gather(w, plan.target_count(), out);
  };
  xbase::scan_blocks<CountedBlock>(
      records, {.threads = threads, .block_rows = kBlockRows},
      [&](size_t worker, const xbase::RowBlock& block, CountedBlock& counted) {
        counted.used = 0;
        for (uint32_t begin = 0; begin < block.count(); begin += kPartRows) {
          if (counted.parts.size() == counted.used) counted.parts.emplace_back();
          count_part(worker, block, begin, std::min(block.count(), begin + kPartRows), counted.parts[counted.used++]);
        }
      },
      [&](const CountedBlock& counted) {
        for (size_t p = 0; p < counted.used; ++p) {
          const CountedPart& part = counted.parts[p];
          for (const uint32_t k : part.order) {
            const size_t key_begin = k == 0 ? 0 : part.key_ends[k - 1];
            const size_t cell_begin = k == 0 ? 0 : part.cell_ends[k - 1];
            deliver(std::string_view(part.keys).substr(key_begin, part.key_ends[k] - key_begin),
                    std::span<const CountedCell>(part.cells.data() + cell_begin, part.cell_ends[k] - cell_begin));
          }
        }
      });
}

void count_into_cells(Session& session, const RulePlan& plan, const std::vector<double*>& cell_of) {
  count_by_rules(
      session, plan, [](const dbf::Row&) { return std::string_view(); },
      [&](std::string_view, std::span<const CountedCell> cells) {
        for (const CountedCell& c : cells) c.apply(*cell_of[c.target]);
      });
}

}  // namespace vok::talvero
