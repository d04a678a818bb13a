#pragma once
// The vaccine rule table `validacion` as the vaccine check reads it, the rule procedures of
// `00_proceso` and `co_morbi`, and the walk that meets every record of the working table
// with the rule rows whose code it holds.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "quilmaro/checks/rule_record.h"

namespace vok::quilmaro {

// The ids of validacion the check reads, one rule row each.
inline constexpr int kVaccineIds = 28;

// One row of validacion as the rules read it.
struct VaccineRow {
  int64_t min = 0, max = 0;  // encoded age range, both ends included
  std::string lab;           // the allowed labs as one text, as stored; ":-)" allows a blank lab
  bool operator==(const VaccineRow&) const = default;
};

// The vaccine of one id: the code and name of the id's first row, and every row of that code.
struct Vaccine {
  int id = 0;
  std::string codigo;  // as stored, trailing blanks included
  std::string vacuna;  // as stored (table code page)
  int64_t tipo = 0;    // 1: rule 3 applies; 2: rule 4 applies
  std::vector<VaccineRow> rows;  // the rows whose codigo is this code, in table order
  bool operator==(const Vaccine&) const = default;
};

struct Validacion {
  std::vector<Vaccine> vaccines;  // by id, ids 1 to 28 that the table has
  std::vector<int> missing_ids;   // ids 1 to 28 without a row, ascending
  bool operator==(const Validacion&) const = default;
};

// Reads `table` (fields id, codigo, vacuna, tipo, min, max, lab). Throws dbf::TableError for
// a missing field.
Validacion load_validacion(const dbf::Table& table);

// What one rule procedure sees of the record under check.
struct VaccineCase {
  const Vaccine& vaccine;
  const CodedItems& items;  // the record's coded-item string
  int slot;                 // 1 to 6: the first occurrence of the vaccine code
  int ledad;                // the encoded age of the record in this pass
  char establec, servicio;  // the conditions at the establishment and at the service
  std::string_view slot_lab = items.lab(slot);  // the rules ask it several times

  char type() const { return items.type(slot); }
  std::string_view lab() const { return slot_lab; }
};

// Each procedure is true when the record breaks its rule.
bool modulo_valor_lab(const VaccineCase& c);
bool modulo_edad(const VaccineCase& c);
bool modulo_mixto(const VaccineCase& c);          // rows of tipo 1 only
bool modulo_codigo_errado(const VaccineCase& c);  // rows of tipo 2 only
bool modulo_tip_dx(const VaccineCase& c);
bool modulo_grupo_riesgo(const VaccineCase& c);
bool modulo_condicion(const VaccineCase& c);
bool modulo_fuera_esquema(const VaccineCase& c);
// True when some slot of type "R" holds a comorbidity code (lists 10 and 11 as prefixes).
bool co_morbi(const CodedItems& items);

struct VaccineRule {
  int num_error;
  std::string_view tip_error;
  bool (*broken)(const VaccineCase&);
};

// The rules in the order the check runs them: 2, 1, 3, 4, 5, 6, 7, 8.
std::span<const VaccineRule> vaccine_check_rules();
// The standalone form's order: 1, 2, 3, 4, 5, 6, 7 (no rule 8).
std::span<const VaccineRule> standalone_vaccine_rules();

// One broken rule: the working-table record, the slot, the rule.
struct VaccineError {
  uint32_t recno;
  int slot;
  const VaccineRule* rule;
};

// Meets every record of `working` with each vaccine whose code it holds and runs `rules`
// in their order. The errors come per vaccine (aligned with validacion.vaccines), each list
// in record order and, within a record, in rule order. A record whose age unit is none of
// "D", "M", "A" takes the encoded age of the last record before it that has one; before the
// first such record the age is 0 for id 1 and, for the other ids, that of the last record of
// the table with one.
std::vector<std::vector<VaccineError>> find_vaccine_errors(const dbf::Table& working, const Validacion& validacion,
                                                           std::span<const VaccineRule> rules);

// The walk of find_vaccine_errors, for a pass over the working table that serves other
// checks too: consecutive parts of the rows at once, each with a Part of its own.
class VaccineScan {
 public:
  // Throws dbf::TableError for a field the working table lacks.
  VaccineScan(const dbf::Table& working, const Validacion& validacion, std::span<const VaccineRule> rules);

  struct Part {
    std::optional<int> carried;  // the last encoded age with unit D, M or A so far
    std::optional<uint32_t> carried_from;  // a later row with such a unit, whose age is not yet read
    CodedItems items;
    std::vector<int> slot_of;  // each vaccine's first slot in the row; 0 for none, and between rows
    std::vector<size_t> found;  // the vaccines the row holds, as they were found
    std::vector<std::vector<VaccineError>> errors;  // per vaccine
    std::optional<xbase::FixedKeyMemo> codes;  // the six-character vaccine codes met so far
  };
  // The state of a part whose first row is `begin`.
  Part start(uint32_t begin) const;
  // Meets each row of the part that is not deleted, in record order.
  void meet(Part& part, const dbf::Row& row) const;
  // The index of the vaccine codes whose numbers the other meet() takes; none when the
  // slots' codes are not all six characters wide, and only meet(part, row) serves.
  const xbase::FixedKeyIndex* slot_codes() const { return six_wide_slots_ && other_widths_.empty() ? &six_wide_ : nullptr; }
  // meet() for a row whose slot codes were looked up in slot_codes() already: numbers[k - 1]
  // is slot k's. REQUIRES: slot_codes().
  void meet(Part& part, const dbf::Row& row, const std::array<uint32_t, kSlots>& numbers) const;
  // The parts' errors per vaccine, in part order.
  std::vector<std::vector<VaccineError>> join(const std::vector<xbase::PartState<Part>>& parts) const;

 private:
  // Some slot's code starts like a vaccine code: a record where none does holds none.
  bool may_hold(const dbf::Row& row) const;
  // Runs the rules for vaccine i at its slot part.slot_of[i] of `row`, whose coded-item
  // string part.items holds.
  void judge(Part& part, const dbf::Row& row, size_t i) const;

  const dbf::Table& working_;
  const Validacion& validacion_;
  std::span<const VaccineRule> rules_;
  RuleRecordFields fields_;
  dbf::Field establec_, servicio_;
  std::array<bool, 256> code_start_{};  // the first characters of the vaccine codes
  // The vaccines whose code fills a slot's six characters, by that code: a slot is looked up
  // once instead of being compared with every vaccine; the others are compared as they are.
  xbase::FixedKeyIndex six_wide_;
  std::vector<std::vector<size_t>> vaccines_of_code_;
  std::vector<size_t> other_widths_;
  bool six_wide_slots_ = false;  // every slot's code field is six characters wide
  int age_at_end_ = 0;
};

}  // namespace vok::quilmaro
