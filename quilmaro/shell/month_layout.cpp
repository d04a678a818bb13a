/*
 * Tests the month's page table, then its record table, and hands the first refusal found to the
 * caller either as a returned text or as a thrown RefusedTable.
 */
#include "quilmaro/shell/month_layout.h"

#include "platform/files/file_ops.h"
#include "quilmaro/shell/general.h"
#include "register/month_tables.h"
#include "register/table_check.h"

namespace vok::quilmaro {
namespace {

// The refusal of the record table (`records`) or the page table of `folder`.
std::optional<std::string> month_table_refusal(const Session& session, const std::string& folder, bool records) {
  const State& s = session.state;
  const std::filesystem::path path = host(session, folder + (records ? s.nombrevoka : s.nombrevok1) + ".dbf");
  if (!files::path_exists(path)) return std::nullopt;
  const reg::CheckedTable checked = reg::open_whole_table(path, {});
  // Must come before the layout checks below, which dereference the table.
  if (!checked.table) return checked.refusal;
  // The bare file name, such as voka0919.dbf, goes into the refusal; within this function it hides
  // shown() of general.h.
  const std::string shown = path.filename().string();
  return records ? reg::voka_layout_refusal(*checked.table, shown) : reg::vok1_layout_refusal(*checked.table, shown);
}

}  // namespace

std::optional<std::string> month_layout_refusal(const Session& session, const std::string& folder) {
  // false picks the page table, true the record table; a refused page table ends the loop with the
  // record table unopened.
  for (const bool records : {false, true})
    if (std::optional<std::string> refusal = month_table_refusal(session, folder, records)) return refusal;
  return std::nullopt;
}

void require_month_layout(const Session& session, const std::string& folder) {
  if (std::optional<std::string> refusal = month_layout_refusal(session, folder)) throw RefusedTable{std::move(*refusal)};
}

}  // namespace vok::quilmaro
