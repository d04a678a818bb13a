/*
 * Computes two of the record's values on each call from its loaded items, storing neither.
 */
#include "talvero/reports/immunization/immunization_record.h"

namespace vok::talvero {

int64_t ImmunizationRecord::et() const { return reg::leading_whole_number(items_.cod_etni()); }

char ImmunizationRecord::lcomorb() const { return reg::comorbidity_flag(items_.coded_items(), comorbidity_) ? 'T' : 'F'; }

}  // namespace vok::talvero
