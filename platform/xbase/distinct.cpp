#include "platform/xbase/distinct.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/xbase/table_writer.h"

namespace vok::xbase {

std::vector<uint32_t> distinct_rows(const dbf::Table& table) {
  // Open addressing over row numbers: a slot holds the first row of its content, and the
  // contents are compared in the table's own bytes, so nothing is allocated per row.
  constexpr uint32_t kEmpty = UINT32_MAX;
  const size_t length = table.record_length() - 1;  // without the delete flag
  const size_t capacity = std::bit_ceil(std::max<size_t>(16, size_t{table.record_count()} * 2));
  std::vector<uint32_t> slots(capacity, kEmpty);
  std::vector<uint32_t> firsts;
  table.scan([&](const dbf::Row& row) {
    const std::string_view content(row.data() + 1, length);
    size_t i = std::hash<std::string_view>{}(content) & (capacity - 1);
    for (; slots[i] != kEmpty; i = (i + 1) & (capacity - 1))
      if (std::memcmp(table.row(slots[i]).data() + 1, content.data(), length) == 0) return;
    slots[i] = row.recno();
    firsts.push_back(row.recno());
  });
  return firsts;
}

uint32_t distinct_to(const dbf::Table& table, const std::filesystem::path& dest) {
  return copy_rows(table, distinct_rows(table), dest);
}

}  // namespace vok::xbase
