#pragma once
// The immunization record classifier: the per-record values that every immunization report
// counts with, built on the record toolkit's coded-item strings. Values, as the counting
// rules name them:
//   lcodigost  the ";" coded-item string (65 characters)
//   ncodigost  the same without type letters (59 characters)
//   slabconft  the marker string, the six lab values joined by ";" (23 characters; the
//              extramural reports call it llabconft)
//   ledad      the encoded age; lsexo the sex
//   et         the number cod_etni begins with, leading blanks skipped; 0 when it is empty
//              or begins with no digit
//   lcomorb    'T' when a slot holds a comorbidity code (register/comorbidity.h), in the
//              form the report asks for, else 'F'
// The counting rules of the rule language test the same values ("comorb", "et"), computed by
// the same functions of register/.

#include <cstdint>
#include <string_view>

#include "register/comorbidity.h"
#include "talvero/records/record_items.h"

namespace vok::talvero {

class ImmunizationRecord {
 public:
  // `items` must have been loaded with the record; the values last until its next load().
  explicit ImmunizationRecord(const RecordItems& items,
                              reg::ComorbidityFlag comorbidity = reg::ComorbidityFlag::Eleven)
      : items_(items), comorbidity_(comorbidity) {}

  std::string_view lcodigost() const { return items_.coded(); }
  std::string_view ncodigost() const { return items_.coded_untyped(); }
  std::string_view slabconft() const { return items_.labs(); }
  int64_t ledad() const { return items_.edad(); }
  char lsexo() const { return items_.sexo(); }
  int64_t et() const;
  char lcomorb() const;

 private:
  const RecordItems& items_;
  reg::ComorbidityFlag comorbidity_;
};

}  // namespace vok::talvero
