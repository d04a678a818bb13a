#pragma once
// The stored bytes of the small whole numbers of one numeric field, formatted once: the
// import's passes write an age, a slot number or a cell's row and column into every row.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/dbf/table.h"

namespace vok::talvero {

class NumberBytes {
 public:
  // The numbers first to last (first <= last) of `field`, a field of `table`, as
  // RecordBuffer::set_number() writes them.
  NumberBytes(const dbf::Table& table, const dbf::Field& field, int first, int last);

  // Writes `value` into the field of `out`, a record of the table, exactly as
  // set_number() does: from the bytes worked out for a whole number in range, else by
  // set_number() itself.
  void set(dbf::RecordBuffer& out, double value) const {
    if (value >= first_ && value <= last_ && value == static_cast<int>(value) && !(value == 0 && std::signbit(value))) {
      const size_t at = static_cast<size_t>(static_cast<int>(value) - first_) * field_.length;
      std::memcpy(out.bytes().data() + field_.offset, bytes_.data() + at, field_.length);
      return;
    }
    out.set_number(field_, value);
  }

 private:
  dbf::Field field_;
  int first_, last_;
  std::string bytes_;  // the field's bytes for first, first + 1, ... last, end to end
};

}  // namespace vok::talvero
