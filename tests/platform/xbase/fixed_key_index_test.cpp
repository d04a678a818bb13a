#include "platform/xbase/fixed_key_index.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::xbase {
namespace {

TEST(FixedKeyIndex, NumbersKeysInTheOrderAdded) {
  FixedKeyIndex index(3);
  EXPECT_EQ(index.find("ABC"), FixedKeyIndex::kNone);
  EXPECT_EQ(index.add("ABC"), 0u);
  EXPECT_EQ(index.add("AB "), 1u);
  EXPECT_EQ(index.add("ABC"), 0u);
  EXPECT_EQ(index.find("AB "), 1u);
  EXPECT_EQ(index.find("AB\0"), FixedKeyIndex::kNone);
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.key(1), "AB ");
}

// Every width, short keys compared as words and long ones byte by byte: keys that differ in
// one byte anywhere are different keys, and thousands of them outgrow the first table, or a
// table made room for half of them.
TEST(FixedKeyIndex, KeysDifferingInAnyOneByteStayApart) {
  for (const bool reserved : {false, true})
  for (const size_t width : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 18, 24, 25}) {
    SCOPED_TRACE(testing::Message() << width << (reserved ? " reserved" : ""));
    FixedKeyIndex index(width);
    std::vector<std::string> keys;
    for (size_t pos = 0; pos < width; ++pos) {
      for (int value = 0; value < 256; ++value) {
        std::string key(width, ' ');
        key[pos] = static_cast<char>(value);
        if (value != ' ') keys.push_back(key);
      }
    }
    keys.emplace_back(width, ' ');
    if (reserved) index.reserve(keys.size() / 2);
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(index.add(keys[i].data()), i);
    ASSERT_EQ(index.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(index.find(keys[i].data()), i);
      ASSERT_EQ(index.key(static_cast<uint32_t>(i)), keys[i]);
    }
  }
}

// The memo answers as the index does, for keys it has met and keys it has not, at widths it
// keeps and at one it passes on; thousands of keys share its entries.
TEST(FixedKeyMemo, AnswersAsItsIndex) {
  for (const size_t width : {1, 3, 6, 7, 9}) {
    SCOPED_TRACE(width);
    FixedKeyIndex index(width);
    std::vector<std::string> keys;
    for (int n = 0; n < 20000; ++n) {
      std::string key = std::to_string(n * 7919);
      key.resize(width, ' ');
      keys.push_back(key);
    }
    for (size_t i = 0; i < keys.size(); i += 2) index.add(keys[i].data());
    FixedKeyMemo memo(index);
    for (int round = 0; round < 2; ++round)
      for (const std::string& key : keys) ASSERT_EQ(memo.find(key.data()), index.find(key.data())) << key;
  }
}

}  // namespace
}  // namespace vok::xbase
