#pragma once
// The variables that rule formulas read, and their values for one care record.
//
//   ed   number  edad: the encoded age, or the keyed age of an activity sheet
//   ff   text    " " + fichafam without its outer blanks + " "
//   fl3  text    " " + the first three characters of fichafam + " "
//   sx   text    " " + sexo + " "
//   sv   text    " " + cod_servsa (all six characters) + " "
//   se   text    " " + servicio + " "
//   fi   text    " " + cod_fina + " "
//   dx   text    slot under test: " " + its codigo without outer blanks + " "
//   td   text    slot under test: " " + its diagnost + " "
//   lc   text    slot under test: " " + its labconf without outer blanks + " "
//
// The blank on each side makes a containment test in a blank-separated list match whole
// values only. Texts are the care table's bytes.
//
// One object per thread: the formulas themselves are only read while they are evaluated.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/expr/schema.h"
#include "platform/expr/value.h"
#include "talvero/import/rules/care_fields.h"

namespace vok::talvero {

class FormulaVariables {
 public:
  // Indexes in schema() and values().
  enum Variable : size_t { ed, ff, fl3, sx, sv, se, fi, dx, td, lc, kVariableCount };

  static const expr::Schema& schema();
  // dx, td and lc: they have values only while a slot is selected.
  static bool is_slot_variable(size_t variable) { return variable >= dx && variable <= lc; }

  // REQUIRES: `fields` outlives this object.
  explicit FormulaVariables(const CareFields& fields);
  // The values point into this object's own buffers.
  FormulaVariables(const FormulaVariables&) = delete;
  FormulaVariables& operator=(const FormulaVariables&) = delete;

  // Sets every variable but the slot ones from `row`, and reads its six slots.
  // Allocates nothing once the buffers have grown to the table's widths.
  void load(const dbf::Row& row);

  // Slots count from 1 to 6. True when the loaded record's slot has blank type, code and
  // lab value.
  bool slot_empty(int slot) const { return slots_[slot - 1].empty; }
  // Sets dx, td and lc to the slot's values. REQUIRES: !slot_empty(slot).
  void select_slot(int slot);

  std::span<const expr::Value> values() const { return values_; }

  // The value of logical group `id` (of the rule table's GroupIds) already worked out for
  // the loaded record, if any. Values are forgotten by load().
  std::optional<bool> remembered(uint32_t id) const {
    if (id < memo_.size() && memo_[id].stamp == stamp_) return memo_[id].value;
    return std::nullopt;
  }
  void remember(uint32_t id, bool value) {
    if (id >= memo_.size()) memo_.resize(id + 1);
    memo_[id] = {stamp_, value};
  }

  // Room for the values of `groups` groups of one formula, while it is evaluated over
  // this record. Allocates only to grow.
  std::span<uint8_t> group_scratch(size_t groups) {
    if (scratch_.size() < groups) scratch_.resize(groups);
    return {scratch_.data(), groups};
  }

 private:
  // " " + text + " " in a buffer that keeps its size.
  class Wrapped {
   public:
    std::string_view set(std::string_view text);
    std::string_view view() const { return {buffer_.data(), size_}; }

   private:
    std::string buffer_;
    size_t size_ = 0;
  };
  struct Memo {
    uint32_t stamp = 0;  // the load the value belongs to
    bool value = false;
  };
  struct Slot {
    bool empty = true;
    Wrapped dx, td, lc;
  };

  const CareFields& fields_;
  std::array<expr::Value, kVariableCount> values_{};
  Wrapped ff_, fl3_, sx_, sv_, se_, fi_;
  std::array<Slot, reg::kSlots> slots_;
  std::vector<Memo> memo_;  // group values of the loaded record, by group id
  std::vector<uint8_t> scratch_;
  uint32_t stamp_ = 1;
};

}  // namespace vok::talvero
