/*
 * Turns one table row into the two values the rule checks compare: a fixed-layout string of its
 * six slots and an age held in a single number. Fields are resolved once per table by their
 * numbered names; build() then only copies bytes into the object's own array, so running it for
 * each row is cheap.
 */
#include "quilmaro/checks/rule_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dbf/compare.h"

namespace vok::quilmaro {
namespace {

dbf::Field slot_field(const dbf::Table& table, const char* name, int k) {
  return table.field(std::string(name) + std::to_string(k));
}

// Copies `value` into out[0, Width), blank-padded; a field of the place's width, as the
// register's are, is copied whole in one fixed move.
template <size_t Width>
void put(char* out, std::string_view value) {
  if (value.size() >= Width) {
    std::memcpy(out, value.data(), Width);
    return;
  }
  std::memcpy(out, value.data(), value.size());
  std::memset(out + value.size(), ' ', Width - value.size());
}

}  // namespace

RuleRecordFields::RuleRecordFields(const dbf::Table& table)
    : edad(table.field("edad")), tip_edad(table.field("tip_edad")) {
  for (int k = 1; k <= kSlots; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    diagnost[i] = slot_field(table, "diagnost", k);
    codigo[i] = slot_field(table, "codigo", k);
    labconf[i] = slot_field(table, "labconf", k);
  }
}

void CodedItems::build(const dbf::Row& row, const RuleRecordFields& fields) {
  for (int k = 1; k <= kSlots; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    // Steps back from the code to the slot's type: slot 2 has its code at index 15, so its type
    // stands at 13 and its lab at 22.
    char* slot = text_.data() + code_index(k) - 2;
    put<1>(slot, row.raw(fields.diagnost[i]));
    slot[1] = ';';
    put<6>(slot + 2, row.raw(fields.codigo[i]));
    slot[8] = ';';
    const std::string_view lab = row.raw(fields.labconf[i]);
    put<3>(slot + 9, dbf::is_blank(lab) ? kBlankLab : lab);
    // Slot 6 starts at 65 and its lab ends at 76, the last index; a separator after it would land
    // past the array.
    if (k < kSlots) slot[12] = ';';
  }
}

std::string_view CodedItems::lab(int slot) const { return dbf::trim(text().substr(code_index(slot) + 7, 3)); }

std::optional<int> rule_encoded_age(int64_t edad, std::string_view tip_edad) {
  const std::string_view unit = dbf::trim_right(tip_edad);
  if (unit.size() != 1) return std::nullopt;
  const std::optional<int> offset = rule_age_offset(unit[0]);
  if (!offset) return std::nullopt;
  // An edad of 3 gives 3 for "D", 53 for "M" and 103 for "A".
  return static_cast<int>(edad) + *offset;
}

}  // namespace vok::quilmaro
