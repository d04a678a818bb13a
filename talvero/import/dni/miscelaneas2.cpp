/*
 * Finds the care records of one fixed year that repeat a diagnosis slot, and shows them in a
 * browse window. repeated_slot_rows scans the table once, collecting row numbers in one list per
 * slot, and then joins the lists. miscelaneas2 copies those rows in that order to a temporary
 * table and browses the copy.
 */
#include "talvero/import/dni/miscelaneas2.h"

#include <fmt/format.h>

#include <array>

#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/table_writer.h"
#include "register/care_record.h"
#include "register/tables.h"
#include "talvero/framework/temp_names.h"

namespace vok::talvero {
namespace {

constexpr int kYear = 2013;

// Compares the stored bytes, so letter case and the position of blanks count.
bool same_slot(const dbf::Row& row, const reg::Slot& a, const reg::Slot& b) {
  return row.raw(a.diagnost) == row.raw(b.diagnost) && row.raw(a.codigo) == row.raw(b.codigo) &&
         row.raw(a.labconf) == row.raw(b.labconf);
}

// Slot k (from 0) is listed: slots k to the last have a code, and slot k repeats a later one.
bool repeats_from(const dbf::Row& row, const reg::SlotFields& slots, size_t k) {
  // The last slot belongs to the range for each k, so a record whose last code is blank is never
  // listed.
  for (size_t j = k; j < slots.size(); ++j)
    if (dbf::is_blank(row.raw(slots[j].codigo))) return false;
  for (size_t j = k + 1; j < slots.size(); ++j)
    if (same_slot(row, slots[k], slots[j])) return true;
  return false;
}

}  // namespace

std::vector<uint32_t> repeated_slot_rows(const dbf::Table& care) {
  const reg::SlotFields slots(care);
  // One list fewer than there are slots, because the last slot has no later one to repeat.
  std::array<std::vector<uint32_t>, reg::kSlots - 1> lists;
  care.scan([&](const dbf::Row& row) {
    for (size_t k = 0; k < lists.size(); ++k)
      if (repeats_from(row, slots, k)) lists[k].push_back(row.recno());
  });
  std::vector<uint32_t> rows;
  // Joining list by list puts slot order before row order. A record with six equal slots is in
  // five lists and so appears five times.
  for (const std::vector<uint32_t>& list : lists) rows.insert(rows.end(), list.begin(), list.end());
  return rows;
}

void miscelaneas2(Session& session) {
  const std::filesystem::path path = files::resolve(session.state._pathraiz / fmt::format("{:04}", kYear) /
                                                    reg::year_table_file_name("vok", kYear));
  if (!files::path_exists(path)) {
    session.ui.status(fmt::format("El Año {:04}, no ha sido importado ni procesado", kYear));
    session.ended_early = true;
    return;
  }
  const dbf::Table care = dbf::Table::open(path, dbf::Access::Shared);
  const std::vector<uint32_t> rows = repeated_slot_rows(care);
  const TemporaryFile shown(NomArchTmp(session.state));
  files::make_folder(shown.path().parent_path());
  xbase::copy_rows(care, rows, shown.path());
  session.ui.browse_table(shown.path(), "Registros de 2013 con diagnósticos repetidos");
}

}  // namespace vok::talvero
