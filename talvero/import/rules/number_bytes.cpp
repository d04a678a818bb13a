/*
 * Formats a range of whole numbers once through a scratch record and joins their field bytes, so
 * set() finds one by offset: with first 2 and length 3, value 5 starts at byte 9.
 */
#include "talvero/import/rules/number_bytes.h"

namespace vok::talvero {

NumberBytes::NumberBytes(const dbf::Table& table, const dbf::Field& field, int first, int last)
    : field_(field), first_(first), last_(last) {
  dbf::RecordBuffer record = table.blank_record();
  for (int value = first; value <= last; ++value) {
    record.set_number(field, value);
    bytes_ += record.row().raw(field);
  }
}

}  // namespace vok::talvero
