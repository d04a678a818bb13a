#pragma once
// The units of one pass of a general report: the establishments grouped by the level key
// fields of the pass's presentation level (level_key_fields), so that counts kept per
// establishment add up into the units whose sheets the pass writes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"

namespace vok::talvero {

class LevelUnits {
 public:
  // The distinct level prefixes of presentation level `cpresenta` among the
  // establishments of `selection`, numbered in the order of their first establishment; one
  // unit for all when the level has no level key fields.
  // REQUIRES: `establec` is the table of the selection's establishment rows, and both
  // outlive the units. Throws dbf::TableError when establec lacks a level key field.
  LevelUnits(const RecordSelection& selection, const dbf::Table& establec, int cpresenta);
  LevelUnits(const LevelUnits&) = delete;
  LevelUnits& operator=(const LevelUnits&) = delete;

  uint32_t size() const { return static_cast<uint32_t>(prefix_.size()); }
  // The unit of establishment number `establishment` (RecordSelection's numbers).
  uint32_t of_establishment(uint32_t establishment) const { return of_establishment_[establishment]; }
  // The unit's level key fields as stored, one after the other: where the keys of its
  // rows in trabajo begin.
  const std::string& prefix(uint32_t unit) const { return prefix_[unit]; }

  // Appends a blank row under `key` to `trabajo`, its level key fields set to the unit's,
  // trimmed. REQUIRES: no row of trabajo has `key`.
  WorkTable::Row& append_row(WorkTable& trabajo, std::string_view key, uint32_t unit) const;

 private:
  const RecordSelection& selection_;
  const std::span<const int> key_fields_;                       // indexes into kLevelFields
  std::array<dbf::Field, kLevelFields.size()> level_fields_{};  // establec's, for key_fields_
  std::vector<uint32_t> of_establishment_;                      // by establishment number
  std::vector<std::string> prefix_;                             // by unit
  std::vector<uint32_t> sample_;                                // by unit: an establishment with its prefix
};

}  // namespace vok::talvero
