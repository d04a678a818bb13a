#pragma once
// Handles of the care-table (vok_<yyyy>) fields that the rule engine reads, resolved once
// when the table opens.

#include <array>

#include "platform/dbf/table.h"
#include "register/care_record.h"

namespace vok::talvero {

// The fields a rule cell carries from its care record, the reports' filter fields; the
// care table and the rule-cell table both have them.
struct FilterFields {
  static constexpr size_t kCount = 8;
  // Throws dbf::TableError naming the table and the field when one is missing.
  explicit FilterFields(const dbf::Table& table);
  std::array<dbf::Field, kCount> all() const { return {cod_estab, plaza, fecha, sexo, edad, cod_servsa, cod_fina, cod_etni}; }

  dbf::Field cod_estab, plaza, fecha, sexo, edad, cod_servsa, cod_fina, cod_etni;
};

struct CareFields {
  // Throws dbf::TableError naming the table and the field when one is missing.
  explicit CareFields(const dbf::Table& care);

  FilterFields filter;
  // Read by the formulas only.
  dbf::Field fichafam, servicio;
  reg::SlotFields slots;  // slots 1 to 6 at 0 to 5
};

}  // namespace vok::talvero
