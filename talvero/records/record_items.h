#pragma once
// The per-record values that the counting rules of the template reports test: the
// coded-item string of the six slots in its forms, the slots one by one, and the record's
// age, sex and conditions beside them. Built anew for each record into buffers the object
// keeps, so a scan allocates nothing.
//
// The coded-item string is the register's (register/care_record.h). A rule finds a code
// with its type in any slot by the 7-character text type + code padded to 6 ("DA970  "), a
// whole slot by its 10-character item ("DU2142 PDR"), a lab value in any slot by its
// 3-character text in the lab-value string ("A  "); ";" keeps a test inside one slot.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dbf/table.h"
#include "register/care_record.h"

namespace vok::talvero {

using reg::kCodeLength;
using reg::kItemLength;
using reg::kLabLength;
using reg::kSlots;

class RecordItems {
 public:
  // Resolves the fields of a year care table (vok_<yyyy>). Throws dbf::TableError when one
  // is missing.
  explicit RecordItems(const dbf::Table& table);

  // Builds every value from `row`, a row of that table. The views below last until the
  // next load().
  void load(const dbf::Row& row);

  std::string_view coded() const { return items_.typed(); }  // ";" form
  std::string_view coded_comma() const { return items_.comma(); }
  std::string_view coded_untyped() const { return items_.untyped(); }
  std::string_view labs() const { return items_.labs(); }
  const reg::CodedItems& coded_items() const { return items_; }
  // Slot k (1 to 6): its 10-character item and its 3-character lab value.
  std::string_view item(size_t k) const { return items_.item(k); }
  std::string_view lab(size_t k) const { return items_.lab(k); }

  int64_t edad() const { return edad_; }              // encoded age
  char sexo() const { return sexo_; }
  std::string_view fichafam() const { return fichafam_; }
  char establec() const { return establec_; }         // condition at the establishment
  char servicio() const { return servicio_; }         // condition at the service
  std::string_view cod_servsa() const { return cod_servsa_; }
  std::string_view plaza() const { return plaza_; }
  std::string_view cod_fina() const { return cod_fina_; }  // financer
  std::string_view cod_etni() const { return cod_etni_; }  // ethnicity
  int month() const { return month_; }                     // of fecha; 0 for the empty date
  std::string_view nom_lote() const { return nom_lote_; }   // the batch
  // The type cod_testb of the record's establishment, as the counting pass reads it from
  // establec; blank until it is set after load(), and for an establishment missing there.
  char cod_testb() const { return cod_testb_; }
  void set_cod_testb(char type) { cod_testb_ = type; }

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
  // The lab value of the first slot that holds `code` (any type), read as a whole number
  // (reg::lab_whole_number); 0 when no slot holds it or its lab value does not begin with a
  // number.
  int64_t lab_after(std::string_view code) const;
  bool age_between(int64_t from, int64_t to) const { return from <= edad_ && edad_ <= to; }
  bool male() const { return sexo_ == 'M'; }
  // The condition is one of "N", "C", "R"; new or re-entry.
  static bool counts(char condition) { return condition == 'N' || condition == 'C' || condition == 'R'; }
  static bool new_or_reentry(char condition) { return condition == 'N' || condition == 'R'; }

 private:
  reg::SlotFields slots_;
  reg::CodedItems items_;
  dbf::Field edad_field_, sexo_field_, fichafam_field_, establec_field_, servicio_field_, cod_servsa_field_,
      plaza_field_, cod_fina_field_, cod_etni_field_, fecha_field_, nom_lote_field_;

  int64_t edad_ = 0;
  char sexo_ = ' ';
  char establec_ = ' ';
  char servicio_ = ' ';
  std::string_view fichafam_, cod_servsa_, plaza_, cod_fina_, cod_etni_, nom_lote_;
  int month_ = 0;
  char cod_testb_ = ' ';
};

}  // namespace vok::talvero
