#pragma once
// A list's event rules made into tests on a record's six items. The rules test only the
// encoded age and texts of the ";" string, and a text without ";" occurs in that string
// only inside one slot's 10-character item: each distinct item is sought once for every
// text (a bit per text) and its bits are kept, so that a record is the union of its items'
// bits, and a rule is tried only when the record holds one of its texts.

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "register/care_record.h"
#include "talvero/records/rule_table.h"

namespace vok::talvero::child_lists {

class EventTests {
 public:
  // Compiles `table`, whose rules name targets col01 ... Throws std::logic_error for a rule
  // with another predicate than an age or a text of the ";" string, a text holding ";" or
  // longer than an item, more than 64 distinct texts, a per-slot rule or a case list.
  explicit EventTests(const RuleTable& table);

  // The encoded ages outside which no rule holds, both ends included.
  std::pair<int64_t, int64_t> ages() const { return ages_; }

  // The most columns one record can stamp: every rule's targets.
  size_t most_stamps() const { return columns_.size(); }

  // The texts `item` (one slot's 10 characters) holds, a bit per text.
  uint64_t texts_in(std::string_view item) const;

  // Calls stamp(c) for each event column c (0 for col01) of each rule that holds for a
  // record of encoded age `age` whose items hold the texts `texts`, in rule order.
  template <class Stamp>
  void for_each_met(int64_t age, uint64_t texts, Stamp&& stamp) const {
    if (texts == 0 && every_rule_needs_text_) return;
    for (const Rule& r : rules_) {
      if (age < r.from || age > r.to || (r.needs_text && (texts & r.texts) == 0)) continue;
      if (holds(r, age, texts))
        for (uint32_t c = r.first_column; c < r.end_column; ++c) stamp(columns_[c]);
    }
  }

 private:
  struct Step {
    enum class Op : uint8_t { Age, Text, And, Or, Not } op;
    int64_t from = 0, to = 0;  // Age
    uint64_t bit = 0;          // Text
  };
  struct Rule {
    uint32_t first_step, end_step;      // in steps_
    uint32_t first_column, end_column;  // in columns_
    int64_t from, to;                   // rule_ages()
    uint64_t texts;                     // the texts the condition reads
    bool needs_text;                    // it holds for no record without one of them
  };
  bool holds(const Rule& r, int64_t age, uint64_t texts) const;
  // The texts as a table of open addressing by their bytes and length, so that an item is
  // sought with one look-up for each place a text of each length can stand in it.
  struct TextPlace {
    uint64_t head = 0, tail = 0;  // the text's bytes, blank-padded to 10, as two numbers
    uint8_t length = 0xFF;        // 0xFF: a free place
    uint64_t bit = 0;
  };
  void index_texts();
  uint64_t text_bit(const char* at, size_t length) const;

  std::vector<std::string> texts_;
  std::vector<TextPlace> text_places_;
  std::vector<size_t> text_lengths_;  // the lengths of the texts, each once
  std::vector<Step> steps_;
  std::vector<uint32_t> columns_;
  std::vector<Rule> rules_;
  std::pair<int64_t, int64_t> ages_{1, 0};
  bool every_rule_needs_text_ = true;
};

// The texts of a record's items, each distinct item sought once while it stays in a small
// table of recent items (the same items come back record after record). One per thread.
class RecordTexts {
 public:
  explicit RecordTexts(const EventTests& tests)
      : tests_(tests), blank_texts_(tests.texts_in(std::string_view(kBlankItem, reg::kItemLength))), memo_(kPlaces) {}

  // The texts any of the six items of `items` holds.
  uint64_t of(const reg::CodedItems& items);

 private:
  static constexpr char kBlankItem[] = "          ";
  static constexpr unsigned kBits = 13;
  static constexpr size_t kPlaces = size_t{1} << kBits;
  struct Place {
    uint64_t head = 0;  // the item's first 8 bytes and its last 2
    uint16_t tail = 0;
    bool filled = false;
    uint64_t texts = 0;
  };
  const EventTests& tests_;
  uint64_t blank_texts_;  // of an empty slot, the most frequent item
  std::vector<Place> memo_;
};

}  // namespace vok::talvero::child_lists
