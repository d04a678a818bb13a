#pragma once
// A report's counting rules as text, one rule a line, and the table they parse into.
//
//   TARGETS [per slot] : CONDITION [=> ACTION]
//
// TARGETS: the counters or cells the rule adds to, names joined by "," (col001, co057, B105).
// CONDITION: predicates joined by "and", "or" and "not", with parentheses; "and" binds
// closer than "or". Texts stand in double quotes and are sought exactly, blanks included.
//   "TEXT"                 the text occurs in the ";" coded-item string
//   untyped "TEXT"         the text occurs in the string without type letters
//   labs "TEXT"            the text occurs in the lab-value string
//   code "C"               a slot's code is C (blank-padded to 6), whatever its type
//   code D "C"             a slot of type D holds code C (D, P or R)
//   code [D] in ("C" ...)  a slot [of type D] holds one of the codes
//   item D "C" "LAB"       a slot is exactly that item
//   lab of "C" OP N        the lab value of the first slot whose code is C, read as a number,
//                          compared with N (OP: = <> < <= > >=); no such slot reads 0
//   age OP N, age A-B      the record's encoded age
//   sex F, sex M
//   establec N R C         the condition at the establishment is one of the letters
//   servicio N R C         the condition at the service is one of the letters
//   true
// "per slot": the condition is tested for each slot in turn, code and item speaking of that
// slot alone, and the action is done once for each slot that passes.
// ACTION: "+ 1" (the default), "+ N", "+ lab" (per slot: the slot's lab value read as a
// number), "+ lab of "C"" (the lab value of the first slot whose code is C), "= 0" (the
// counter's total so far becomes 0).
// Directives: "%rules N" states how many rules the table has (a table of another size does
// not load); "%lab-number whole" or "%lab-number decimal" says how lab values are read as
// numbers (whole by default: reg::lab_whole_number, reg::lab_decimal).
// "#" starts a comment; blank lines are passed over.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vok::talvero {

// A rule table that does not parse: names the table and the line.
class RuleTableError : public std::runtime_error {
 public:
  RuleTableError(std::string_view table, int line, const std::string& what);
};

// One predicate of a condition.
struct RulePredicate {
  enum class Kind {
    Typed,      // text in the ";" string
    Untyped,    // text in the string without type letters
    Labs,       // text in the lab-value string
    Code,       // a slot holds one of `codes` (of type `type` unless it is blank)
    Item,       // a slot equals type + code + lab
    LabOf,      // the lab number of the first slot holding `codes[0]` compared with `number`
    Age,        // from <= age <= to
    Sex,        // sex == letters[0]
    Establec,   // establec among `letters`
    Servicio,   // servicio among `letters`
    True,
  } kind = Kind::True;
  std::string text;                // Typed, Untyped, Labs: the text; Item: the lab value
  char type = ' ';                 // Code, Item: the type letter, blank for any
  std::vector<std::string> codes;  // Code, Item, LabOf
  std::string letters;             // Sex, Establec, Servicio
  enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual } compare = Compare::Equal;
  double number = 0;               // LabOf
  int64_t from = 0, to = 0;        // Age
};

// A condition in postfix order: predicates and the operators over them.
struct RuleStep {
  enum class Op { Predicate, And, Or, Not } op = Op::Predicate;
  uint32_t predicate = 0;  // Predicate: index into CountingRule::predicates
};

struct RuleAction {
  enum class Kind { Add, AddSlotLab, AddLabOf, SetZero } kind = Kind::Add;
  double amount = 1;  // Add
  std::string code;   // AddLabOf
};

struct CountingRule {
  int line = 0;  // in the table's text, for messages
  std::vector<std::string> targets;
  bool per_slot = false;
  std::vector<RulePredicate> predicates;
  std::vector<RuleStep> condition;  // postfix
  RuleAction action;
};

struct RuleTable {
  std::string name;
  std::vector<CountingRule> rules;
  bool decimal_labs = false;  // "%lab-number decimal"

  // Parses `text`; `name` names the table in messages. Throws RuleTableError naming the
  // line of the first mistake, and when "%rules N" disagrees with the rules found.
  static RuleTable parse(std::string_view name, std::string_view text);
};

}  // namespace vok::talvero
