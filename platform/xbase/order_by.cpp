/*
 * Adds the sort keys to one encoder in the order given, then lets SortedKeys order the table's
 * rows by it.
 */
#include "platform/xbase/order_by.h"

#include "platform/xbase/sorted_keys.h"

namespace vok::xbase {

std::vector<uint32_t> order_rows(const dbf::Table& table, const std::vector<SortKey>& keys) {
  KeyEncoder encoder(table);
  for (const SortKey& k : keys) {
    const dbf::Field f = table.field(k.field);
    encoder.add(f, k.descending, 0, f.null_bit >= 0);
  }
  return SortedKeys(table, encoder).take_rows();
}

}  // namespace vok::xbase
