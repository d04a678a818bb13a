/*
 * Derives from the counting rules a cheap test that a record must pass before any rule can hold.
 * slot_texts_needed reduces a rule to texts of which one must occur; the constructor pools these,
 * picks bytes so that each text contains one, and notes where the slot fields lie. The test may
 * let through a record that no rule counts but must not hold back one that could count, so a rule
 * without known texts turns the byte search off.
 */
#include "talvero/reports/immunization/superseded/slot_byte_filter.h"

#include <algorithm>
#include <map>

#include "register/care_record.h"

namespace vok::talvero {
namespace {

using Texts = std::optional<std::vector<std::string>>;

// A blank or a ";" may come from the fitting of a field or the joining of the slots, not
// from the slot fields themselves: neither stands for a text.
bool stands_for_text(char c) { return c != ' ' && c != ';'; }

// Texts of which each holds a byte that may stand for it.
Texts texts_of(const std::vector<std::string>& texts) {
  // One text made only of blanks or semicolons, or empty, voids the whole list, since the
  // predicate might hold by that text with no searchable byte present.
  if (texts.empty() || !std::ranges::all_of(texts, [](const std::string& t) { return std::ranges::any_of(t, stands_for_text); }))
    return std::nullopt;
  return texts;
}

Texts predicate_texts(const RulePredicate& p) {
  using K = RulePredicate::Kind;
  switch (p.kind) {
    case K::Typed:
    case K::Untyped: return texts_of({p.text});
    case K::AnyTyped:
    case K::Code: return texts_of(p.codes);
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<std::string>> slot_texts_needed(const CountingRule& rule) {
  std::vector<Texts> stack;
  // The condition is in postfix order: predicates push, operators combine the top of the stack.
  for (const RuleStep& step : rule.condition) {
    if (step.op == RuleStep::Op::Predicate) {
      stack.push_back(predicate_texts(rule.predicates[step.predicate]));
      continue;
    }
    if (stack.size() < (step.op == RuleStep::Op::Not ? 1u : 2u)) return std::nullopt;  // no condition the parser makes
    if (step.op == RuleStep::Op::Not) {
      // A negation can hold just because the texts are absent, so it needs none of them.
      stack.back() = std::nullopt;
      continue;
    }
    Texts right = std::move(stack.back());
    stack.pop_back();
    Texts& left = stack.back();
    if (step.op == RuleStep::Op::And) {
      // Both sides must hold, so either list will do: {"A","B"} and {"C"} leave {"C"}. An unknown
      // side gives way to the known one.
      if (!left || (right && right->size() < left->size())) left = std::move(right);
    } else if (!left || !right) {
      left = std::nullopt;
    } else {
      // Either side may make the rule hold, so the texts of both are needed; one unknown side
      // makes the whole unknown.
      left->insert(left->end(), right->begin(), right->end());
    }
  }
  if (stack.size() != 1) return std::nullopt;
  return std::move(stack.back());
}

SlotByteFilter::SlotByteFilter(const dbf::Table& records, std::initializer_list<const RuleTable*> tables)
    : edad_(records.field("edad")) {
  std::vector<std::string> texts;
  bool every_rule = true;
  for (const RuleTable* table : tables)
    for (const CountingRule& rule : table->rules) {
      const auto [from, to] = rule_ages(rule);
      // The range spans all rules, gaps included: 5 to 10 and 20 to 30 give 5 to 30. If no rule
      // has an age range, the starting values remain and may_count refuses every record.
      if (from <= to) ages_ = {std::min(ages_.first, from), std::max(ages_.second, to)};
      if (const Texts needed = slot_texts_needed(rule)) texts.insert(texts.end(), needed->begin(), needed->end());
      else every_rule = false;
    }
  by_bytes_ = every_rule && !texts.empty();
  if (!by_bytes_) return;
  // Few bytes, each standing for as many texts as it can: the byte in most of the texts left,
  // the first met on a tie.
  std::vector<bool> covered(texts.size(), false);
  // For "90649", "90657" and "Z258" the bytes 9, 0, 6 and 5 each occur in two texts; 9 is met
  // first and covers two, then Z covers the last. Each text left has a usable byte, so `order` is
  // not empty and every round covers at least one.
  for (size_t left = texts.size(); left > 0;) {
    std::map<char, size_t> in;
    std::string order;
    for (size_t t = 0; t < texts.size(); ++t) {
      if (covered[t]) continue;
      std::string seen;
      for (const char c : texts[t])
        if (stands_for_text(c) && seen.find(c) == std::string::npos) {
          seen += c;
          if (in[c]++ == 0) order += c;
        }
    }
    const char key = *std::ranges::max_element(order, [&](char a, char b) { return in[a] < in[b]; });
    key_[static_cast<unsigned char>(key)] = true;
    for (size_t t = 0; t < texts.size(); ++t)
      if (!covered[t] && texts[t].find(key) != std::string::npos) covered[t] = true, --left;
  }
  // With more than four keys word_keys_ stays 0 and may_count looks up byte by byte.
  const std::string keys = key_bytes();
  if (keys.size() <= kWordKeys)
    for (const char c : keys) repeated_keys_[word_keys_++] = 0x0101010101010101u * static_cast<unsigned char>(c);
  const reg::SlotFields slots(records);
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (const reg::Slot& s : slots)
    for (const dbf::Field* f : {&s.diagnost, &s.codigo, &s.labconf}) spans.emplace_back(f->offset, f->length);
  // Joining compares only with the last span, so the spans must be in order of offset: (10,3) and
  // (13,5) become (10,8).
  std::ranges::sort(spans);
  for (const auto& [offset, length] : spans)
    if (!spans_.empty() && spans_.back().first + spans_.back().second >= offset)
      spans_.back().second = std::max(spans_.back().second, offset + length - spans_.back().first);
    else
      spans_.emplace_back(offset, length);
}

std::string SlotByteFilter::key_bytes() const {
  std::string out;
  for (size_t c = 0; c < key_.size(); ++c)
    if (key_[c]) out += static_cast<char>(c);
  return out;
}

}  // namespace vok::talvero
