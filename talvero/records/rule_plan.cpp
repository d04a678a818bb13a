#include "talvero/records/rule_plan.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/dbf/compare.h"
#include "register/care_record.h"
#include "register/comorbidity.h"
#include "talvero/records/code_rules.h"

namespace vok::talvero {
namespace {

using Kind = RulePredicate::Kind;
using Compare = RulePredicate::Compare;

std::string padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// A code of 6 bytes as a number, for the index by code.
uint64_t code_key(std::string_view code6) {
  uint64_t key = 0;
  std::memcpy(&key, code6.data(), std::min<size_t>(code6.size(), 6));
  return key;
}

// The code of an empty slot: a record's blank codes lead to nothing.
const uint64_t kBlankCode = code_key("      ");

// text.starts_with(prefix) for the few bytes of a sheet prefix, without a call to memcmp.
bool starts_with_short(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

// letters.find(c) != npos for the few letters of a condition, without a call to memchr.
bool holds_letter(std::string_view letters, char c) {
  for (const char l : letters)
    if (l == c) return true;
  return false;
}

// True when the `field` is one of `texts` (trailing blanks aside), given as
// dbf::trim_right() leaves them; compared without a call, for a test of every record.
bool one_of(std::string_view field, const std::vector<std::string>& trimmed) {
  size_t n = field.size();
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  for (const std::string& t : trimmed) {
    if (t.size() != n) continue;
    size_t i = 0;
    while (i < n && t[i] == field[i]) ++i;
    if (i == n) return true;
  }
  return false;
}

// Whether the code as stored, a leading blank included, begins with the prefix (which holds
// no blank); compared without a call, for a test of every slot.
bool code_begins(std::string_view code, std::string_view prefix) {
  if (code.size() < prefix.size()) return false;
  for (size_t j = 0; j < prefix.size(); ++j)
    if (code[j] != prefix[j]) return false;
  return true;
}

// The first slot (1 to 6) of type `type` (blank: any) whose code, as stored, begins with
// `text`; 0 when there is none.
size_t slot_beginning(const RecordItems& r, char type, std::string_view text) {
  for (size_t k = 1; k <= reg::kSlots; ++k) {
    const std::string_view item = r.item(k);
    if ((type == ' ' || item[0] == type) && item.substr(1, reg::kCodeLength).starts_with(text)) return k;
  }
  return 0;
}

// The lab value of slot k (1 to 6), read in the ";" string without a check of its bounds.
const char* slot_lab(const RecordItems& r, size_t k) {
  return r.coded().data() + (k - 1) * (reg::kItemLength + 1) + 1 + reg::kCodeLength;
}

// dbf::is_blank() of a slot's 10-character item read as two words, its first 8 bytes and its
// last 2: a byte is blank when it is ' ' or '\0', the two bytes that turn to ' ' with its
// 0x20 bit set.
bool blank_words(uint64_t head, uint16_t tail) {
  return (head | 0x2020'2020'2020'2020u) == 0x2020'2020'2020'2020u && (tail | 0x2020u) == 0x2020u;
}

// Two lab values of 3 characters are equal.
bool same_lab(const char* a, const char* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool compares(double value, Compare compare, double number) {
  switch (compare) {
    case Compare::Equal: return value == number;
    case Compare::NotEqual: return value != number;
    case Compare::Less: return value < number;
    case Compare::LessEqual: return value <= number;
    case Compare::Greater: return value > number;
    case Compare::GreaterEqual: return value >= number;
  }
  return false;
}

// What a rule can't hold without: one of these codes, texts or text predicates.
struct Needs {
  std::vector<uint64_t> codes;
  std::vector<uint32_t> literals;
  std::vector<uint32_t> other_texts;  // atoms
  // What indexing a rule by these needs costs a record: a code or a text of the ";" string
  // is found as the record is read, a text predicate of its own is tested for every record.
  size_t cost() const { return codes.size() + literals.size() + 16 * other_texts.size(); }
  void add(const Needs& other) {
    codes.insert(codes.end(), other.codes.begin(), other.codes.end());
    literals.insert(literals.end(), other.literals.begin(), other.literals.end());
    other_texts.insert(other_texts.end(), other.other_texts.begin(), other.other_texts.end());
  }
};

std::string atom_key(const RulePredicate& p, bool per_slot) {
  std::string key = fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|", static_cast<int>(p.kind), p.type, p.text, p.letters,
                                static_cast<int>(p.compare), p.number, p.from, p.to, per_slot, p.slot);
  for (const std::string& c : p.codes) key += c + "|";
  return key;
}

}  // namespace

RulePlan::RulePlan(const RuleTable& table) : decimal_labs_(table.decimal_labs), case_lists_(table.case_lists) {
  for (const CountingRule& source : table.rules) {
    CompiledRule rule;
    rule.case_list = source.case_list;
    rule.per_slot = source.per_slot;
    rule.first_slot_only = source.first_slot_only;
    rule.action = source.action;
    rule.action_code = code_key(padded(source.action.code, reg::kCodeLength));
    if (source.action.kind == RuleAction::Kind::AddLabAt) rule.action_literal = add_literal(source.action.code);
    if (source.action.kind == RuleAction::Kind::AddLabAfterFirst)
      for (const std::string& code : source.action.codes) rule.action_literals.push_back(add_literal(code));
    if (source.action.kind == RuleAction::Kind::AddSlotsIn)
      for (const std::string& code : source.action.codes)
        rule.action_codes.push_back(code_key(padded(code, reg::kCodeLength)));
    rule.condition = source.condition;
    for (const RulePredicate& p : source.predicates) rule.atoms.push_back(add_atom(p, source.per_slot));
    compile_tests(rule);
    for (const std::string& name : source.targets) {
      const auto [it, added] = target_numbers_.try_emplace(name, static_cast<uint32_t>(targets_.size()));
      if (added) targets_.push_back(name);
      rule.targets.push_back(it->second);
    }
    if (source.action.kind == RuleAction::Kind::OncePerson || source.action.kind == RuleAction::Kind::OnceEstablishment) {
      once_.resize(targets_.size());
      for (size_t t = 0; t < rule.targets.size(); ++t) {
        const OnceCount::Kind kind = source.action.kind == RuleAction::Kind::OnceEstablishment ? OnceCount::Kind::Establishment
                                     : t == 0 ? OnceCount::Kind::Person
                                              : OnceCount::Kind::PersonWithoutDocument;
        once_[rule.targets[t]] = OnceCount{kind, source.action.activity, source.action.index};
      }
    }
    ages_ = widest_ages(ages_, rule_ages(source));
    rules_.push_back(std::move(rule));
    rule_reach_.push_back({source.band_from, source.band_to, 0});
    find_reach(static_cast<uint32_t>(rules_.size() - 1));
    index_rule(static_cast<uint32_t>(rules_.size() - 1));
  }
  build_automaton();
  // A record-level predicate on codes holds exactly when a slot holding one of its codes
  // matches it, so it is decided as the record's codes are read.
  for (uint32_t a = 0; a < atoms_.size(); ++a) {
    Atom& atom = atoms_[a];
    const RulePredicate& p = atom.predicate;
    // A list of texts holds once one of them is found.
    if (p.kind == Kind::AnyTyped && atom.items.empty()) {
      atom.decided_by_texts = true;
      literal_atoms_.resize(literals_.size());
      for (const uint32_t literal : atom.literals) literal_atoms_[literal].push_back(a);
      continue;
    }
    // So is a list of whole items as the codes are read.
    if (p.kind == Kind::AnyTyped && atom.literals.empty() && !atom.items.empty()) {
      atom.decided_by_slots = true;
      for (const Atom::WholeItem& item : atom.items)
        by_code_[item.code].decided.push_back({a, item.type, true, {item.lab[0], item.lab[1], item.lab[2]}});
      continue;
    }
    if (atom.per_slot || (p.kind != Kind::Code && p.kind != Kind::Item)) continue;
    // The record's blank codes are not read so; a predicate on a blank code is worked out.
    if (std::find(atom.code_keys.begin(), atom.code_keys.end(), code_key("      ")) != atom.code_keys.end()) continue;
    atom.decided_by_slots = true;
    SlotDecided d{a, p.type, p.kind == Kind::Item, {' ', ' ', ' '}};
    if (d.with_lab) std::copy_n(atom.padded_text.data() + 1 + reg::kCodeLength, reg::kLabLength, d.lab);
    for (const uint64_t code : atom.code_keys) by_code_[code].decided.push_back(d);
  }
  build_code_places();
  resolve_must_codes();
  index_pairs();
  make_heads();
  group_lists();
}

void RulePlan::group_lists() {
  std::map<std::tuple<int64_t, int64_t, char>, uint32_t> numbers;
  const auto grouped = [&](std::vector<uint32_t>& rules) {
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> groups;  // in the order they first come
    for (const uint32_t rule : rules) {
      const RuleReach& r = rule_reach_[rule];
      const auto [it, added] = numbers.try_emplace({r.from, r.to, r.sex}, static_cast<uint32_t>(reaches_.size()));
      if (added) reaches_.push_back(r);
      auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == it->second; });
      if (group == groups.end()) group = groups.insert(groups.end(), {it->second, {}});
      group->second.push_back(rule);
    }
    rules.clear();
    for (const auto& [reach, members] : groups) {
      rules.push_back(reach);
      rules.push_back(static_cast<uint32_t>(members.size()));
      rules.insert(rules.end(), members.begin(), members.end());
    }
  };
  if (!always_.empty()) {
    const auto [it, added] = numbers.try_emplace({INT64_MIN, INT64_MAX, char{0}}, static_cast<uint32_t>(reaches_.size()));
    if (added) reaches_.push_back({INT64_MIN, INT64_MAX, 0});
    for (int64_t age = 0; age < kAgeTable; ++age)
      for (const char sex : {'F', 'M'}) {
        std::vector<uint32_t> list{it->second, 0};
        for (const uint32_t rule : always_) {
          const RuleReach& r = rule_reach_[rule];
          if (r.from <= age && age <= r.to && (r.sex == 0 || r.sex == sex)) list.push_back(rule);
        }
        list[1] = static_cast<uint32_t>(list.size() - 2);
        always_by_age_.push_back(std::move(list));
      }
  }
  grouped(always_);
  for (ByCode& entry : code_entries_) grouped(entry.rules);
  for (std::vector<uint32_t>& rules : by_literal_) grouped(rules);
  for (ByCode& entry : code_entries_)
    for (Partner& p : entry.partners) grouped(p.rules);
  for (std::vector<Partner>& partners : literal_partners_)
    for (Partner& p : partners) grouped(p.rules);
  for (auto& [atom, rules] : by_other_text_) grouped(rules);
}

void RulePlan::make_heads() {
  for (const CompiledRule& rule : rules_) {
    heads_.push_back({static_cast<uint32_t>(tests_.size()), rule.first, rule.case_list, rule.per_slot,
                      rule.first_slot_only, !rule.slot_codes.empty()});
    tests_.insert(tests_.end(), rule.tests.begin(), rule.tests.end());
  }
  for (const Atom& atom : atoms_) {
    const RulePredicate& p = atom.predicate;
    AtomHead head{p.kind, atom.per_slot, atom.decided_by_slots || atom.decided_by_texts, 0, {}, atom.literal, p.from, p.to};
    if (p.letters.size() <= sizeof head.letters) {
      head.letter_count = static_cast<uint8_t>(p.letters.size());
      std::copy(p.letters.begin(), p.letters.end(), head.letters);
    }
    atom_heads_.push_back(head);
  }
}

void RulePlan::build_code_places() {
  if (by_code_.empty()) return;
  size_t places = 2;
  code_shift_ = 63;
  while (places < 2 * by_code_.size()) {
    places *= 2;
    --code_shift_;
  }
  code_places_.assign(places, kNoCode);
  code_entries_.assign(places, {});
  for (auto& [code, entry] : by_code_) {
    size_t at = (code * 0x9E37'79B9'7F4A'7C15u) >> code_shift_;
    while (code_places_[at] != kNoCode) at = (at + 1) & (places - 1);
    code_places_[at] = code;
    code_entries_[at] = std::move(entry);
  }
  by_code_.clear();
}

void RulePlan::resolve_must_codes() {
  for (size_t r = 0; r < must_.size(); ++r) {
    auto free = std::find(must_[r].begin(), must_[r].end(), kNoKey);
    for (const uint64_t code : must_codes_[r])
      *free++ = kCodeKey | static_cast<uint32_t>(by_code(code) - code_entries_.data());
  }
  must_codes_.clear();
}

void RulePlan::index_pairs() {
  literal_partners_.resize(literals_.size());
  std::map<uint32_t, size_t> needing;  // per key, the rules that need it
  for (const std::array<uint32_t, kMustKeys>& keys : must_)
    for (const uint32_t key : keys)
      if (key != kNoKey) ++needing[key];
  for (const uint32_t rule : paired_) {
    std::array<uint32_t, kMustKeys> keys = must_[rule];
    const auto end = std::find(keys.begin(), keys.end(), kNoKey);
    std::stable_sort(keys.begin(), end, [&](uint32_t a, uint32_t b) { return needing[a] < needing[b]; });
    std::vector<Partner>& partners = (keys[0] & kCodeKey) != 0 ? code_entries_[keys[0] & ~kCodeKey].partners
                                                               : literal_partners_[keys[0]];
    auto it = std::find_if(partners.begin(), partners.end(), [&](const Partner& p) { return p.key == keys[1]; });
    if (it == partners.end()) it = partners.insert(partners.end(), {keys[1], {}});
    it->rules.push_back(rule);
  }
  paired_.clear();
}

const RulePlan::OnceCount* RulePlan::once(uint32_t target) const {
  return target < once_.size() && once_[target] ? &*once_[target] : nullptr;
}

std::optional<uint32_t> RulePlan::target_number(std::string_view name) const {
  const auto it = target_numbers_.find(std::string(name));
  if (it == target_numbers_.end()) return std::nullopt;
  return it->second;
}

namespace {

// A text sought in the string without type letters is found there exactly when the ";"
// string holds it, unless it could begin at a slot's type letter (D, P, R or a blank) or
// crosses slots: those others are sought in the ";" string, found in its one pass.
bool untyped_as_typed(const RulePredicate& p) {
  return p.kind == Kind::Untyped && !p.text.empty() && p.text.find(';') == std::string::npos &&
         std::string_view("DPR ").find(p.text[0]) == std::string_view::npos;
}

}  // namespace

uint32_t RulePlan::add_atom(const RulePredicate& given, bool per_slot) {
  RulePredicate typed = given;
  if (untyped_as_typed(given)) typed.kind = Kind::Typed;
  const RulePredicate& p = typed;
  const bool slot_atom =
      per_slot && (p.kind == Kind::Code || p.kind == Kind::Item || p.kind == Kind::NextCode || p.kind == Kind::Prefix ||
                   (p.kind == Kind::SlotText && p.slot == 0) || p.kind == Kind::NextLab || p.kind == Kind::SlotLab);
  const std::string key = atom_key(p, slot_atom);
  const auto [it, added] = atom_numbers_.try_emplace(key, static_cast<uint32_t>(atoms_.size()));
  if (!added) return it->second;
  Atom atom{p};
  atom.per_slot = slot_atom;
  for (const std::string& c : p.codes) atom.trimmed.emplace_back(dbf::trim_right(c));
  if (p.kind != Kind::AnyTyped)
    for (const std::string& c : p.codes) atom.code_keys.push_back(code_key(padded(c, reg::kCodeLength)));
  if (p.kind == Kind::Item)
    atom.padded_text = std::string(1, p.type) + padded(p.codes[0], reg::kCodeLength) + padded(p.text, reg::kLabLength);
  // A text in one slot is a text of the ";" string too: the record is indexed by it.
  if (p.kind == Kind::Typed || p.kind == Kind::LabAt || p.kind == Kind::SlotText) atom.literal = add_literal(p.text);
  // A code that begins with a text holds it in the ";" string: the record is indexed by it.
  if (p.kind == Kind::Prefix) atom.literal = add_literal(p.text);
  atom.whole_lab = p.kind == Kind::Labs && p.text.size() == reg::kLabLength && p.text.find(';') == std::string::npos;
  if (p.kind == Kind::LabAfter && !p.codes.empty()) atom.padded_text = padded(p.codes[0], reg::kLabLength);
  if (p.kind == Kind::SlotLabIs) atom.padded_text = padded(p.text, reg::kLabLength);
  if (p.kind == Kind::LabIn) {
    for (const std::string& lab : p.codes) {
      atom.padded_text += padded(lab, reg::kLabLength);
      const auto first = static_cast<unsigned char>(atom.padded_text[atom.padded_text.size() - reg::kLabLength]);
      atom.first_bytes[first / 64] |= uint64_t{1} << (first % 64);
    }
  }
  if (p.kind == Kind::AnyTyped) {
    for (const std::string& text : p.codes) {
      // A text of 10 characters without ";" can only be a slot's whole item.
      const bool whole_item = text.size() == reg::kItemLength && text.find(';') == std::string::npos &&
                              (text[0] == 'D' || text[0] == 'P' || text[0] == 'R') &&
                              text.substr(1, reg::kCodeLength) != "      ";
      if (!whole_item) {
        atom.literals.push_back(add_literal(text));
        continue;
      }
      Atom::WholeItem item{code_key(std::string_view(text).substr(1, reg::kCodeLength)), text[0], {}};
      std::copy_n(text.data() + 1 + reg::kCodeLength, reg::kLabLength, item.lab);
      atom.items.push_back(item);
    }
  }
  if (p.kind == Kind::LastLab || p.kind == Kind::NextLab) {
    atom.code_keys.clear();
    for (const std::string& lab : p.codes) atom.padded_text += padded(lab, reg::kLabLength);
  }
  atoms_.push_back(std::move(atom));
  return it->second;
}

// The condition's tree, from its postfix steps; then its tests, each operand compiled with
// where to go on: "a and b" goes to b when a holds and fails when it does not, "a or b"
// holds when a holds and goes to b otherwise, "not a" swaps the two.
void RulePlan::compile_tests(CompiledRule& rule) {
  struct Node {
    RuleStep::Op op;
    uint32_t atom = 0;
    int left = -1, right = -1;
  };
  std::vector<Node> nodes;
  std::vector<int> stack;
  for (const RuleStep& step : rule.condition) {
    Node n{step.op};
    if (step.op == RuleStep::Op::Predicate) {
      n.atom = rule.atoms[step.predicate];
    } else if (step.op == RuleStep::Op::Not) {
      n.left = stack.back();
      stack.pop_back();
    } else {
      n.right = stack.back();
      stack.pop_back();
      n.left = stack.back();
      stack.pop_back();
    }
    nodes.push_back(n);
    stack.push_back(static_cast<int>(nodes.size() - 1));
  }
  const auto compile = [&](auto&& self, int node, int32_t if_true, int32_t if_false) -> int32_t {
    const Node& n = nodes[static_cast<size_t>(node)];
    switch (n.op) {
      case RuleStep::Op::Predicate:
        rule.tests.push_back({n.atom, if_true, if_false});
        return static_cast<int32_t>(rule.tests.size() - 1);
      case RuleStep::Op::Not: return self(self, n.left, if_false, if_true);
      case RuleStep::Op::And: return self(self, n.left, self(self, n.right, if_true, if_false), if_false);
      case RuleStep::Op::Or: return self(self, n.left, if_true, self(self, n.right, if_true, if_false));
    }
    return kFails;
  };
  rule.first = compile(compile, stack.back(), kHolds, kFails);
}

uint32_t RulePlan::add_literal(const std::string& text) {
  const auto number = static_cast<uint32_t>(std::find(literals_.begin(), literals_.end(), text) - literals_.begin());
  if (number == literals_.size()) literals_.push_back(text);
  return number;
}

// What a rule's condition can't hold without, worked out as the condition is: "and" needs
// what either side needs, "or" what both sides need together, "not" nothing known.
// `of_atom` gives each predicate's own needs.
template <class OfAtom>
std::optional<Needs> condition_needs(const std::vector<RuleStep>& condition, OfAtom&& of_atom) {
  std::vector<std::optional<Needs>> stack;
  for (const RuleStep& step : condition) {
    if (step.op == RuleStep::Op::Predicate) {
      stack.push_back(of_atom(step.predicate));
      continue;
    }
    if (step.op == RuleStep::Op::Not) {
      stack.back().reset();
      continue;
    }
    std::optional<Needs> right = std::move(stack.back());
    stack.pop_back();
    std::optional<Needs>& left = stack.back();
    if (step.op == RuleStep::Op::And) {
      if (!left || (right && right->cost() < left->cost())) left = std::move(right);
    } else if (left && right) {
      left->add(*right);
    } else {
      left.reset();
    }
  }
  return std::move(stack.back());
}

namespace {

// The predicates (by position) that stand as operands of the condition's outermost "and"s:
// the condition can't hold unless each of them does.
std::vector<uint32_t> outermost_and_predicates(const std::vector<RuleStep>& steps) {
  // The first step of the operand whose last step is steps[last].
  const auto operand_start = [&](size_t last) {
    size_t needed = 1, i = last + 1;
    while (needed > 0) {
      const RuleStep::Op op = steps[--i].op;
      if (op == RuleStep::Op::Predicate) --needed;
      else if (op != RuleStep::Op::Not) ++needed;
    }
    return i;
  };
  // The operands of the outermost "and"s, by their last steps, from the condition's last one.
  std::vector<uint32_t> predicates;
  std::vector<size_t> lasts;
  if (!steps.empty()) lasts.push_back(steps.size() - 1);
  while (!lasts.empty()) {
    const size_t last = lasts.back();
    lasts.pop_back();
    const RuleStep& step = steps[last];
    if (step.op == RuleStep::Op::And) {
      const size_t right = operand_start(last - 1);  // the right operand ends just before the "and"
      lasts.push_back(last - 1);
      lasts.push_back(right - 1);  // and the left one just before the right one begins
      continue;
    }
    if (step.op == RuleStep::Op::Predicate) predicates.push_back(step.predicate);
  }
  return predicates;
}

}  // namespace

// The ages and the sex that the condition's outermost "and" asks for: a record of another
// can't meet the rule, and is passed over without testing it.
void RulePlan::find_reach(uint32_t number) {
  const CompiledRule& rule = rules_[number];
  RuleReach& reach = rule_reach_[number];
  for (const uint32_t predicate : outermost_and_predicates(rule.condition)) {
    const RulePredicate& p = atoms_[rule.atoms[predicate]].predicate;
    if (p.kind == Kind::Age) {
      reach.from = std::max(reach.from, p.from);
      reach.to = std::min(reach.to, p.to);
    }
    if (p.kind == Kind::Sex && p.letters.size() == 1 && reach.sex == 0) reach.sex = p.letters[0];
  }
}

void RulePlan::index_rule(uint32_t number) {
  CompiledRule& rule = rules_[number];
  const auto of_predicate = [&](uint32_t predicate) {
      const Atom& atom = atoms_[rule.atoms[predicate]];
      const RulePredicate& p = atom.predicate;
      std::optional<Needs> needs;
      switch (p.kind) {
        case Kind::Typed:
        case Kind::SlotText:
        case Kind::Prefix: needs = Needs{.literals = {atom.literal}}; break;
        case Kind::Untyped:
        case Kind::Labs: needs = Needs{.other_texts = {rule.atoms[predicate]}}; break;
        case Kind::Code:
        case Kind::NextCode:
        case Kind::Item:
        case Kind::SlotCode:
          needs = Needs{.codes = atom.code_keys};
          break;
        case Kind::LastCode: needs = Needs{.codes = {atom.code_keys[0]}}; break;
        case Kind::LabOf:
          // A record without the code reads 0: the code is needed unless 0 passes.
          if (!compares(0, p.compare, p.number)) needs = Needs{.codes = {atom.code_keys[0]}};
          break;
        case Kind::LabAt:
          if (!compares(0, p.compare, p.number)) needs = Needs{.literals = {atom.literal}};
          break;
        case Kind::LabOfText: needs = Needs{.codes = {atom.code_keys[0]}}; break;
        case Kind::AnyTyped: {
          Needs any{.literals = atom.literals};
          for (const Atom::WholeItem& item : atom.items) any.codes.push_back(item.code);
          needs = std::move(any);
          break;
        }
        // A care unit is tested once a record, and only the rules of a unit it has are met.
        case Kind::Unit: needs = Needs{.other_texts = {rule.atoms[predicate]}}; break;
        default: break;
      }
      return needs;
  };
  const std::optional<Needs> needs = condition_needs(rule.condition, of_predicate);
  // The single codes and texts the outermost "and" needs: each must be in the record too.
  // A blank code is never met (its slot is empty), so it is not one of them.
  must_.push_back({kNoKey, kNoKey, kNoKey});
  must_codes_.emplace_back();
  size_t keys = 0;
  for (const uint32_t predicate : outermost_and_predicates(rule.condition)) {
    const std::optional<Needs> one = of_predicate(predicate);
    if (!one || !one->other_texts.empty() || one->codes.size() + one->literals.size() != 1 || keys == kMustKeys)
      continue;
    if (!one->literals.empty()) {
      const uint32_t literal = one->literals[0];
      // The texts first, the codes after them once their entries are known.
      std::array<uint32_t, kMustKeys>& texts = must_.back();
      if (std::find(texts.begin(), texts.end(), literal) != texts.end()) continue;
      *std::find(texts.begin(), texts.end(), kNoKey) = literal;
      ++keys;
      continue;
    }
    const uint64_t code = one->codes[0];
    std::vector<uint64_t>& codes = must_codes_.back();
    if (code == kBlankCode || std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
    codes.push_back(code);
    by_code_.try_emplace(code);  // placed in the index by code, to be marked when met
    ++keys;
  }
  // A per-slot rule whose slot predicates need codes needs them in the slot it counts.
  if (rule.per_slot) {
    const std::optional<Needs> in_slot = condition_needs(rule.condition, [&](uint32_t predicate) {
      const Atom& atom = atoms_[rule.atoms[predicate]];
      std::optional<Needs> needs;
      // The slot tested holds the codes of its own predicates, not those of the next slot.
      // A predicate without codes (a prefix, a text) can't name the slot's code.
      if (atom.per_slot && atom.predicate.kind != Kind::NextCode && !atom.code_keys.empty())
        needs = Needs{.codes = atom.code_keys};
      return needs;
    });
    if (in_slot) rule.slot_codes = in_slot->codes;
  }
  if (keys >= 2) {
    paired_.push_back(number);
    return;
  }
  if (!needs) {
    always_.push_back(number);
    return;
  }
  for (const uint64_t code : needs->codes) by_code_[code].rules.push_back(number);
  by_literal_.resize(literals_.size());
  for (const uint32_t literal : needs->literals) by_literal_[literal].push_back(number);
  for (const uint32_t atom : needs->other_texts) {
    auto it = std::find_if(by_other_text_.begin(), by_other_text_.end(), [&](const auto& e) { return e.first == atom; });
    if (it == by_other_text_.end()) it = by_other_text_.insert(by_other_text_.end(), {atom, {}});
    it->second.push_back(number);
  }
}

// The automaton that finds every text of the ";" string in one pass over it (all texts
// ending at each position, overlapping ones included).
void RulePlan::build_automaton() {
  by_literal_.resize(literals_.size());
  for (uint32_t l = 0; l < literals_.size(); ++l) {
    if (literals_[l].find(';') != std::string::npos) {
      across_items_.push_back(l);
      continue;
    }
  }
#if defined(__SSE2__)
  if (literals_.size() - across_items_.size() <= kFewTexts) {
    for (uint32_t l = 0; l < literals_.size(); ++l)
      if (literals_[l].find(';') == std::string::npos)
        few_texts_.push_back({l, literals_[l].empty() ? '\0' : literals_[l][0], literals_[l].size() > 1 ? literals_[l][1] : '\0'});
    return;
  }
#endif
  for (const std::string& text : literals_)
    blank_texts_ = blank_texts_ || (text.find(';') == std::string::npos && text.find_first_not_of(' ') == std::string::npos);
  for (const std::string& text : literals_)
    for (const char c : text)
      if (byte_class_[static_cast<unsigned char>(c)] == 0) byte_class_[static_cast<unsigned char>(c)] = static_cast<uint8_t>(classes_++);
  while ((size_t{1} << class_shift_) < classes_) ++class_shift_;
  classes_ = size_t{1} << class_shift_;
  std::vector<std::vector<int32_t>> go(1, std::vector<int32_t>(classes_, -1));
  std::vector<std::vector<uint32_t>> ends(1);
  for (uint32_t l = 0; l < literals_.size(); ++l) {
    if (literals_[l].find(';') != std::string::npos) continue;
    size_t state = 0;
    for (const char c : literals_[l]) {
      const uint8_t cls = byte_class_[static_cast<unsigned char>(c)];
      if (go[state][cls] < 0) {
        go[state][cls] = static_cast<int32_t>(go.size());
        go.emplace_back(classes_, -1);
        ends.emplace_back();
      }
      state = static_cast<size_t>(go[state][cls]);
    }
    ends[state].push_back(l);
  }
  std::vector<uint32_t> fail(go.size(), 0);
  next_state_.assign(go.size() * classes_, 0);
  std::deque<uint32_t> queue;
  for (size_t cls = 0; cls < classes_; ++cls) {
    if (go[0][cls] >= 0) {
      next_state_[cls] = static_cast<uint32_t>(go[0][cls]);
      queue.push_back(static_cast<uint32_t>(go[0][cls]));
    }
  }
  while (!queue.empty()) {
    const uint32_t state = queue.front();
    queue.pop_front();
    ends[state].insert(ends[state].end(), ends[fail[state]].begin(), ends[fail[state]].end());
    for (size_t cls = 0; cls < classes_; ++cls) {
      const uint32_t via_fail = next_state_[fail[state] * classes_ + cls];
      if (go[state][cls] < 0) {
        next_state_[state * classes_ + cls] = via_fail;
        continue;
      }
      const uint32_t child = static_cast<uint32_t>(go[state][cls]);
      next_state_[state * classes_ + cls] = child;
      fail[child] = via_fail;
      queue.push_back(child);
    }
  }
  // Transitions to first indexes, so that a step is one addition and one load; a state in
  // which texts end is marked in the index itself.
  for (uint32_t& next : next_state_) next = next * static_cast<uint32_t>(classes_) | (ends[next].empty() ? 0 : kOutputs);
  output_begin_.assign(go.size() + 1, 0);
  for (size_t s = 0; s < go.size(); ++s) {
    output_begin_[s] = static_cast<uint32_t>(outputs_.size());
    outputs_.insert(outputs_.end(), ends[s].begin(), ends[s].end());
  }
  output_begin_[go.size()] = static_cast<uint32_t>(outputs_.size());
}

RuleEvaluator::RuleEvaluator(const RulePlan& plan, const RuleContext& context) : plan_(plan), context_(context) {
  constexpr size_t kPadding = 32;  // 128 bytes, two cache lines
  const size_t atoms = plan.atoms_.size(), literals = plan.literals_.size(), rules = plan.rules_.size();
  const size_t cases = plan.case_lists_ + 1, codes = plan.code_places_.size();
  state_.assign(kPadding + 2 * atoms + 2 * literals + 2 * rules + cases + codes + kPadding, 0);
  uint32_t* at = state_.data() + kPadding;
  const auto take = [&](size_t n) { return std::exchange(at, at + n); };
  atom_stamp_ = take(atoms);
  atom_value_ = take(atoms);
  literal_stamp_ = take(literals);
  literal_at_ = take(literals);
  candidates_ = take(rules);
  rule_stamp_ = take(rules);
  case_stamp_ = take(cases);
  code_stamp_ = take(codes);
  met_lists_.reserve(plan.literals_.size() + reg::kSlots + 1 + plan.by_other_text_.size());
  met_partners_.reserve(plan.literals_.size() + reg::kSlots);
  if (plan.few_texts_.empty() && plan.literals_.size() > plan.across_items_.size()) memo_.resize(size_t{1} << kMemoBits);
}

double RuleEvaluator::lab_at(uint32_t literal) const {
  if (literal_stamp_[literal] != stamp_) return 0;
  // The slot of the text's first character; its lab value.
  const size_t start = literal_at_[literal] + 1 - plan_.literals_[literal].size();
  return lab_value(record_->lab(start / (reg::kItemLength + 1) + 1));
}

double RuleEvaluator::lab_value(std::string_view lab) const {
  return plan_.decimal_labs_ ? reg::lab_decimal(lab) : static_cast<double>(reg::lab_whole_number(lab));
}

bool RuleEvaluator::atom_holds(uint32_t number, size_t slot) {
  const RulePlan::AtomHead& head = plan_.atom_heads_[number];
  const auto keep = [&](bool holds) {
    atom_stamp_[number] = stamp_;
    atom_value_[number] = holds;
    return holds;
  };
  if (!head.per_slot || slot == 0) {
    if (atom_stamp_[number] == stamp_) return atom_value_[number] != 0;
    if (head.decided) return keep(false);  // no slot holds one of its codes, no text is found
  }
  if (!head.per_slot) {
    // The commonest tests, worked out from the head alone.
    const RecordItems& r = *record_;
    const auto letter = [&](char c) {
      for (uint8_t i = 0; i < head.letter_count; ++i)
        if (head.letters[i] == c) return true;
      return false;
    };
    switch (head.kind) {
      case Kind::Typed: return keep(literal_stamp_[head.literal] == stamp_);
      case Kind::Age: return keep(head.from <= r.edad() && r.edad() <= head.to);
      case Kind::Sex:
        if (head.letter_count != 0) return keep(r.sexo() == head.letters[0]);
        break;
      case Kind::Establec:
        if (head.letter_count != 0) return keep(letter(r.establec()));
        break;
      case Kind::Servicio:
        if (head.letter_count != 0) return keep(letter(r.servicio()));
        break;
      default: break;
    }
  }
  const RulePlan::Atom& atom = plan_.atoms_[number];
  const RecordItems& r = *record_;
  const RulePredicate& p = atom.predicate;
  const size_t first = atom.per_slot ? slot : 1;
  const size_t last = atom.per_slot ? slot : reg::kSlots;
  bool holds = false;
  switch (p.kind) {
    case Kind::Typed: holds = literal_stamp_[atom.literal] == stamp_; break;
    case Kind::Untyped: holds = r.coded_untyped().find(p.text) != std::string_view::npos; break;
    case Kind::Labs:
      if (atom.whole_lab) {
        for (size_t k = 1; k <= reg::kSlots && !holds; ++k) holds = same_lab(slot_lab(r, k), p.text.data());
      } else {
        holds = r.labs().find(p.text) != std::string_view::npos;
      }
      break;
    case Kind::Code:
      for (size_t k = first; k <= last && !holds; ++k) {
        if (p.type != ' ' && type_[k] != p.type) continue;
        for (const uint64_t c : atom.code_keys) holds = holds || code_[k] == c;
      }
      break;
    case Kind::NextCode:
      if (slot >= 1 && slot < reg::kSlots)
        for (const uint64_t c : atom.code_keys) holds = holds || code_[slot + 1] == c;
      break;
    case Kind::Prefix:
      for (size_t k = first; k <= last && !holds; ++k) {
        if (!filled_[k] || (p.type != ' ' && type_[k] != p.type)) continue;
        holds = code_begins(r.item(k).substr(1, reg::kCodeLength), p.text);
      }
      break;
    case Kind::Item:
      // The code compared as a number; then the type and the lab value.
      for (size_t k = first; k <= last && !holds; ++k)
        holds = code_[k] == atom.code_keys[0] && type_[k] == atom.padded_text[0] &&
                same_lab(r.lab(k).data(), atom.padded_text.data() + 1 + reg::kCodeLength);
      break;
    case Kind::LabOf: {
      double value = 0;
      for (size_t k = 1; k <= reg::kSlots; ++k) {
        if (code_[k] != atom.code_keys[0]) continue;
        value = lab_value(r.lab(k));
        break;
      }
      holds = compares(value, p.compare, p.number);
      break;
    }
    case Kind::LabAt: holds = compares(lab_at(atom.literal), p.compare, p.number); break;
    case Kind::Age: holds = p.from <= r.edad() && r.edad() <= p.to; break;
    case Kind::Month: holds = p.from <= r.month() && r.month() <= p.to; break;
    case Kind::Ethnicity:
      if (!p.band) {
        holds = one_of(r.cod_etni(), atom.trimmed);
      } else {
        const std::string_view etni = dbf::trim(r.cod_etni());
        int64_t n = 0;
        bool digits = !etni.empty();
        for (const char c : etni) {
          digits = digits && c >= '0' && c <= '9';
          n = n * 10 + (c - '0');
        }
        holds = digits && p.from <= n && n <= p.to;
      }
      break;
    case Kind::Financer: holds = one_of(r.cod_fina(), atom.trimmed); break;
    case Kind::Unit: holds = one_of(r.cod_servsa(), atom.trimmed); break;
    case Kind::SlotCode:
      for (const uint64_t c : atom.code_keys) holds = holds || code_[p.slot] == c;
      holds = holds && (p.type == ' ' || type_[p.slot] == p.type);
      break;
    case Kind::LastCode:
      for (size_t k = reg::kSlots; k >= 1; --k) {
        if (p.type != ' ' && type_[k] != p.type) continue;
        if (std::find(atom.code_keys.begin() + 1, atom.code_keys.end(), code_[k]) == atom.code_keys.end()) continue;
        holds = code_[k] == atom.code_keys[0];
        break;
      }
      break;
    case Kind::LastLab:
      for (size_t k = reg::kSlots; k >= 1; --k) {
        const char* lab = r.lab(k).data();
        bool among = false;
        for (size_t at = reg::kLabLength; at < atom.padded_text.size() && !among; at += reg::kLabLength)
          among = same_lab(lab, atom.padded_text.data() + at);
        if (!among) continue;
        holds = same_lab(lab, atom.padded_text.data());
        break;
      }
      break;
    case Kind::Sheet:
      for (const std::string& prefix : p.codes) holds = holds || starts_with_short(r.fichafam(), prefix);
      break;
    case Kind::PeriodStart: holds = compares(context_.period_start, p.compare, p.number); break;
    case Kind::PeriodEnd: holds = compares(context_.period_end, p.compare, p.number); break;
    case Kind::Sex: holds = r.sexo() == p.letters[0]; break;
    case Kind::Establec: holds = holds_letter(p.letters, r.establec()); break;
    case Kind::Servicio: holds = holds_letter(p.letters, r.servicio()); break;
    case Kind::True: holds = true; break;
    case Kind::SlotText:
      holds = literal_stamp_[atom.literal] == stamp_ && r.item(p.slot != 0 ? p.slot : slot).find(p.text) != std::string_view::npos;
      break;
    case Kind::AnyTyped:
      for (const uint32_t literal : atom.literals) {
        if (literal_stamp_[literal] != stamp_) continue;
        holds = true;
        break;
      }
      for (size_t k = 1; k <= reg::kSlots && !holds; ++k)
        for (const RulePlan::Atom::WholeItem& item : atom.items)
          if (code_[k] == item.code && type_[k] == item.type && same_lab(r.lab(k).data(), item.lab)) {
            holds = true;
            break;
          }
      break;
    case Kind::NextLab:
      if (slot >= 1 && slot < reg::kSlots) {
        const char* lab = r.lab(slot + 1).data();
        for (size_t at = 0; at < atom.padded_text.size() && !holds; at += reg::kLabLength)
          holds = same_lab(lab, atom.padded_text.data() + at);
      }
      break;
    case Kind::Batch: holds = one_of(r.nom_lote(), atom.trimmed); break;
    case Kind::TrimmedSheet: {
      const std::string_view ficha = r.fichafam().substr(std::min(r.fichafam().find_first_not_of(' '), r.fichafam().size()));
      for (const std::string& prefix : p.codes) holds = holds || starts_with_short(ficha, prefix);
      break;
    }
    case Kind::LabAfter: {
      const size_t k = slot_beginning(r, p.type, p.text);
      if (!p.codes.empty()) {
        holds = k != 0 && same_lab(r.lab(k).data(), atom.padded_text.data());
        if (p.compare == Compare::NotEqual) holds = !holds;
      } else {
        holds = compares(k == 0 ? 0 : lab_value(r.lab(k)), p.compare, p.number);
      }
      break;
    }
    case Kind::LabIn:
      for (size_t k = 1; k <= reg::kSlots && !holds; ++k) {
        const char* lab = slot_lab(r, k);
        const auto first = static_cast<unsigned char>(lab[0]);
        if ((atom.first_bytes[first / 64] >> (first % 64) & 1) == 0) continue;
        for (size_t at = 0; at < atom.padded_text.size() && !holds; at += reg::kLabLength)
          holds = same_lab(lab, atom.padded_text.data() + at);
      }
      break;
    case Kind::SlotLab: holds = compares(lab_value(r.lab(slot)), p.compare, p.number); break;
    case Kind::Comorbidity: holds = reg::comorbidity_flag(r.coded_items(), static_cast<reg::ComorbidityFlag>(p.from)); break;
    case Kind::Et: {
      const int64_t et = reg::leading_whole_number(r.cod_etni());
      holds = p.from <= et && et <= p.to;
      break;
    }
    case Kind::StartMonth: holds = p.from <= context_.period_start % 100 && context_.period_start % 100 <= p.to; break;
    case Kind::AgeClass: {
      int64_t value = 0;
      for (const auto& [from, to, v] : p.class_bands) {
        if (from > r.edad() || r.edad() > to) continue;
        value = v;
        break;
      }
      holds = p.from <= value && value <= p.to;
      break;
    }
    case Kind::LabOfText:
      for (size_t k = 1; k <= reg::kSlots; ++k) {
        if (code_[k] != atom.code_keys[0]) continue;
        const std::string_view lab = dbf::trim(r.lab(k));
        for (size_t t = 1; t < p.codes.size() && !holds; ++t) holds = lab == dbf::trim(p.codes[t]);
        break;
      }
      break;
    case Kind::CapitalSheet: {
      const std::string_view number = dbf::trim(r.fichafam());
      for (const std::string& prefix : p.codes) {
        bool begins = number.size() >= prefix.size();
        for (size_t i = 0; begins && i < prefix.size(); ++i)
          begins = std::toupper(static_cast<unsigned char>(number[i])) == static_cast<unsigned char>(prefix[i]);
        holds = holds || begins;
      }
      break;
    }
    case Kind::StaffSlice: {
      const std::string_view plaza = dbf::trim(r.plaza());
      const auto from = static_cast<size_t>(p.from - 1);
      const std::string_view slice = from < plaza.size() ? plaza.substr(from, static_cast<size_t>(p.to) - from) : "";
      holds = std::find(p.codes.begin(), p.codes.end(), slice) != p.codes.end();
      break;
    }
    case Kind::EstabType: holds = r.cod_testb() != ' ' && holds_letter(p.letters, r.cod_testb()); break;
    case Kind::UnitNumber: holds = reg::leading_whole_number(r.cod_servsa()) == p.from; break;
    case Kind::SlotLabIs: holds = same_lab(r.lab(p.slot).data(), atom.padded_text.data()); break;
    case Kind::SlotLabNumber: holds = compares(lab_value(r.lab(p.slot)), p.compare, p.number); break;
  }
  if (!atom.per_slot) {
    atom_stamp_[number] = stamp_;
    atom_value_[number] = holds;
  }
  return holds;
}

bool RuleEvaluator::condition_holds(const RulePlan::RuleHead& rule, size_t slot) {
  const RulePlan::Test* tests = plan_.tests_.data() + rule.tests;
  int32_t at = rule.first;
  while (at >= 0) {
    const RulePlan::Test& test = tests[at];
    // Most atoms are known for the record by now: their value is read here, not worked out.
    const bool known = atom_stamp_[test.atom] == stamp_;
    at = (known ? atom_value_[test.atom] != 0 : atom_holds(test.atom, slot)) ? test.if_true : test.if_false;
  }
  return at == RulePlan::kHolds;
}

void RuleEvaluator::act(const RulePlan::CompiledRule& rule, size_t slot, std::vector<RuleHit>& hits) {
  double value = rule.action.amount;
  const bool set_zero = rule.action.kind == RuleAction::Kind::SetZero;
  if (rule.action.kind == RuleAction::Kind::AddSlotLab) value = lab_value(record_->lab(slot));
  if (rule.action.kind == RuleAction::Kind::AddNextLab) value = slot < reg::kSlots ? lab_value(record_->lab(slot + 1)) : 0;
  if (rule.action.kind == RuleAction::Kind::AddLabAt) value = lab_at(rule.action_literal);
  if (rule.action.kind == RuleAction::Kind::AddSlotKLab) value = lab_value(record_->lab(rule.action.slot));
  if (rule.action.kind == RuleAction::Kind::AddLabOf) {
    value = 0;
    for (size_t k = 1; k <= reg::kSlots; ++k) {
      if (code_[k] != rule.action_code) continue;
      value = lab_value(record_->lab(k));
      break;
    }
  }
  if (rule.action.kind == RuleAction::Kind::AddLabAfter) {
    const size_t k = slot_beginning(*record_, rule.action.type, rule.action.code);
    value = k == 0 ? 0 : lab_value(record_->lab(k));
  }
  if (rule.action.kind == RuleAction::Kind::AddLabAfterFirst) {
    value = 0;
    for (size_t i = 0; i < rule.action_literals.size(); ++i) {
      if (literal_stamp_[rule.action_literals[i]] != stamp_) continue;
      const size_t k = slot_beginning(*record_, ' ', rule.action.searches[i]);
      value = k == 0 ? 0 : lab_value(record_->lab(k));
      break;
    }
  }
  if (rule.action.kind == RuleAction::Kind::AddSlotsIn) {
    value = 0;
    for (size_t k = 1; k <= reg::kSlots; ++k)
      for (const uint64_t code : rule.action_codes)
        if (code_[k] == code) {
          ++value;
          break;
        }
  }
  if (set_zero) value = 0;
  if (rule.targets.size() == 1) [[likely]] {
    hits.push_back({rule.targets[0], set_zero, value});
    return;
  }
  for (const uint32_t target : rule.targets) hits.push_back({target, set_zero, value});
}

bool RuleEvaluator::holds_key(uint32_t key) const {
  return ((key & RulePlan::kCodeKey) != 0 ? code_stamp_[key & ~RulePlan::kCodeKey] : literal_stamp_[key]) == stamp_;
}

bool RuleEvaluator::lacks_need(uint32_t rule) const {
  for (const uint32_t key : plan_.must_[rule]) {
    if (key == RulePlan::kNoKey) return false;
    if (!holds_key(key)) return true;
  }
  return false;
}

void RuleEvaluator::add_candidates(const std::vector<uint32_t>& groups) {
  const uint32_t stamp = stamp_;
  const int64_t edad = edad_;
  const char sexo = sexo_;
  uint32_t* const rule_stamp = rule_stamp_;
  uint32_t* const candidates = candidates_;
  size_t count = candidate_count_;
  for (size_t at = 0; at < groups.size();) {
    const RulePlan::RuleReach& reach = plan_.reaches_[groups[at]];
    const uint32_t size = groups[at + 1];
    at += 2;
    // The rules for other ages or the other sex (a band loop's of another band) are passed
    // over untested.
    if (edad < reach.from || edad > reach.to || (reach.sex != 0 && reach.sex != sexo)) {
      at += size;
      continue;
    }
    for (const size_t end = at + size; at < end; ++at) {
      const uint32_t rule = groups[at];
      if (rule_stamp[rule] == stamp || lacks_need(rule)) continue;
      rule_stamp[rule] = stamp;
      candidates[count++] = rule;
    }
  }
  candidate_count_ = count;
}

void RuleEvaluator::found(uint32_t literal, uint32_t position) {
  // The items are read side by side: a later item may find a text before an earlier one.
  if (literal_stamp_[literal] == stamp_) {
    literal_at_[literal] = std::min(literal_at_[literal], position);
    return;
  }
  literal_stamp_[literal] = stamp_;
  literal_at_[literal] = position;
  if (!plan_.by_literal_[literal].empty()) met_lists_.push_back(&plan_.by_literal_[literal]);
  if (!plan_.literal_partners_[literal].empty()) met_partners_.push_back(&plan_.literal_partners_[literal]);
  if (literal < plan_.literal_atoms_.size())
    for (const uint32_t atom : plan_.literal_atoms_[literal]) {
      atom_stamp_[atom] = stamp_;
      atom_value_[atom] = 1;
    }
}

// What slot k's code leads to: the rules that need it, and the predicates its slot decides.
void RuleEvaluator::meet_code(size_t k, const RulePlan::ByCode* entry) {
  if (entry == nullptr) return;
  // A code met in an earlier slot has led to its rules already.
  uint32_t& met = code_stamp_[entry - plan_.code_entries_.data()];
  if (met != stamp_) {
    met = stamp_;
    if (!entry->rules.empty()) met_lists_.push_back(&entry->rules);
    if (!entry->partners.empty()) met_partners_.push_back(&entry->partners);
  }
  for (const RulePlan::SlotDecided& d : entry->decided) {
    if (atom_stamp_[d.atom] != stamp_) {
      atom_stamp_[d.atom] = stamp_;
      atom_value_[d.atom] = 0;
    }
    if ((d.type == ' ' || type_[k] == d.type) && (!d.with_lab || same_lab(record_->lab(k).data(), d.lab)))
      atom_value_[d.atom] = 1;
  }
}

void RuleEvaluator::find_in_item(const char* item) {
  item_texts_.clear();
  uint32_t at = 0;  // the state, as its first index
  for (size_t i = 0; i < reg::kItemLength; ++i) {
    at = plan_.next_state_[(at & ~RulePlan::kOutputs) + plan_.byte_class_[static_cast<unsigned char>(item[i])]];
    if ((at & RulePlan::kOutputs) == 0) [[likely]] continue;
    const uint32_t state = (at & ~RulePlan::kOutputs) >> plan_.class_shift_;
    for (uint32_t o = plan_.output_begin_[state]; o < plan_.output_begin_[state + 1]; ++o) {
      const uint32_t literal = plan_.outputs_[o];
      // The first place a text ends in the item is where the record's search finds it.
      if (std::none_of(item_texts_.begin(), item_texts_.end(), [&](const auto& t) { return t.first == literal; }))
        item_texts_.emplace_back(literal, static_cast<uint8_t>(i));
    }
  }
}

void RuleEvaluator::read_items() {
  const char* coded = record_->coded().data();
  // The items after the last filled one are blank (or NUL): they are read only for a text of
  // blanks (their codes lead to no rule, and no other text lies in them).
  size_t items = reg::kSlots;
  while (!plan_.blank_texts_ && items > 0 && !filled_[items]) --items;
  // Every item's place first, so that their reads from memory overlap.
  std::array<ItemMemo*, reg::kSlots> places{};
  for (size_t k = 1; k <= items; ++k) {
    const uint64_t hash = head_[k] * 0x9E37'79B9'7F4A'7C15u + tail_[k] * 0xC2B2'AE3D'27D4'EB4Fu;
    places[k - 1] = &memo_[hash >> (64 - kMemoBits)];
    __builtin_prefetch(places[k - 1]);
  }
  for (size_t k = 1; k <= items; ++k) {
    const char* item = coded + (k - 1) * (reg::kItemLength + 1);
    const uint64_t head = head_[k];
    const uint16_t tail = tail_[k];
    ItemMemo& memo = *places[k - 1];
    const auto position = static_cast<uint32_t>((k - 1) * (reg::kItemLength + 1));
    if (memo.count != kNoMemo && memo.head == head && memo.tail == tail) [[likely]] {
      meet_code(k, memo.entry);
      for (uint8_t t = 0; t < memo.count; ++t) found(memo.literals[t], position + memo.ends[t]);
      continue;
    }
    const RulePlan::ByCode* entry = code_[k] == kBlankCode ? nullptr : plan_.by_code(code_[k]);
    meet_code(k, entry);
    find_in_item(item);
    for (const auto& [literal, end] : item_texts_) found(literal, position + end);
    // An item in which more texts end than a place holds is read anew each time.
    if (item_texts_.size() > kMemoTexts) continue;
    memo.head = head;
    memo.tail = tail;
    memo.count = static_cast<uint8_t>(item_texts_.size());
    memo.entry = entry;
    for (size_t t = 0; t < item_texts_.size(); ++t) {
      memo.literals[t] = item_texts_[t].first;
      memo.ends[t] = item_texts_[t].second;
    }
  }
}

#if defined(__SSE2__)
void RuleEvaluator::find_few_texts() {
  const std::string_view coded = record_->coded();
  alignas(16) char text[80] = {};  // the ";" string (65 bytes), and room to read 16 at a time
  std::memcpy(text, coded.data(), std::min(coded.size(), sizeof text - 1));
  __m128i at[4], after[4];  // the bytes at each place, and the bytes after them
  for (size_t c = 0; c < 4; ++c) {
    at[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(text + 16 * c));
    after[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * c + 1));
  }
  for (const RulePlan::FewText& t : plan_.few_texts_) {
    const std::string& literal = plan_.literals_[t.literal];
    if (literal.empty()) {  // found at once, as the automaton finds it
      found(t.literal, 0);
      continue;
    }
    const __m128i first = _mm_set1_epi8(t.first), second = _mm_set1_epi8(t.second);
    uint64_t places = 0;  // where the text may start, among the first 64
    for (size_t c = 0; c < 4; ++c) {
      __m128i match = _mm_cmpeq_epi8(at[c], first);
      if (literal.size() > 1) match = _mm_and_si128(match, _mm_cmpeq_epi8(after[c], second));
      places |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(match))) << (16 * c);
    }
    // The places rise, so the first that holds the whole text is where it first occurs.
    for (; places != 0; places &= places - 1) {
      const auto place = static_cast<size_t>(std::countr_zero(places));
      if (place + literal.size() > coded.size()) break;
      if (std::memcmp(text + place, literal.data(), literal.size()) != 0) continue;
      found(t.literal, static_cast<uint32_t>(place + literal.size() - 1));
      break;
    }
    // Past the first 64 places only a text of one byte fits.
    if (literal.size() == 1 && coded.size() > 64 && text[64] == t.first) found(t.literal, 64);
  }
}
#else
void RuleEvaluator::find_few_texts() {}
#endif

void RuleEvaluator::evaluate(const RecordItems& record, std::vector<RuleHit>& hits) {
  record_ = &record;
  edad_ = record.edad();
  sexo_ = record.sexo();
  ++stamp_;
  // Each slot's item read as two words, its type and code taken from the first.
  static_assert(std::endian::native == std::endian::little && reg::kItemLength == 10 && reg::kCodeLength == 6);
  const char* coded = record.coded().data();
  for (size_t k = 1; k <= reg::kSlots; ++k) {
    const char* item = coded + (k - 1) * (reg::kItemLength + 1);
    std::memcpy(&head_[k], item, sizeof head_[k]);
    std::memcpy(&tail_[k], item + sizeof head_[k], sizeof tail_[k]);
    code_[k] = head_[k] >> 8 & 0xFFFF'FFFF'FFFFu;
    type_[k] = static_cast<char>(head_[k] & 0xFF);
    filled_[k] = !blank_words(head_[k], tail_[k]);
  }
  candidate_count_ = 0;
  met_lists_.clear();
  met_partners_.clear();
  // The rules every record meets, read off the table of its age and sex where it has one.
  if (!plan_.always_by_age_.empty() && edad_ >= 0 && edad_ < RulePlan::kAgeTable && (sexo_ == 'F' || sexo_ == 'M'))
    met_lists_.push_back(&plan_.always_by_age_[static_cast<size_t>(2 * edad_ + (sexo_ == 'M'))]);
  else
    met_lists_.push_back(&plan_.always_);
  if (plan_.few_texts_.empty() && plan_.literals_.size() > plan_.across_items_.size()) {
    read_items();  // the codes and the texts of the automaton, item by item
  } else {
    if (!plan_.code_places_.empty())
      for (size_t k = 1; k <= reg::kSlots; ++k)
        if (code_[k] != kBlankCode) meet_code(k, plan_.by_code(code_[k]));
    if (!plan_.few_texts_.empty()) find_few_texts();
  }
  for (const uint32_t literal : plan_.across_items_) {
    const size_t at = record.coded().find(plan_.literals_[literal]);
    if (at != std::string_view::npos) found(literal, static_cast<uint32_t>(at + plan_.literals_[literal].size() - 1));
  }
  for (const auto& [atom, rules] : plan_.by_other_text_)
    if (atom_holds(atom, 0)) met_lists_.push_back(&rules);
  for (const std::vector<uint32_t>* rules : met_lists_) add_candidates(*rules);
  for (const std::vector<RulePlan::Partner>* partners : met_partners_)
    for (const RulePlan::Partner& p : *partners)
      if (holds_key(p.key)) add_candidates(p.rules);
  if (candidate_count_ == 0) return;
  // Rule order: a few candidates are sorted; many are read off the rules' stamps in order,
  // which costs less than sorting them once they are more than a sixteenth of the rules.
  if (candidate_count_ * 16 > plan_.rules_.size()) {
    size_t n = 0;
    for (uint32_t r = 0; r < plan_.rules_.size(); ++r)
      if (rule_stamp_[r] == stamp_) candidates_[n++] = r;
  } else {
    std::sort(candidates_, candidates_ + candidate_count_);
  }
  for (size_t c = 0; c < candidate_count_; ++c) {
    const uint32_t number = candidates_[c];
    const RulePlan::RuleHead& head = plan_.heads_[number];
    if (!head.per_slot) {
      // Of a case list only the first rule that holds acts.
      if (head.case_list != 0 && case_stamp_[head.case_list] == stamp_) continue;
      if (!condition_holds(head, 0)) continue;
      act(plan_.rules_[number], 0, hits);
      if (head.case_list != 0) case_stamp_[head.case_list] = stamp_;
      continue;
    }
    const RulePlan::CompiledRule& rule = plan_.rules_[number];
    for (size_t k = 1; k <= reg::kSlots; ++k) {
      if (!filled_[k]) continue;  // an empty slot is no slot to count
      if (head.slot_codes && std::find(rule.slot_codes.begin(), rule.slot_codes.end(), code_[k]) == rule.slot_codes.end())
        continue;
      if (!condition_holds(head, k)) continue;
      act(rule, k, hits);
      if (head.first_slot_only) break;
    }
  }
}

}  // namespace vok::talvero
