#include "platform/xbase/repeated_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vok::xbase {
namespace {

// The groups as lists of rows.
std::vector<std::vector<uint32_t>> groups_of(const RepeatedKeys& found) {
  std::vector<std::vector<uint32_t>> out;
  for (size_t g = 0; g < found.groups(); ++g) out.emplace_back(found.group(g).begin(), found.group(g).end());
  return out;
}

// Keys of three bytes; "" leaves the row out.
TEST(FindRepeatedKeys, GroupsInKeyOrderEachInRowOrder) {
  const std::vector<std::string> keys = {"BB ", "AA ", "\xE9  ", "BB ", "", "AA ", "CC ", "AA ", "\xE9  ", "BB", "AA "};
  const RepeatedKeys found = find_repeated_keys(static_cast<uint32_t>(keys.size()), 3, [&](uint32_t r, char* key) {
    if (keys[r].empty()) return false;
    std::memset(key, ' ', 3);
    std::memcpy(key, keys[r].data(), keys[r].size());
    return true;
  });
  // "BB" is padded to "BB ", one of its group; the byte 0xE9 sorts after the letters; "CC " is alone.
  EXPECT_EQ(groups_of(found), (std::vector<std::vector<uint32_t>>{{1, 5, 7, 10}, {0, 3, 9}, {2, 8}}));
}

// Enough rows for the work to be split into parts: groups still come whole and in order.
TEST(FindRepeatedKeys, ManyRowsSplitIntoParts) {
  constexpr uint32_t kRows = 300000, kKeys = 1000;
  const auto key_text = [](uint32_t k) { return std::to_string(100000 + k); };
  const RepeatedKeys found = find_repeated_keys(kRows, 6, [&](uint32_t r, char* key) {
    if (r % kKeys == 999 && r != 999) return false;  // key 999 only once: not repeated
    std::memcpy(key, key_text(r % kKeys).data(), 6);
    return true;
  });
  ASSERT_EQ(found.groups(), size_t{kKeys - 1});
  for (uint32_t g = 0; g < found.groups(); ++g) {
    const auto rows = found.group(g);
    ASSERT_EQ(rows.size(), size_t{kRows / kKeys});
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], g + i * kKeys);
  }
}

}  // namespace
}  // namespace vok::xbase
