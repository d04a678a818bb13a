/*
 * Groups the establishments of a selection by the stored bytes of their level key fields, and
 * later gives new work-table rows the codes of one sample establishment of the unit.
 */
#include "talvero/framework/level_units.h"

#include <map>

#include "platform/dbf/compare.h"

namespace vok::talvero {

LevelUnits::LevelUnits(const RecordSelection& selection, const dbf::Table& establec, int cpresenta)
    : selection_(selection), key_fields_(level_key_fields(cpresenta)) {
  for (const int i : key_fields_) level_fields_[i] = establec.field(kLevelFields[i].name);
  std::map<std::string, uint32_t> numbers;
  std::string key;
  for (uint32_t e = 0; e < selection.establishment_count(); ++e) {
    const dbf::Row row = selection.establishment_row(e);
    key.clear();
    for (const int i : key_fields_) key.append(row.raw(level_fields_[i]));
    // The candidate number is the current size of prefix_, taken only when the key is new: keys A,
    // B, A give units 0, 1, 0. Without key fields every key is empty, so all share unit 0.
    const auto [it, added] = numbers.try_emplace(key, static_cast<uint32_t>(prefix_.size()));
    if (added) {
      prefix_.push_back(key);
      sample_.push_back(e);
    }
    of_establishment_.push_back(it->second);
  }
}

WorkTable::Row& LevelUnits::append_row(WorkTable& trabajo, std::string_view key, uint32_t unit) const {
  WorkTable::Row& row = trabajo.row(trabajo.append(key));
  const dbf::Row establishment = selection_.establishment_row(sample_[unit]);
  for (const int i : key_fields_) row.level[i] = std::string(dbf::trim(establishment.raw(level_fields_[i])));
  return row;
}

}  // namespace vok::talvero
