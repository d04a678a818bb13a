/*
 * Compiles each event rule into a short postfix program and finds the rules a record meets without
 * searching its string once per rule. The constructor numbers the distinct texts, turns the
 * conditions into steps and, last, indexes the texts by hash. For a record, RecordTexts::of joins
 * the text bits of its items, asking texts_in only for an item its memo does not hold. That word
 * and the encoded age go to for_each_met, which runs holds on the rules left by its quick tests. A
 * text's bit is its position in texts_, so steps, index and memo agree only while that list stays
 * unchanged.
 */
#include "talvero/reports/programmes/child_health/lists/event_tests.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vok::talvero::child_lists {
namespace {

// Each text owns one bit of a uint64_t, so a 65th would have none.
constexpr size_t kMaxTexts = 64;
constexpr size_t kMaxDepth = 64;  // the condition's values are kept as bits of one word
constexpr unsigned kTextBits = 8;  // places for 4 times the most texts

// The column of target "colNN": NN - 1.
uint32_t column_of(const std::string& target) {
  uint32_t nn = 0;
  const char* end = target.data() + target.size();
  // The digits must run to the end of the target: "col07" gives 6, while "col", "col7x" and
  // "col00" throw. A number too large for nn leaves it 0 and throws as well.
  if (target.size() <= 3 || target.compare(0, 3, "col") != 0 ||
      std::from_chars(target.data() + 3, end, nn).ptr != end || nn == 0)
    throw std::logic_error(fmt::format("an event rule names the target {}", target));
  return nn - 1;
}

// Both neighbours stop at the ends of the type, where a further step would overflow.
int64_t before(int64_t v) { return v == std::numeric_limits<int64_t>::min() ? v : v - 1; }
int64_t after(int64_t v) { return v == std::numeric_limits<int64_t>::max() ? v : v + 1; }

}  // namespace

EventTests::EventTests(const RuleTable& table) {
  using Kind = RulePredicate::Kind;
  for (const CountingRule& rule : table.rules) {
    if (rule.per_slot || rule.case_list != 0)
      throw std::logic_error(fmt::format("the event rule of line {} is not a plain rule", rule.line));
    Rule r{};
    r.first_step = static_cast<uint32_t>(steps_.size());
    // Counts the values on the evaluation stack: a test adds one, And and Or turn two into one,
    // Not keeps the count.
    size_t depth = 0;
    for (const RuleStep& s : rule.condition) {
      Step step{};
      switch (s.op) {
        case RuleStep::Op::And: step.op = Step::Op::And; --depth; break;
        case RuleStep::Op::Or: step.op = Step::Op::Or; --depth; break;
        case RuleStep::Op::Not: step.op = Step::Op::Not; break;
        case RuleStep::Op::Predicate: {
          const RulePredicate& p = rule.predicates[s.predicate];
          if (p.kind == Kind::Age) {
            step = {Step::Op::Age, p.from, p.to, 0};
          } else if (p.kind == Kind::Typed && p.text.size() <= reg::kItemLength &&
                     p.text.find(';') == std::string::npos) {
            auto at = std::find(texts_.begin(), texts_.end(), p.text);
            if (at == texts_.end()) {
              if (texts_.size() == kMaxTexts) throw std::logic_error("the event rules seek too many texts");
              at = texts_.insert(texts_.end(), p.text);
            }
            // Rules that seek the same text share its bit, so an item is searched for it once.
            step = {Step::Op::Text, 0, 0, uint64_t{1} << (at - texts_.begin())};
            // A text under a Not is counted too: r.texts holds whatever can change the condition's
            // value, not only what makes it true.
            r.texts |= step.bit;
          } else {
            throw std::logic_error(fmt::format("the event rule of line {} tests what a list does not", rule.line));
          }
          if (++depth > kMaxDepth) throw std::logic_error("an event rule is too deep");
          break;
        }
      }
      steps_.push_back(step);
    }
    r.end_step = static_cast<uint32_t>(steps_.size());
    r.first_column = static_cast<uint32_t>(columns_.size());
    for (const std::string& target : rule.targets) columns_.push_back(column_of(target));
    r.end_column = static_cast<uint32_t>(columns_.size());
    std::tie(r.from, r.to) = rule_ages(rule);
    ages_ = widest_ages(ages_, {r.from, r.to});
    // The condition's value without any text changes only where one of its age tests does.
    std::vector<int64_t> probes = {std::numeric_limits<int64_t>::min(), 0, std::numeric_limits<int64_t>::max()};
    for (uint32_t i = r.first_step; i < r.end_step; ++i)
      if (steps_[i].op == Step::Op::Age)
        probes.insert(probes.end(), {before(steps_[i].from), steps_[i].from, steps_[i].to, after(steps_[i].to)});
    // Example: "age 101 to 101 and a text" is false at 100, 101 and 102 without the text, so the
    // rule needs it; with "not a text" it holds at 101 and must be tried on records without texts
    // too.
    r.needs_text = std::none_of(probes.begin(), probes.end(), [&](int64_t age) { return holds(r, age, 0); });
    every_rule_needs_text_ = every_rule_needs_text_ && r.needs_text;
    rules_.push_back(r);
  }
  // Must follow the loop, since the index takes its bits from the finished list of texts.
  index_texts();
}

bool EventTests::holds(const Rule& r, int64_t age, uint64_t texts) const {
  uint64_t stack = 0;  // the top value in bit 0
  for (uint32_t i = r.first_step; i < r.end_step; ++i) {
    const Step& s = steps_[i];
    switch (s.op) {
      case Step::Op::Age: stack = stack << 1 | (s.from <= age && age <= s.to); break;
      case Step::Op::Text: stack = stack << 1 | ((texts & s.bit) != 0); break;
      // And and Or drop the two top values and push their result: from binary 10 (true below,
      // false on top) And leaves 0 and Or leaves 1.
      case Step::Op::And: stack = (stack >> 2) << 1 | (stack & (stack >> 1) & 1); break;
      case Step::Op::Or: stack = (stack >> 2) << 1 | ((stack | (stack >> 1)) & 1); break;
      case Step::Op::Not: stack ^= 1; break;
    }
  }
  return (stack & 1) != 0;
}

namespace {

// The `length` bytes at `at`, blank-padded to an item's 10, as two numbers.
std::pair<uint64_t, uint64_t> text_key(const char* at, size_t length) {
  // `length` is at most 10 here, so the buffer always holds the bytes and the second number is two
  // of them and six blanks. "AB" and "AB " give the same pair, which is why look-ups compare the
  // length as well.
  char bytes[16];
  std::memset(bytes, ' ', sizeof bytes);
  std::memcpy(bytes, at, length);
  uint64_t head, tail;
  std::memcpy(&head, bytes, sizeof head);
  std::memcpy(&tail, bytes + sizeof head, sizeof tail);
  return {head, tail};
}

size_t text_hash(uint64_t head, uint64_t tail, size_t length) {
  return ((head ^ (tail * 0xC2B2'AE3D'27D4'EB4Fu) ^ length) * 0x9E37'79B9'7F4A'7C15u) >> (64 - kTextBits);
}

}  // namespace

void EventTests::index_texts() {
  text_places_.assign(size_t{1} << kTextBits, TextPlace{});
  for (size_t i = 0; i < texts_.size(); ++i) {
    const auto [head, tail] = text_key(texts_[i].data(), texts_[i].size());
    // A taken place sends the text to the next free one, wrapping at 256. With at most 64 texts a
    // free place always remains, which also ends the search in text_bit.
    size_t at = text_hash(head, tail, texts_[i].size());
    while (text_places_[at].length != 0xFF) at = (at + 1) & (text_places_.size() - 1);
    text_places_[at] = {head, tail, static_cast<uint8_t>(texts_[i].size()), uint64_t{1} << i};
    if (std::find(text_lengths_.begin(), text_lengths_.end(), texts_[i].size()) == text_lengths_.end())
      text_lengths_.push_back(texts_[i].size());
  }
}

uint64_t EventTests::text_bit(const char* at, size_t length) const {
  const auto [head, tail] = text_key(at, length);
  for (size_t place = text_hash(head, tail, length);; place = (place + 1) & (text_places_.size() - 1)) {
    const TextPlace& p = text_places_[place];
    if (p.length == 0xFF) return 0;
    if (p.length == length && p.head == head && p.tail == tail) return p.bit;
  }
}

uint64_t EventTests::texts_in(std::string_view item) const {
  uint64_t found = 0;
  // A text of 3 characters can begin at places 0 to 7 of a 10-character item, which makes 8
  // look-ups however many texts have that length.
  for (const size_t length : text_lengths_)
    for (size_t at = 0; at + length <= item.size(); ++at) found |= text_bit(item.data() + at, length);
  return found;
}

uint64_t RecordTexts::of(const reg::CodedItems& items) {
  uint64_t found = 0;
  for (size_t k = 1; k <= reg::kSlots; ++k) {
    const std::string_view item = items.item(k);
    uint64_t head;
    uint16_t tail;
    std::memcpy(&head, item.data(), sizeof head);
    std::memcpy(&tail, item.data() + sizeof head, sizeof tail);
    if (head == 0x2020'2020'2020'2020u && tail == 0x2020u) {
      found |= blank_texts_;
      continue;
    }
    // Each item has a single place among the 8192. Two items that fall on the same one replace
    // each other, which costs a new search but no wrong bits, since all 10 bytes are compared.
    Place& p = memo_[((head ^ (uint64_t{tail} << 48 | tail)) * 0x9E37'79B9'7F4A'7C15u) >> (64 - kBits)];
    if (!p.filled || p.head != head || p.tail != tail) p = {head, tail, true, tests_.texts_in(item)};
    found |= p.texts;
  }
  return found;
}

}  // namespace vok::talvero::child_lists
