/*
 * Turns one care record at a time into the values formulas are evaluated on. load() fills the
 * record's own variables and prepares the texts of its non-empty slots; select_slot() then only
 * points dx, td and lc at one slot's prepared texts. The next load() overwrites the buffers behind
 * these values, so they must be used before it.
 */
#include "talvero/import/rules/formula_variables.h"

#include "platform/dbf/compare.h"

namespace vok::talvero {

const expr::Schema& FormulaVariables::schema() {
  static const expr::Schema schema = [] {
    expr::Schema s;
    using expr::Type;
    // Added in the order of the Variable enumeration.
    for (const char* name : {"ed"}) s.add(name, Type::Number);
    for (const char* name : {"ff", "fl3", "sx", "sv", "se", "fi", "dx", "td", "lc"}) s.add(name, Type::Text);
    return s;
  }();
  return schema;
}

std::string_view FormulaVariables::Wrapped::set(std::string_view text) {
  size_ = text.size() + 2;
  if (buffer_.size() < size_) buffer_.resize(size_);  // grows to the field's width once
  buffer_[0] = ' ';
  text.copy(buffer_.data() + 1, text.size());
  buffer_[size_ - 1] = ' ';
  return view();
}

FormulaVariables::FormulaVariables(const CareFields& fields) : fields_(fields) {}

void FormulaVariables::load(const dbf::Row& row) {
  // A new stamp makes the remembered group values stale without clearing memo_. It starts at 1 and
  // unused entries hold 0, so an entry not yet written does not match.
  ++stamp_;
  const std::string_view fichafam = row.text(fields_.fichafam);
  values_[ed] = expr::Value::of_number(static_cast<double>(row.integer(fields_.filter.edad)));
  values_[ff] = expr::Value::of_text(ff_.set(dbf::trim(fichafam)));
  // The cut is made on the untrimmed text: for "  A12" it takes "  A", while ff holds "A12"
  // between its blanks.
  values_[fl3] = expr::Value::of_text(fl3_.set(fichafam.substr(0, 3)));
  values_[sx] = expr::Value::of_text(sx_.set(row.text(fields_.filter.sexo)));
  values_[sv] = expr::Value::of_text(sv_.set(row.text(fields_.filter.cod_servsa)));
  values_[se] = expr::Value::of_text(se_.set(row.text(fields_.servicio)));
  values_[fi] = expr::Value::of_text(fi_.set(row.text(fields_.filter.cod_fina)));
  for (size_t k = 0; k < reg::kSlots; ++k) {
    const reg::Slot& f = fields_.slots[k];
    Slot& slot = slots_[k];
    slot.empty = reg::slot_empty(row, f);
    // The buffers keep an earlier record's texts here, which is why select_slot() must not be
    // given an empty slot.
    if (slot.empty) continue;
    slot.dx.set(dbf::trim(row.text(f.codigo)));
    slot.td.set(row.text(f.diagnost));
    slot.lc.set(dbf::trim(row.text(f.labconf)));
  }
  values_[dx] = values_[td] = values_[lc] = expr::Value::of_text({});
}

void FormulaVariables::select_slot(int slot) {
  Slot& s = slots_[slot - 1];
  values_[dx] = expr::Value::of_text(s.dx.view());
  values_[td] = expr::Value::of_text(s.td.view());
  values_[lc] = expr::Value::of_text(s.lc.view());
}

}  // namespace vok::talvero
