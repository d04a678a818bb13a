#pragma once
// The register's care record as both programs read it: the six slots of coded items
// (type, code, lab value), resolved once per table; the coded-item string in its forms;
// and the lab value read as a number in the two ways the counts read it. The monthly
// record table voka and the year care table vok_<yyyy> hold the slots under the same names.
//
// Coded-item string, ";" form (65 characters): per slot k = 1..6 diagnost<k> (1), codigo<k>
// (6), labconf<k> (3), blank-padded, the six 10-character items joined by ";":
//   positions 1 type, 2-7 code, 8-10 lab value of slot 1; 11 ";"; 12-21 slot 2; ...
// "," form (66 characters): the same items each followed by ",".
// Without type letters (59 characters): codigo<k> + labconf<k>, joined by ";".
// Lab values alone (23 characters): labconf1 to labconf6 joined by ";".

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dbf/table.h"

namespace vok::reg {

inline constexpr size_t kSlots = 6;
inline constexpr size_t kCodeLength = 6;
inline constexpr size_t kLabLength = 3;
inline constexpr size_t kItemLength = 1 + kCodeLength + kLabLength;  // type, code, lab value
inline constexpr size_t kCommaFormLength = kSlots * (kItemLength + 1);

// One slot's fields.
struct Slot {
  dbf::Field diagnost, codigo, labconf;
};

// The six slots' fields of a table, slot k (1 to 6) at index k - 1.
class SlotFields {
 public:
  // Resolves diagnost<k>, codigo<k>, labconf<k>. Throws dbf::TableError naming the table and
  // the field when one is missing.
  explicit SlotFields(const dbf::Table& table);

  const Slot& operator[](size_t index) const { return slots_[index]; }
  static constexpr size_t size() { return kSlots; }
  auto begin() const { return slots_.begin(); }
  auto end() const { return slots_.end(); }

  // True when every slot field is as wide as its part of an item (1, 6 and 3), as in the
  // register's own tables: a slot is then copied without fitting.
  bool exact() const { return exact_; }

 private:
  std::array<Slot, kSlots> slots_;
  bool exact_ = false;
};

// True when the slot's type, code and lab value are all blank.
bool slot_empty(const dbf::Row& row, const Slot& slot);

// The coded-item string of one record in its forms, built by load() into buffers the object
// keeps, so that a scan allocates nothing; the forms other than the ";" one are made from
// it when first asked for. The views last until the next load(). One object serves one
// thread.
class CodedItems {
 public:
  void load(const dbf::Row& row, const SlotFields& slots);
  // Writes the "," form alone at `out` (66 bytes) and returns its end: for a scan that needs
  // no other form.
  static char* write_comma_form(const dbf::Row& row, const SlotFields& slots, char* out);

  std::string_view typed() const { return {typed_.data(), typed_.size()}; }  // ";" form
  std::string_view comma() const;  // "," form
  std::string_view untyped() const;
  std::string_view labs() const;
  // Slot k (1 to 6): its 10-character item, its code and its lab value.
  std::string_view item(size_t k) const { return typed().substr((k - 1) * (kItemLength + 1), kItemLength); }
  std::string_view code(size_t k) const { return item(k).substr(1, kCodeLength); }
  std::string_view lab(size_t k) const { return item(k).substr(1 + kCodeLength, kLabLength); }

 private:
  std::array<char, kSlots * kItemLength + kSlots - 1> typed_{};
  mutable std::array<char, kCommaFormLength> comma_{};
  mutable std::array<char, kSlots * (kCodeLength + kLabLength) + kSlots - 1> untyped_{};
  mutable std::array<char, kSlots * kLabLength + kSlots - 1> labs_{};
  mutable bool comma_made_ = false, untyped_made_ = false, labs_made_ = false;
};

// A lab value read as a decimal number, as the rule engine's values read it: the number at
// the start of the blank-trimmed text, with a sign and a decimal part ("12" 12, "1.5" 1.5,
// "3A" 3); a text that does not begin with a digit after its sign ("DU", "", ".5") gives 0.
double lab_decimal(std::string_view labconf);

// A lab value read as a whole number, as the reports' counts read it: the digits after
// leading blanks ("5  " 5, "12A" 12, "1.5" 1); no digit there ("A  ", "   ") gives 0.
int64_t lab_whole_number(std::string_view labconf);

// The whole number a text begins with, leading blanks skipped (" 80" 80, "5X" 5); 0 when no
// digit follows them ("", "X1"). lab_whole_number() reads a lab value so.
int64_t leading_whole_number(std::string_view text);

}  // namespace vok::reg
