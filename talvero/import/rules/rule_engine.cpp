#include "talvero/import/rules/rule_engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files/resolve.h"
#include "register/tables.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/rule_pass.h"
#include "talvero/import/rules/rule_set.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 100;
// Care records whose cells are held in memory at once, before they are appended.
constexpr size_t kBlockRows = 1 << 17;

// The live rows among `among` of the care table dated in the imported month, in stored
// order.
std::vector<uint32_t> month_rows(const dbf::Table& care, const ImportMonth& month, const ImportedRows& among) {
  const DatedInMonth in_month(care, month.year, month.month);
  const uint32_t end = among.first + among.count;
  std::vector<uint32_t> rows;
  rows.reserve(end > among.first ? end - among.first : 0);
  for (uint32_t i = among.first; i < end; ++i) {
    const dbf::Row row = care.row(i);
    if (!row.deleted() && in_month(row)) rows.push_back(i);
  }
  return rows;
}

RuleSet load_rules(Session& session) {
  session.ui.status("Procesando los archivos de origen");
  return load_import_rules(session.state);
}

// Appends to `out` the rule cells of the month's rows among `among` of `care`.
void append_rule_cells(Session& session, const ImportMonth& month, const RuleSet& rules, const dbf::Table& care,
                       const ImportedRows& among, MonthReplacement& out) {
  const std::vector<uint32_t> rows = month_rows(care, month, among);
  // A record's cells depend on that record alone, so the records of a block are split
  // among passes that run at once; their cells are appended in record order.
  std::vector<std::unique_ptr<RulePass>> passes;
  for (size_t k = 0; k < xbase::worker_count(); ++k) passes.push_back(std::make_unique<RulePass>(rules, care, out.table()));
  const uint32_t end_row = among.first + among.count;
  const std::string_view stored = care.rows_bytes(0, end_row);  // read by every part, never remapped
  const size_t length = care.record_length();
  for (size_t begin = 0; begin < rows.size(); begin += kBlockRows) {
    const size_t end = std::min(rows.size(), begin + kBlockRows);
    xbase::run_parts(passes.size(), [&](size_t part) {
      const size_t first = begin + xbase::part_begin(part, passes.size(), end - begin);
      const size_t last = begin + xbase::part_begin(part + 1, passes.size(), end - begin);
      for (size_t i = first; i < last; ++i) passes[part]->process(dbf::Row(stored.data() + rows[i] * length, rows[i]));
    });
    for (const std::unique_ptr<RulePass>& pass : passes) {
      out.append_rows(pass->gathered());
      pass->take_cells();
    }
    say_rule_progress(session, begin, end, rows.size());
  }
  out.finish();
}

}  // namespace

RuleSet load_import_rules(const State& state) {
  const std::filesystem::path& datos = state._pathdatos;
  return RuleSet::load(files::resolve(datos / "ByPass.dbf"), files::resolve(datos / "bypass.idx"));
}

void say_rule_progress(Session& session, size_t done, size_t done_now, size_t records) {
  for (size_t n = (done / kProgressEvery + 1) * kProgressEvery; n <= done_now; n += kProgressEvery)
    session.ui.status(fmt::format("- Procesando ITM3: {:8}. de {:8} registros.", n, records));
}

void GeneraFor(Session& session, const ImportMonth& month) {
  const RuleSet rules = load_rules(session);
  const dbf::Table care = dbf::Table::open(
      files::resolve(month.year_folder / reg::year_table_file_name("vok", month.year)), dbf::Access::Shared);
  dbf::Transaction transaction(journal_file(session.state));
  MonthReplacement out = replace_month(session, month, "for", transaction);
  append_rule_cells(session, month, rules, care, {0, care.record_count()}, out);
  transaction.commit();
}

}  // namespace vok::talvero
