#pragma once
// A rule table compiled once per run into a plan that does per record only the work its
// codes and texts call for: every distinct text sought in the ";" string is found in one
// pass over the string (an automaton of all of them), every other predicate is tested at
// most once per record, and each rule is indexed by what it can't hold without (a code or
// a text), so that a record meets only the rules whose codes or texts it holds; a record
// that holds none of them, when every rule needs one, meets no rule at all.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dbf/date.h"
#include "talvero/records/record_items.h"
#include "talvero/records/rule_table.h"

namespace vok::talvero {

// What one rule does to one of its targets for one record (or one slot of a per-slot rule).
struct RuleHit {
  uint32_t target;     // RulePlan::target() numbers
  bool set_zero;       // the target's total so far becomes 0; else `value` is added
  double value;
};

// What the rules may read of the report beside the record: its period, each end as year *
// 100 + month.
struct RuleContext {
  int period_start = 0;
  int period_end = 0;
};

// The context of a report over the period from `start` to `end`.
inline RuleContext period_context(const dbf::Date& start, const dbf::Date& end) {
  return {start.year() * 100 + start.month(), end.year() * 100 + end.month()};
}

// Applies hits to a row of totals indexed by target number.
inline void apply_hits(const std::vector<RuleHit>& hits, std::vector<double>& totals) {
  for (const RuleHit& h : hits) totals[h.target] = h.set_zero ? 0 : totals[h.target] + h.value;
}

class RulePlan {
 public:
  // Compiles every rule of `table`. Targets are numbered in the order they first appear.
  explicit RulePlan(const RuleTable& table);

  size_t rule_count() const { return rules_.size(); }
  size_t target_count() const { return targets_.size(); }
  const std::string& target(size_t number) const { return targets_[number]; }
  // The number of the target `name`; none when no rule names it.
  std::optional<uint32_t> target_number(std::string_view name) const;
  // The encoded ages outside which no rule holds, both ends included (from > to when no rule
  // can hold): a pass may leave a record of another age unread.
  std::pair<int64_t, int64_t> ages() const { return ages_; }

  // A target of "=> once": its hits say that the record met the rule; the report counts the
  // person or establishment only on first sight of its key under the activity (and index).
  struct OnceCount {
    enum class Kind {
      Person,                 // a person with a document; the record's session is kept too
      PersonWithoutDocument,  // a person without one; the session is kept too
      Establishment,
    } kind;
    int64_t activity;
    int64_t index;  // Establishment
  };
  // The target's counting once; nullptr for a target that counts every hit.
  const OnceCount* once(uint32_t target) const;

 private:
  friend class RuleEvaluator;

  // A predicate shared by every rule that spells it the same way.
  struct Atom {
    RulePredicate predicate;
    std::string padded_text;  // Item: type + code + lab, blank-padded to 10
    std::vector<uint64_t> code_keys;  // Code, Item, LabOf: the codes blank-padded to 6, as numbers of their bytes
    std::vector<std::string> trimmed;  // Unit, Financer, Ethnicity, Batch: the codes without trailing blanks
    uint32_t literal = 0;     // Typed, LabAt, SlotText, Prefix: its text's number in the automaton
    std::vector<uint32_t> literals;  // AnyTyped: its texts' numbers in the automaton
    // AnyTyped: its whole items (10-character texts), found among the slots' codes, which
    // keeps them out of the automaton: a slot's code as code_key(), its type and lab value.
    struct WholeItem {
      uint64_t code;
      char type;
      char lab[3];
    };
    std::vector<WholeItem> items;
    bool per_slot = false;    // tested slot by slot (the predicate speaks of one slot)
    // Labs: a text of 3 characters without ";" is one whole lab value, compared slot by slot.
    bool whole_lab = false;
    // LabIn: the first bytes of its texts, so that most slots are passed over at once.
    std::array<uint64_t, 4> first_bytes{};
    // Worked out as the record's codes are read (SlotDecided): not known by then, it fails.
    bool decided_by_slots = false;
    // Worked out as the record's texts are found (literal_atoms_): not known by then, it fails.
    bool decided_by_texts = false;
  };
  // One test of a condition as the plan runs it: the atom tested, and where to go on when
  // it holds and when it does not (another test, or kHolds / kFails).
  struct Test {
    uint32_t atom;
    int32_t if_true, if_false;
  };
  static constexpr int32_t kHolds = -1, kFails = -2;

  struct CompiledRule {
    std::vector<uint32_t> atoms;       // the rule's predicates, as atom numbers
    std::vector<RuleStep> condition;   // postfix, predicates by position in `atoms`
    // The condition as tests that stop as soon as its value is known; it starts at `first`.
    std::vector<Test> tests;
    int32_t first = kHolds;
    bool per_slot = false;
    bool first_slot_only = false;      // per_slot, acting for the first slot that passes
    RuleAction action;
    uint64_t action_code = 0;          // AddLabOf: the code blank-padded to 6, as a number
    uint32_t action_literal = 0;       // AddLabAt: its text's number in the automaton
    std::vector<uint32_t> action_literals;  // AddLabAfterFirst: the texts tried, in the automaton
    std::vector<uint64_t> action_codes;  // AddSlotsIn: the codes blank-padded to 6, as numbers
    std::vector<uint32_t> targets;
    // A per-slot rule whose condition needs one of these codes in the slot tested: the
    // other slots are passed over. Empty: every slot is tested.
    std::vector<uint64_t> slot_codes;
    uint32_t case_list = 0;            // its case list (from 1), 0: none
  };

  // What the evaluator reads of every candidate rule and of the atoms it tests, side by side
  // in small entries: the rules and atoms themselves are large and lie far apart.
  struct RuleHead {
    uint32_t tests;      // the rule's first test in tests_
    int32_t first;       // CompiledRule::first
    uint32_t case_list;
    bool per_slot, first_slot_only, slot_codes;  // slot_codes: CompiledRule::slot_codes is not empty
  };
  struct AtomHead {
    RulePredicate::Kind kind;
    bool per_slot;
    bool decided;        // decided_by_slots or decided_by_texts
    uint8_t letter_count;  // Sex, Establec, Servicio: letters.size(), 0 when they don't fit
    char letters[3];
    uint32_t literal;    // Typed
    int64_t from, to;    // Age
  };
  std::vector<RuleHead> heads_;
  // Per rule, the codes and texts its condition's outermost "and" can't hold without, up to
  // kMustKeys of them: a record met by the rule through one of them is passed over, untested,
  // when it lacks another. A text by its literal number, a code by its entry in
  // code_entries_ with kCodeKey set; kNoKey fills the rest.
  static constexpr size_t kMustKeys = 3;
  static constexpr uint32_t kCodeKey = 0x8000'0000u, kNoKey = ~uint32_t{0};
  std::vector<std::array<uint32_t, kMustKeys>> must_;
  std::vector<std::vector<uint64_t>> must_codes_;  // per rule, while the plan is compiled
  void resolve_must_codes();
  std::vector<Test> tests_;  // every rule's tests, rule after rule, each rule's numbered from 0
  std::vector<AtomHead> atom_heads_;
  void make_heads();

  uint32_t add_atom(const RulePredicate& p, bool per_slot);
  static void compile_tests(CompiledRule& rule);
  uint32_t add_literal(const std::string& text);
  void index_rule(uint32_t rule);
  void build_automaton();

  bool decimal_labs_ = false;
  uint32_t case_lists_ = 0;
  std::vector<std::string> targets_;
  std::unordered_map<std::string, uint32_t> target_numbers_;
  std::vector<Atom> atoms_;
  std::unordered_map<std::string, uint32_t> atom_numbers_;
  std::vector<CompiledRule> rules_;
  std::vector<std::optional<OnceCount>> once_;  // per target, up to the last that counts once

  // Rules by what they need: a code (blank-padded to 6, as a number of its bytes), a text
  // of the ";" string (literal number), an untyped, lab-string or care-unit predicate (atom), nothing.
  // What a code of the record leads to: the rules that need it, and the predicates on
  // codes that its slots decide (their value is worked out from the slots that hold one of
  // their codes, as those slots are read).
  struct SlotDecided {
    uint32_t atom;
    char type;          // ' ': any
    bool with_lab;      // Item: the lab value must be `lab` too
    char lab[3];
  };
  // The rules met through a pair of keys (RulePlan::must_), listed under the first: taken
  // when the record holds the second too.
  struct Partner {
    uint32_t key;
    std::vector<uint32_t> rules;
  };
  struct ByCode {
    std::vector<uint32_t> rules;
    std::vector<SlotDecided> decided;
    std::vector<Partner> partners;
  };
  std::unordered_map<uint64_t, ByCode> by_code_;  // while the plan is compiled
  // by_code_ then moves to a table of open addressing, for the lookups of every slot of
  // every record: a power of two of places, each a code (kNoCode when free) and its entry.
  static constexpr uint64_t kNoCode = ~uint64_t{0};  // a code has two bytes of zeros on top
  std::vector<uint64_t> code_places_;
  std::vector<ByCode> code_entries_;
  unsigned code_shift_ = 64;
  void build_code_places();
  const ByCode* by_code(uint64_t code) const {
    if (code_places_.empty()) return nullptr;
    const size_t mask = code_places_.size() - 1;
    for (size_t at = (code * 0x9E37'79B9'7F4A'7C15u) >> code_shift_;; at = (at + 1) & mask) {
      if (code_places_[at] == code) return &code_entries_[at];
      if (code_places_[at] == kNoCode) return nullptr;
    }
  }
  std::vector<std::vector<uint32_t>> by_literal_;
  std::vector<std::vector<Partner>> literal_partners_;  // per text, as ByCode::partners
  // A rule that needs two keys or more is listed under a pair of them only, the two that the
  // fewest rules need (likely the rarest in the records), in place of what it needs.
  std::vector<uint32_t> paired_;  // those rules, while the plan is compiled
  void index_pairs();
  // Per text, the lists of texts (AnyTyped atoms) that hold once it is found.
  std::vector<std::vector<uint32_t>> literal_atoms_;
  std::vector<std::pair<uint32_t, std::vector<uint32_t>>> by_other_text_;  // atom, rules
  std::vector<uint32_t> always_;
  std::pair<int64_t, int64_t> ages_{1, 0};  // the encoded ages any rule can hold for
  // Per rule, the records it can hold for: the encoded ages (a band loop's band, or the
  // ages its condition's outermost "and" asks for; all for other rules) and the sex that
  // "and" asks for (0: any).
  struct RuleReach {
    int64_t from, to;
    char sex;
  };
  std::vector<RuleReach> rule_reach_;
  void find_reach(uint32_t rule);
  // The lists of rules above (always_, each code's, text's and text predicate's) end up
  // grouped by the records they can hold for, so that a record passes over a group at once:
  // each group its reach's number in reaches_, its size, its rules.
  std::vector<RuleReach> reaches_;
  void group_lists();
  // always_ for a record of encoded age 0 to kAgeTable - 1 and sex F or M, at
  // [2 * age + (sex == 'M')]: the rules that can hold for it, as one group for everyone.
  static constexpr int64_t kAgeTable = 256;
  std::vector<std::vector<uint32_t>> always_by_age_;

  // The texts of the ";" string. A text without ";" lies inside one slot's item, so the
  // automaton of those texts runs over each item that is not blank (over the blank ones
  // too when a text is all blanks); a text with ";" is sought in the whole string.
  std::vector<std::string> literals_;
  std::vector<uint32_t> across_items_;  // literals with ";"
  bool blank_texts_ = false;            // a literal without ";" is all blanks
  // When the texts without ";" are few, each is sought on its own by its first two bytes,
  // sixteen places of the string at a time, in place of the automaton.
  struct FewText {
    uint32_t literal;
    char first, second;  // `second` unused for a text of one byte
  };
  static constexpr size_t kFewTexts = 8;
  std::vector<FewText> few_texts_;
  std::array<uint8_t, 256> byte_class_{};
  size_t classes_ = 1;        // a power of two, so that a state's number is a shift away
  unsigned class_shift_ = 0;  // log2(classes_)
  // The automaton's transitions: the next state's first index (state * classes_, with
  // kOutputs set when texts end in it) by the state's first index + the byte's class, and
  // the texts that end in each state.
  static constexpr uint32_t kOutputs = 0x8000'0000u;
  std::vector<uint32_t> next_state_;
  std::vector<uint32_t> output_begin_;  // per state, into outputs_
  std::vector<uint32_t> outputs_;
};

// Evaluates records against a plan; one per thread, its state reused from record to record.
class RuleEvaluator {
 public:
  RuleEvaluator(const RulePlan& plan, const RuleContext& context = {});

  // Appends the record's hits to `hits`, in rule order (and for a per-slot rule, slot
  // order). REQUIRES: `record` has just been loaded.
  void evaluate(const RecordItems& record, std::vector<RuleHit>& hits);

 private:
  bool atom_holds(uint32_t atom, size_t slot);  // slot 1 to 6, or 0 for the whole record
  void found(uint32_t literal, uint32_t position);
  void find_few_texts();
  void meet_code(size_t slot, const RulePlan::ByCode* entry);
  void read_items();
  void find_in_item(const char* item);
  void add_candidates(const std::vector<uint32_t>& groups);  // a list of RulePlan::group_lists()
  double lab_at(uint32_t literal) const;  // of the slot where the text first occurs
  bool condition_holds(const RulePlan::RuleHead& rule, size_t slot);
  double lab_value(std::string_view lab) const;
  void act(const RulePlan::CompiledRule& rule, size_t slot, std::vector<RuleHit>& hits);

  const RulePlan& plan_;
  RuleContext context_;
  const RecordItems* record_ = nullptr;
  int64_t edad_ = 0;  // the record's encoded age
  char sexo_ = ' ';
  // The loaded record's slots, read once: code as a number of its bytes, type, filled.
  std::array<uint64_t, reg::kSlots + 1> code_{};  // slots 1 to 6
  std::array<char, reg::kSlots + 1> type_{};
  std::array<bool, reg::kSlots + 1> filled_{};
  std::array<uint64_t, reg::kSlots + 1> head_{};  // the item's first 8 bytes
  std::array<uint16_t, reg::kSlots + 1> tail_{};  // and its last 2
  uint32_t stamp_ = 0;
  // The per-record state below lies in one block of `state_`, padded at both ends: the
  // evaluators of a pass are made on one thread, and small blocks of their own would share
  // cache lines with another thread's, each write to them stalling the other.
  std::vector<uint32_t> state_;
  uint32_t* atom_stamp_ = nullptr;     // the record the atom's value is of
  uint32_t* atom_value_ = nullptr;
  uint32_t* literal_stamp_ = nullptr;  // the record the text was found in
  uint32_t* literal_at_ = nullptr;     // where in the ";" string it first ends
  // The rules the record meets, each once (rule_stamp_), in `candidates_[0, candidate_count_)`:
  // as many places as the plan has rules.
  uint32_t* candidates_ = nullptr;
  size_t candidate_count_ = 0;
  uint32_t* rule_stamp_ = nullptr;
  uint32_t* case_stamp_ = nullptr;     // per case list: the record one of its rules acted for
  uint32_t* code_stamp_ = nullptr;     // per place of the index by code: the record a slot held its code in
  // The lists of rules the record meets, gathered as its codes and texts are read and taken
  // once they all are, so that each rule's other needs (RulePlan::must_) are known.
  std::vector<const std::vector<uint32_t>*> met_lists_;
  std::vector<const std::vector<RulePlan::Partner>*> met_partners_;
  bool holds_key(uint32_t key) const;  // a key of RulePlan::must_
  bool lacks_need(uint32_t rule) const;
  // What a slot's item leads to, kept for the items met most often (the same items come back
  // record after record): its code's entry in the index by code and the texts the automaton
  // finds in it, each with where in the item it first ends. A place by the item's hash.
  static constexpr size_t kMemoTexts = 4;
  static constexpr unsigned kMemoBits = 12;
  static constexpr uint8_t kNoMemo = 0xFF;  // `count` of a place that holds no item yet
  struct ItemMemo {
    uint64_t head = 0;  // the item's first 8 bytes and its last 2
    uint16_t tail = 0;
    uint8_t count = kNoMemo;
    std::array<uint8_t, kMemoTexts> ends{};
    std::array<uint32_t, kMemoTexts> literals{};
    const RulePlan::ByCode* entry = nullptr;
  };
  std::vector<ItemMemo> memo_;
  std::vector<std::pair<uint32_t, uint8_t>> item_texts_;  // find_in_item(): text, where it first ends
};

}  // namespace vok::talvero
