#include "talvero/records/record_items.h"

#include <algorithm>
#include <string>

namespace vok::talvero {
namespace {

// Copies `value` into `out` blank-padded or cut to `width`; returns the end.
char* put(char* out, std::string_view value, size_t width) {
  const size_t n = std::min(value.size(), width);
  out = std::copy_n(value.data(), n, out);
  return std::fill_n(out, width - n, ' ');
}

// `stored` (a field of the slot, as stored) equals `wanted` blank-padded to its width.
bool equals_padded(std::string_view stored, std::string_view wanted) {
  if (wanted.size() > stored.size()) return false;
  if (stored.substr(0, wanted.size()) != wanted) return false;
  return stored.find_first_not_of(' ', wanted.size()) == std::string_view::npos;
}

dbf::Field slot_field(const dbf::Table& table, const char* name, size_t k) {
  return table.field(std::string(name) + std::to_string(k + 1));
}

}  // namespace

SlotFields::SlotFields(const dbf::Table& table) {
  for (size_t k = 0; k < kSlots; ++k) {
    diagnost[k] = slot_field(table, "diagnost", k);
    codigo[k] = slot_field(table, "codigo", k);
    labconf[k] = slot_field(table, "labconf", k);
  }
}

RecordItems::RecordItems(const dbf::Table& table)
    : slots_(table),
      edad_field_(table.field("edad")),
      sexo_field_(table.field("sexo")),
      fichafam_field_(table.field("fichafam")),
      establec_field_(table.field("establec")),
      servicio_field_(table.field("servicio")),
      cod_servsa_field_(table.field("cod_servsa")),
      plaza_field_(table.field("plaza")) {}

void RecordItems::load(const dbf::Row& row) {
  char* t = typed_.data();
  char* c = comma_.data();
  char* u = untyped_.data();
  char* l = labs_.data();
  for (size_t k = 0; k < kSlots; ++k) {
    const std::string_view type = row.raw(slots_.diagnost[k]);
    const std::string_view code = row.raw(slots_.codigo[k]);
    const std::string_view lab = row.raw(slots_.labconf[k]);
    if (k > 0) {
      *t++ = ';';
      *u++ = ';';
      *l++ = ';';
    }
    char* const item = t;
    t = put(t, type, 1);
    t = put(t, code, kCodeLength);
    t = put(t, lab, kLabLength);
    c = std::copy(item, t, c);
    *c++ = ',';
    u = std::copy(item + 1, t, u);
    l = std::copy(item + 1 + kCodeLength, t, l);
  }
  edad_ = row.integer(edad_field_);
  sexo_ = row.raw(sexo_field_)[0];
  establec_ = row.raw(establec_field_)[0];
  servicio_ = row.raw(servicio_field_)[0];
  fichafam_ = row.raw(fichafam_field_);
  cod_servsa_ = row.raw(cod_servsa_field_);
  plaza_ = row.raw(plaza_field_);
}

bool RecordItems::has_code(char type, std::string_view code) const {
  for (size_t k = 1; k <= kSlots; ++k) {
    const std::string_view i = item(k);
    if (i[0] == type && equals_padded(i.substr(1, kCodeLength), code)) return true;
  }
  return false;
}

bool RecordItems::has_code(std::string_view code) const {
  for (size_t k = 1; k <= kSlots; ++k) {
    if (equals_padded(item(k).substr(1, kCodeLength), code)) return true;
  }
  return false;
}

bool RecordItems::has_item(char type, std::string_view code, std::string_view lab_value) const {
  for (size_t k = 1; k <= kSlots; ++k) {
    const std::string_view i = item(k);
    if (i[0] == type && equals_padded(i.substr(1, kCodeLength), code) && equals_padded(lab(k), lab_value))
      return true;
  }
  return false;
}

bool RecordItems::has_lab(std::string_view lab_value) const {
  for (size_t k = 1; k <= kSlots; ++k) {
    if (equals_padded(lab(k), lab_value)) return true;
  }
  return false;
}

int64_t RecordItems::lab_after(std::string_view code) const {
  for (size_t k = 1; k <= kSlots; ++k) {
    if (equals_padded(item(k).substr(1, kCodeLength), code)) return lab_number(lab(k));
  }
  return 0;
}

int64_t RecordItems::lab_number(std::string_view lab_value) {
  size_t i = 0;
  while (i < lab_value.size() && lab_value[i] == ' ') ++i;
  int64_t n = 0;
  bool digits = false;
  for (; i < lab_value.size() && lab_value[i] >= '0' && lab_value[i] <= '9'; ++i) {
    n = n * 10 + (lab_value[i] - '0');
    digits = true;
  }
  return digits ? n : 0;
}

}  // namespace vok::talvero
