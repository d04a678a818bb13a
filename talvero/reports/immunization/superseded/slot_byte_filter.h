#pragma once
// A test of a record's raw bytes that passes over, before its slots are decoded, a record no
// rule of a register's tables can count. Every rule that needs a text of the slots (a text of
// the ";" string or of the untyped one, a code) needs its bytes in the slot fields: a record
// whose slot fields hold none of the bytes chosen to stand for those texts, or whose encoded
// age lies outside the ages where any rule holds, meets no rule.

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/records/rule_table.h"

namespace vok::talvero {

// The texts one of which `rule` can't hold without, each occurring among the record's slot
// fields; none known (a rule that may hold without any) gives nullopt. An "and" takes the
// fewer texts of its sides, an "or" both sides' when both have some, a "not" none.
std::optional<std::vector<std::string>> slot_texts_needed(const CountingRule& rule);

class SlotByteFilter {
 public:
  // For the records of `records` (a year care table) met by the rules of `tables`. Without a
  // text needed by every rule, only the ages pass records over.
  SlotByteFilter(const dbf::Table& records, std::initializer_list<const RuleTable*> tables);

  // False only for a record that no rule can count.
  bool may_count(const dbf::Row& row) const {
    const int64_t age = row.integer(edad_);
    if (age < ages_.first || age > ages_.second) return false;
    if (!by_bytes_) return true;
    const char* data = row.data();
    for (const auto& [offset, length] : spans_) {
      const char* p = data + offset;
      const char* const end = p + length;
      // Eight bytes at a time against a few key bytes: most records hold none of them.
      if (word_keys_ > 0)
        for (; end - p >= 8; p += 8) {
          uint64_t word;
          std::memcpy(&word, p, 8);
          if (word_holds_key(word)) return true;
        }
      for (; p < end; ++p)
        if (key_[static_cast<unsigned char>(*p)]) return true;
    }
    return false;
  }

  // The bytes the slot fields are searched for: empty when ages alone decide.
  std::string key_bytes() const;

 private:
  dbf::Field edad_;
  std::pair<int64_t, int64_t> ages_{INT64_MAX, INT64_MIN};
  bool by_bytes_ = false;
  std::array<bool, 256> key_{};
  // Up to kWordKeys key bytes, each repeated in every byte of a word; none when there are more.
  static constexpr size_t kWordKeys = 4;
  std::array<uint64_t, kWordKeys> repeated_keys_{};
  size_t word_keys_ = 0;
  bool word_holds_key(uint64_t word) const {
    constexpr uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    for (size_t k = 0; k < word_keys_; ++k) {
      const uint64_t x = word ^ repeated_keys_[k];  // a zero byte where the word holds the key
      if (((x - kOnes) & ~x & kHighs) != 0) return true;
    }
    return false;
  }
  std::vector<std::pair<uint32_t, uint32_t>> spans_;  // the slot fields' bytes, adjacent ones joined
};

}  // namespace vok::talvero
