#pragma once
// What the rule-table checks (vaccines, family planning, eye health) read of one record of
// the working table, built once per record without allocating: the coded-item string and
// the encoded age.
//
// The coded-item string is 77 characters: for slots 1 to 6 the type (1), ";", the code (6),
// ";", the lab value (3), the slots joined by ";". Slot k's code starts at index 13k - 11
// (positions 3, 16, 29, 42, 55, 68 counted from 1). A blank lab stands as ":-)" there: the
// placeholder lives in this string only and is never written into a table.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dbf/table.h"

namespace vok::quilmaro {

inline constexpr std::string_view kBlankLab = ":-)";
inline constexpr size_t kCodedItemLength = 77;
inline constexpr int kSlots = 6;

// The slot and age fields of a record table, resolved once.
struct RuleRecordFields {
  // Throws dbf::TableError when a field is missing.
  explicit RuleRecordFields(const dbf::Table& table);

  std::array<dbf::Field, kSlots> diagnost, codigo, labconf;
  dbf::Field edad, tip_edad;
};

class CodedItems {
 public:
  // Rebuilds the string from `row`; fields narrower than their place are blank-padded,
  // wider ones cut.
  void build(const dbf::Row& row, const RuleRecordFields& fields);

  std::string_view text() const { return {text_.data(), text_.size()}; }

  // Index in text() of slot k's code (k = 1 to 6).
  static constexpr size_t code_index(int slot) { return static_cast<size_t>(13 * slot - 11); }

  // The slot (1 to 6) of the first occurrence of `code`, as stored with its trailing blanks,
  // at a code's place of the string; 0 when it occurs at none. A code shorter than six
  // characters is found in the slots whose code begins with it.
  int first_slot(std::string_view code) const {
    for (int k = 1; k <= kSlots; ++k)
      if (text().substr(code_index(k)).starts_with(code)) return k;
    return 0;
  }

  char type(int slot) const { return text_[code_index(slot) - 2]; }
  std::string_view code(int slot) const { return text().substr(code_index(slot), 6); }
  // Slot k's lab without leading and trailing blanks; ":-)" for a blank lab.
  std::string_view lab(int slot) const;
  // The next slot's lab as lab() gives it; empty after slot 6.
  std::string_view next_lab(int slot) const { return slot < kSlots ? lab(slot + 1) : std::string_view(); }

 private:
  std::array<char, kCodedItemLength> text_{};
};

// The rule checks' encoded age: edad for the unit "D", edad + 50 for "M", edad + 100 for "A";
// none for any other unit (a blank one included). No band is checked and an edad of 0 stays 0.
std::optional<int> rule_encoded_age(int64_t edad, std::string_view tip_edad);
// What the encoded age adds to edad for the unit letter `unit`; none for a unit not encoded.
inline std::optional<int> rule_age_offset(char unit) {
  switch (unit) {
    case 'D': return 0;
    case 'M': return 50;
    case 'A': return 100;
    default: return std::nullopt;
  }
}
// Whether `tip_edad` is a unit rule_encoded_age() encodes; asked of every row of a pass.
inline bool rule_age_unit(std::string_view tip_edad) {
  if (tip_edad.size() == 1) return rule_age_offset(tip_edad[0]).has_value();
  return rule_encoded_age(0, tip_edad).has_value();
}

inline std::optional<int> rule_encoded_age(const dbf::Row& row, const RuleRecordFields& fields) {
  return rule_encoded_age(row.integer(fields.edad), row.text(fields.tip_edad));
}

}  // namespace vok::quilmaro
