/*
 * Holds the parts of one care record that rules ask about. The constructor looks the table's
 * fields up once; each load then replaces the previous record's values, and the queries search the
 * slots it filled. Load a row before asking, and use rows of the table given to the constructor.
 */
#include "talvero/records/record_items.h"

#include <algorithm>
#include <string>

namespace vok::talvero {
namespace {

// `stored` (a field of the slot, as stored) equals `wanted` blank-padded to its width.
bool equals_padded(std::string_view stored, std::string_view wanted) {
  // A wanted text wider than the field can't match, and leaving here keeps the substr calls below
  // within the field.
  if (wanted.size() > stored.size()) return false;
  if (stored.substr(0, wanted.size()) != wanted) return false;
  // Only blanks may follow: "AB" equals "AB  " but not "ABC ". An empty wanted text equals an
  // all-blank field.
  return stored.find_first_not_of(' ', wanted.size()) == std::string_view::npos;
}

}  // namespace

RecordItems::RecordItems(const dbf::Table& table)
    : slots_(table),
      edad_field_(table.field("edad")),
      sexo_field_(table.field("sexo")),
      fichafam_field_(table.field("fichafam")),
      establec_field_(table.field("establec")),
      servicio_field_(table.field("servicio")),
      cod_servsa_field_(table.field("cod_servsa")),
      plaza_field_(table.field("plaza")),
      cod_fina_field_(table.field("cod_fina")),
      cod_etni_field_(table.field("cod_etni")),
      fecha_field_(table.field("fecha")),
      nom_lote_field_(table.field("nom_lote")) {}

void RecordItems::load(const dbf::Row& row) {
  items_.load(row, slots_);
  edad_ = row.integer(edad_field_);
  sexo_ = row.raw(sexo_field_)[0];
  establec_ = row.raw(establec_field_)[0];
  servicio_ = row.raw(servicio_field_)[0];
  fichafam_ = row.raw(fichafam_field_);
  cod_servsa_ = row.raw(cod_servsa_field_);
  plaza_ = row.raw(plaza_field_);
  cod_fina_ = row.raw(cod_fina_field_);
  cod_etni_ = row.raw(cod_etni_field_);
  nom_lote_ = row.raw(nom_lote_field_);
  // Reset to a blank at each load, not read from the row.
  cod_testb_ = ' ';
  const std::string_view fecha = row.raw(fecha_field_);  // "YYYYMMDD"
  // "20170315" gives 0 * 10 + 3 = 3; a blank date gives 0, which is no month.
  month_ = fecha.size() >= 6 && fecha[4] >= '0' && fecha[4] <= '9' ? (fecha[4] - '0') * 10 + (fecha[5] - '0') : 0;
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
    // Type, code and lab must agree in the same slot; matches spread over different slots don't
    // count.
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
    // The first slot with the code decides, even when a later slot repeats it with another lab
    // value.
    if (equals_padded(item(k).substr(1, kCodeLength), code)) return reg::lab_whole_number(lab(k));
  }
  return 0;
}

}  // namespace vok::talvero
