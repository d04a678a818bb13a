#pragma once
// The per-record values that the counting rules of the template reports test: the
// coded-item string of the six slots in its forms, the slots one by one, and the record's
// age, sex and conditions beside them. Built anew for each record into buffers the object
// keeps, so a scan allocates nothing.
//
// Coded-item string, ";" form (65 characters): per slot k = 1..6 diagnost<k> (1), codigo<k>
// (6), labconf<k> (3), blank-padded, the six 10-character items joined by ";":
//   positions 1 type, 2-7 code, 8-10 lab value of slot 1; 11 ";"; 12-21 slot 2; ...
// "," form (66 characters, the general reports'): the same items each followed by ",".
// Without type letters (59 characters): codigo<k> + labconf<k>, joined by ";".
// Lab values alone (23 characters): labconf1 to labconf6 joined by ";".
//
// A rule finds a code with its type in any slot by the 7-character text type + code padded
// to 6 ("DA970  "), a whole slot by its 10-character item ("DU2142 PDR"), a lab value in any
// slot by its 3-character text in the lab-value string ("A  "); ";" keeps a test inside
// one slot.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dbf/table.h"

namespace vok::talvero {

inline constexpr size_t kSlots = 6;
inline constexpr size_t kItemLength = 10;  // type 1, code 6, lab value 3
inline constexpr size_t kCodeLength = 6;
inline constexpr size_t kLabLength = 3;

// The six slots' fields of a year care table (diagnost<k>, codigo<k>, labconf<k>), resolved
// once. Throws dbf::TableError when one is missing.
struct SlotFields {
  explicit SlotFields(const dbf::Table& table);

  std::array<dbf::Field, kSlots> diagnost, codigo, labconf;
};

class RecordItems {
 public:
  // Resolves the fields of a year care table (vok_<yyyy>). Throws dbf::TableError when one
  // is missing.
  explicit RecordItems(const dbf::Table& table);

  // Builds every value from `row`, a row of that table. The views below last until the
  // next load().
  void load(const dbf::Row& row);

  std::string_view coded() const { return {typed_.data(), typed_.size()}; }        // ";" form
  std::string_view coded_comma() const { return {comma_.data(), comma_.size()}; }  // "," form
  std::string_view coded_untyped() const { return {untyped_.data(), untyped_.size()}; }
  std::string_view labs() const { return {labs_.data(), labs_.size()}; }
  // Slot k (1 to 6): its 10-character item and its 3-character lab value.
  std::string_view item(size_t k) const { return coded().substr((k - 1) * (kItemLength + 1), kItemLength); }
  std::string_view lab(size_t k) const { return item(k).substr(1 + kCodeLength, kLabLength); }

  int64_t edad() const { return edad_; }              // encoded age
  char sexo() const { return sexo_; }
  std::string_view fichafam() const { return fichafam_; }
  char establec() const { return establec_; }         // condition at the establishment
  char servicio() const { return servicio_; }         // condition at the service
  std::string_view cod_servsa() const { return cod_servsa_; }
  std::string_view plaza() const { return plaza_; }

  // --- what counting rules test ---

  // `text` occurs anywhere in the ";" form: a type letter with its code, a whole item, a
  // code text such as "Z2061 ".
  bool contains(std::string_view text) const { return coded().find(text) != std::string_view::npos; }
  // A slot of diagnosis type `type` holds `code` (compared blank-padded to 6 characters).
  bool has_code(char type, std::string_view code) const;
  // Some slot holds `code`, whatever its type.
  bool has_code(std::string_view code) const;
  // Some slot's item equals type + code + lab value, each blank-padded.
  bool has_item(char type, std::string_view code, std::string_view lab) const;
  // Some slot's lab value equals `lab` blank-padded to 3.
  bool has_lab(std::string_view lab) const;
  // The lab value of the first slot that holds `code` (any type), read as a number; 0 when
  // no slot holds it or its lab value does not begin with a number.
  int64_t lab_after(std::string_view code) const;
  bool age_between(int64_t from, int64_t to) const { return from <= edad_ && edad_ <= to; }
  bool male() const { return sexo_ == 'M'; }
  // The condition is one of "N", "C", "R"; new or re-entry.
  static bool counts(char condition) { return condition == 'N' || condition == 'C' || condition == 'R'; }
  static bool new_or_reentry(char condition) { return condition == 'N' || condition == 'R'; }

  // A lab value read as a number from its start: "5  " 5, "12A" 12, "A  " 0, "   " 0.
  static int64_t lab_number(std::string_view lab);

 private:
  SlotFields slots_;
  dbf::Field edad_field_, sexo_field_, fichafam_field_, establec_field_, servicio_field_, cod_servsa_field_,
      plaza_field_;

  std::array<char, kSlots * kItemLength + kSlots - 1> typed_{};
  std::array<char, kSlots * (kItemLength + 1)> comma_{};
  std::array<char, kSlots * (kCodeLength + kLabLength) + kSlots - 1> untyped_{};
  std::array<char, kSlots * kLabLength + kSlots - 1> labs_{};
  int64_t edad_ = 0;
  char sexo_ = ' ';
  char establec_ = ' ';
  char servicio_ = ' ';
  std::string_view fichafam_, cod_servsa_, plaza_;
};

}  // namespace vok::talvero
