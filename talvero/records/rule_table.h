#pragma once
// A report's counting rules as text, one rule a line, and the table they parse into.
//
//   TARGETS [per slot | first slot | by COLUMNS] : CONDITION [=> ACTION]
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
//   slot K code "C"        slot K (1 to 6) holds code C, whatever its type; also "in (...)"
//   item D "C" "LAB"       a slot is exactly that item
//   next code "C", next code in ("C" ...)   per slot: the slot after it holds one of the
//                          codes, whatever its type (slot 6 has none after it)
//   prefix [D] "A58X"      a slot's [type D] code, as stored (a leading blank is part of
//                          it), begins with the text
//   last code [D] in ("C" ...) is "C"   of the slots [of type D] that hold one of the
//                          codes, the last (in slot order) holds the code after "is"
//   last lab in ("L" ...) is "L"        of the slots whose lab value is one of the texts
//                          (blank-padded to 3), the last holds the text after "is"
//   lab of "C" OP N        the lab value of the first slot whose code is C, read as a number,
//                          compared with N (OP: = <> < <= > >=); no such slot reads 0
//   lab at "TEXT" OP N     the lab value of the slot where TEXT first occurs in the ";"
//                          string (a code, or a type letter and a code, as the text begins)
//   age OP N, age A-B      the record's encoded age
//   month OP N, month A-B  the month of the record's date
//   ethnicity A-B          cod_etni read as a number lies in the band
//   ethnicity "05" ...     cod_etni (trailing blanks aside) is one of the texts
//   financer "02" ...      cod_fina is one of the texts
//   unit "301612" ...      the care unit cod_servsa is one of the texts
//   sheet "APP" ...        fichafam begins with one of the texts (an activity sheet)
//   period start OP YYYY-MM, period end OP YYYY-MM   the report's period, by its month
//   sheet "APP"            fichafam begins with the text (an activity sheet)
//   sex F, sex M
//   establec N R C         the condition at the establishment is one of the letters
//   servicio N R C         the condition at the service is one of the letters
//   true
//   item contains "TEXT"   per slot: the slot's item (type, code, lab: 10 characters) holds
//                          the text
//   slot K "TEXT"          the text occurs in slot K's 10-character item (K 1 to 6)
//   next lab in ("L" ...)  per slot: the lab value of the slot after it is one of the texts
//                          (blank-padded to 3); slot 6 has none after it. With "per slot", a
//                          next-slot count: one add for every slot K whose pair K, K+1 passes
//   lab OP N               per slot: the slot's own lab value, read as a number, compared with N
//   prefix [D] in (...)    a slot's [type D] code begins with one of the texts
//   NAME                   a condition named by "%predicate" (below), as if it stood in
//                          parentheses in its place
//   comorb                 a slot of type R holds a code of the eleven comorbidity lists
//                          (reg::ComorbidityFlag::Eleven); "comorb without 9999" the lists
//                          without that entry; "comorb nine lists" a slot of type R or D
//                          holds a code of the nine prefix lists (register/comorbidity.h)
//   et A-B, et OP N        the number cod_etni begins with, leading blanks skipped (0 when
//                          it is empty or begins with no digit), lies in the band
//   start month A-B        the month of the report's period start lies in the band
//   CLASS BAND             the record's age class (a "%class" of the table) lies in the band:
//                          "gedad 3-7", "micro_edad = 2"; a record in none of its bands is 0
//   lab of "C" in ("T" ...)  the lab value of the first slot whose code is C, of any type,
//                          blanks trimmed, is one of the texts ("" a blank lab); no such slot fails
//   batch "ACT" ...        nom_lote is one of the texts
//   trimmed sheet "AAA04" ...   fichafam, leading blanks removed, begins with one of the texts
//   lab after [D] "U266" OP N   the lab value, read as a number, of the first slot (in the
//                          order 1 to 6) whose code begins with the text [and whose type is
//                          D]; no such slot reads 0
//   lab after [D] "A20" = "CE " the same slot's lab value is the text (blank-padded to 3;
//                          also "<>"); no such slot holds no lab value
//   lab in ("DU " "D1 " ...)   some slot's lab value is one of the texts (blank-padded to 3)
//   capital sheet "APP" ...  fichafam, its blanks trimmed and in capitals, begins with one of
//                          the texts (where "sheet" reads the number as stored)
//   plaza A-B "01" ...     characters A to B of the staff code plaza, its blanks trimmed, are
//                          one of the texts (a shorter code gives what it has of them)
//   VALUE BAND             the record's derived value (a "%value" of the table) lies in the
//                          band: "terapia 3", "terapia 1-5"; 0 when none of its lines holds
//   estab type "1" "4" ... the type cod_testb of the record's establishment (its establec row;
//                          blank for an establishment missing there) is one of the letters
//   unit number N          the care unit cod_servsa read as a number (the number it begins
//                          with, leading blanks skipped) is N
// Wherever codes or texts stand in parentheses after "in", the name of a "%list" may stand
// instead.
// "by COLUMNS": the line stands for one rule per cell of a row (or of a row pair, the men's
// row named first), its condition joined by "and" to the cell's own; each cell is the row's
// name, "_" and the column number (zoo_rabia_001_3), and "%rules" counts each cell's rule:
//   by brackets      columns 1-5: age up to 111, 112-117, 118-129, 130-159, 160 or more
//   by bands         columns 1-16: eight age bands (up to 104, 105-114, ..., 155-164, 165
//                    or more), each sex F then sex M
//   by standard      two rows, of sex M and F: columns 1-5 age 1-111, 112-117, 118-129,
//                    130-159, 160 or more; column 6 age 112-159 with labs "G  "
//   by rabies pair   two rows: the first of sex M, the second of any other sex, columns 1-5
//                    by brackets; column 6 of the second row age 112-159 with labs "G  ",
//                    whatever the sex
//   by sex pair      two rows, of sex M and F, columns 1-5 by brackets; column 6 of the
//                    second row sex F with labs "G  ", at any age
//   by bracket rule  one row, columns 1-5 by brackets whatever the sex; column 6 sex F
//                    with labs "G  ", at any age
//   by interleaved   one row, columns 1-10: five age bands (0-111, 112-117, 118-129, 130-159,
//                    160 or more), each sex F then sex M
//   by case pair     one row: band g of sex F in column 2g-1, of sex M in column 10+2g-1
//   by treated pair  one row: band g of sex F in column 2g, of sex M in column 10+2g
//   by sex block     one row: band g of sex F in column g, of sex M in column 5+g
//   by women band    one row: bands 1-4 of sex F in columns 1-4
//   by infant        one row: age 0-53 of sex F in column 1, of sex M in column 6
//   by pregnancy     one row: bands 1-4 in columns 1-4, whatever the sex
//   by brigade       two rows, bands 2-5 (column c = band - 1), no sex test: the first row
//                    with labs "HSH" in column c and "TRA" in 4+c, the second with "HTS" in c
//                    and "TTS" in 4+c
//   by population [GROUP ...]      one row, bands 3-5 (k = band - 2), one block of three
//                    columns a group: TS (sex F, labs "TS ") columns k, HTS (sex M, labs
//                    "HTS") 3+k, TTS (sex M, labs "TTS") 6+k
//   by key population [GROUP ...]  the same, TTS of any sex
//   by hsh tts [GROUP ...]         HSH (sex M, labs "HSH") column k, TTS (sex M) 3+k
//   by hsh tra [GROUP ...]         HSH (sex M, labs "HSH") column k, TRA (any sex) 3+k
//                    Groups named after the scheme limit it to them (their columns stay);
//                    in a "%case" list each group takes its first match apart, so that a
//                    record of two groups is placed once in each.
// "per slot": the condition is tested for each slot in turn, code and item speaking of that
// slot alone, and the action is done once for each slot that passes. "first slot": the
// same, but only for the first slot (in the order 1 to 6) that passes.
// ACTION: "+ 1" (the default), "+ N", "+ lab" (per slot: the slot's lab value read as a
// number), "+ next lab" (per slot: the next slot's, 0 after slot 6), "+ lab of "C"" (the lab
// value of the first slot whose code is C), "+ lab at "TEXT"" (of the slot where TEXT first
// occurs), "= 0" (the counter's total so far becomes 0), "+ lab after [D] "U6021"" (the lab
// number as the condition "lab after" reads it), "+ slot K lab" (slot K's lab value), "+ slots
// in ("Z501" ...)" (the number of slots whose code, of any type, is one of the codes; a slot
// counts once however many it matches; a "%list" may stand in place of the parentheses).
// A cell target NAME(ROW, COL) names a cell of a grid; ROW and COL are numbers or, with
// "for CLASS A-B" after the targets, expressions of the class (22 + rn, 2 * (gedad - 2) - 1):
// the line then stands for one rule per value of the class in the band, each holding only
// for records of that value, its cells worked out ("n(23,1)" ... "n(26,1)").
//   n(22 + rn, 3) for rn 1-4: "DZ001  " and lab of "Z001" = 3
// "%class NAME V: BAND[, BAND ...] V: ..." defines an age class: a record's value is the
// first V one of whose bands holds its encoded age (bands as for "age": "1-28", "<= 53").
// "%value NAME" ... "%end" defines a derived value by a first-match table, one line "V:
// CONDITION" a value (V 1 or more; a value may have several lines): a record's value is that of
// the first line whose condition holds, 0 when none does. It serves as a condition ("NAME
// BAND") and, like a class, in "for NAME A-B" and in a cell's row or column.
// "%case" ... "%end" holds a case list: its rules are tried in table order and only the
// first whose condition holds acts for a record (none of them per slot).
// Directives: "%rules N" states how many rules the table has, "%targets N" how many distinct
// counters or cells its rules name (a table of another size does not load); "%lab-number whole" or "%lab-number decimal" says how lab values are read as
// numbers (whole by default: reg::lab_whole_number, reg::lab_decimal).
// "%list NAME N: "A" "B" ..." names a list of N texts (a list of another size does not load);
// "%predicate NAME: CONDITION" names a condition. Both serve the rules below them.
// "#" starts a comment; blank lines are passed over. A line ending in "\" goes on in the next.
//
// Age bands, lists of texts found in the ";" string, and the lab after the first text found:
//   %band NAME RANGE ...   an age band table: band 1 is the first range of encoded ages
//                          (A-B, <=N, >=N, <N, >N, =N), band 2 the next, ...; an age in no
//                          range lies in no band
//   TARGETS for BAND [A-B] : ...   a band loop: the rule is tried for each band (or bands A
//                          to B) of BAND and holds only for the record's own band; a target
//                          written NAME[EXPR] is NAME followed by the value of EXPR for the
//                          band, EXPR a sum of numbers and multiples of the band's number,
//                          written with any one letter or the band's name (r2c[2i-1], r1c[8+gedad]);
//                          the loop is one rule of "%rules", each band's cells targets of "%targets"
//   band NAME A-B, band NAME N      the record's encoded age lies in those bands of NAME
//   any [labs] in LIST [with "L" ...]   some text of LIST (a list's name, or texts in
//                          parentheses) occurs in the ";" string (labs: in the lab-value
//                          string); with "with", some text followed by one of the labs does
//   any D in LIST          some text of LIST behind the type letter D (D, P or R) occurs in
//                          the ";" string: a list of codes ("A509  ", "A51") sought by type
//   item contains in LIST  per slot: the slot's item holds one of the texts
//   + lab after first in CODES at SEARCHES   the texts of CODES (a list or texts in
//                          parentheses) are tried in order; the first that occurs in the ";"
//                          string gives "lab after" of the SEARCHES text at its place; 0 when
//                          none occurs
// Bands and lists that several tables use stand in a table of directives of their own, read
// before each of them (parse() with `shared`; in CMake, vok_rule_tables(... WITH shared.rules)).
//
// Slot labs, indexed rules and counting once:
//   slot K lab "LME"       slot K's lab value is the text (blank-padded to 3)
//   slot K lab OP N        slot K's lab value, read as a number, compared with N
//   slot K code D "U0074"  slot K holds the code with that type letter (also "in (...)" and
//                          a list of 7-character items "DU0074 ", type letter first)
//   TARGETS for i = INDEX A-B[, j = INDEX A-B] : ...   an indexed rule: the line stands for
//                          one rule per value (pair of values) of its indices, each holding
//                          only when the record's index has that value; its cells' rows and
//                          columns are sums of multiples of the indices and numbers (2i - 1,
//                          4j - 3, 18 + i), and a value outside A-B counts nothing. It is one
//                          rule of "%rules". An INDEX is
//     slot K lab               the number of slot K's lab value
//     slot K lab in LIST       the position (from 1) of slot K's lab value in the list
//     slot K code in LIST      the position of slot K's type and code in a list of items
//     lab after "C"            the number of the lab value after the code, as "lab after"
//   => once person N       counts a person once per session and activity N (a sum of the
//                          indices and numbers): the first target a person with a document,
//                          the second (when there is one) a person without one; the record's
//                          session is kept under N whatever its person (RulePlan::once())
//   => once establishment N index EXPR   counts the record's establishment once per
//                          activity N and index EXPR
// A cell counted once is counted so by every rule that names it, with one activity.
// A target may carry an action of its own, "+ N" or "+ slot K lab" after it (others as
// after "=>"): "r(9, 1) + 1, r(9, 2) + slot 1 lab : ..." counts the event in one cell and
// adds the amount in the other; the targets without one take the rule's.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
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
    NextCode,   // per slot: the slot after it holds one of `codes`, any type
    Item,       // a slot equals type + code + lab
    Prefix,     // a slot's code (of type `type` unless it is blank), as stored, begins with `text`
    LabOf,      // the lab number of the first slot holding `codes[0]` compared with `number`
    LabAt,      // the lab number of the slot where `text` first occurs compared with `number`
    Age,        // from <= age <= to
    Sex,        // sex == letters[0]
    Establec,   // establec among `letters`
    Servicio,   // servicio among `letters`
    Month,      // from <= the record's month <= to
    Ethnicity,  // cod_etni among `codes` (texts), or as a number from <= n <= to when `band`
    Financer,   // cod_fina among `codes` (texts)
    Unit,       // cod_servsa among `codes` (texts)
    SlotCode,   // slot `slot` holds one of `codes` (of type `type` unless it is blank)
    LastCode,   // the last slot (of type `type` unless blank) holding one of codes[1..] holds codes[0]
    LastLab,    // the last slot whose lab value is one of codes[1..] holds codes[0]
    Sheet,      // fichafam begins with one of `codes` (texts)
    PeriodStart,  // the period's start (year * 100 + month) compared with `number`
    PeriodEnd,    // the period's end, likewise
    True,
    SlotText,     // `text` occurs in slot `slot`'s item; slot 0 in a per-slot rule: the slot tested
    NextLab,      // per slot: the next slot's lab value is one of `codes` (texts)
    SlotLab,      // per slot: the slot's lab number compared with `number`
    Comorbidity,  // reg::comorbidity_flag() of the reg::ComorbidityFlag held in `from`
    Et,           // from <= the number cod_etni begins with <= to
    StartMonth,   // from <= the month of the period start <= to
    AgeClass,     // the class `text` of the encoded age (by `class_bands`) lies from <= v <= to
    LabOfText,    // the lab value of the first slot holding codes[0], trimmed, is one of codes[1..]
    Batch,         // nom_lote among `codes` (texts)
    TrimmedSheet,  // fichafam, leading blanks removed, begins with one of `codes`
    LabAfter,      // the first slot (of type `type` unless blank) whose code begins with `text`:
                   // its lab value is codes[0] (blank-padded), or, without codes, its lab
                   // number compared with `number`
    LabIn,         // some slot's lab value is one of `codes` (blank-padded)
    CapitalSheet,  // fichafam, blanks trimmed and in capitals, begins with one of `codes` (texts)
    AnyTyped,      // one of `codes` (texts) occurs in the ";" string
    StaffSlice,    // characters from-to of plaza, its blanks trimmed, are one of `codes` (texts)
    EstabType,     // the establishment's cod_testb is one of `letters`
    UnitNumber,    // cod_servsa read as a number equals `from`
    SlotLabIs,     // slot `slot`'s lab value is `text` (blank-padded)
    SlotLabNumber, // slot `slot`'s lab number compared with `number`
  } kind = Kind::True;
  std::string text;                // Typed, Untyped, Labs, Prefix: the text; Item: the lab value
  char type = ' ';                 // Code, Item, Prefix: the type letter, blank for any
  std::vector<std::string> codes;  // Code, NextCode, Item, LabOf, LastCode: codes; Ethnicity, Financer, Unit, LastLab: texts
  bool band = false;               // Ethnicity: from-to instead of texts
  std::string letters;             // Sex, Establec, Servicio
  enum class Compare { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual } compare = Compare::Equal;
  double number = 0;               // LabOf
  int64_t from = 0, to = 0;        // Age
  size_t slot = 0;                 // SlotCode, SlotText, SlotLabIs, SlotLabNumber: 1 to 6
  // AgeClass: the class's bands in order, each {from, to, value}.
  std::vector<std::array<int64_t, 3>> class_bands;
};

// A condition in postfix order: predicates and the operators over them.
struct RuleStep {
  enum class Op { Predicate, And, Or, Not } op = Op::Predicate;
  uint32_t predicate = 0;  // Predicate: index into CountingRule::predicates
};

struct RuleAction {
  enum class Kind {
    Add, AddSlotLab, AddNextLab, AddLabOf, AddLabAt, SetZero, AddSlotKLab, AddLabAfter, AddLabAfterFirst, AddSlotsIn,
    OncePerson, OnceEstablishment
  } kind = Kind::Add;
  int64_t activity = 0, index = 0;  // OncePerson, OnceEstablishment
  double amount = 1;  // Add
  std::string code;   // AddLabOf: the code; AddLabAt, AddLabAfter: the text
  char type = ' ';    // AddLabAfter: the slot's type letter, blank for any
  size_t slot = 0;    // AddSlotKLab: 1 to 6
  std::vector<std::string> codes, searches;  // AddLabAfterFirst: the texts tried, each one's search text; AddSlotsIn: the codes
};

struct CountingRule {
  int line = 0;  // in the table's text, for messages
  // A band loop's rule: the encoded ages of its band, also tested in its condition; a plan
  // passes over the rule for a record of another age without testing it.
  int64_t band_from = INT64_MIN, band_to = INT64_MAX;
  std::vector<std::string> targets;
  bool per_slot = false;
  bool first_slot_only = false;  // "first slot": per_slot, acting for the first slot that passes
  std::vector<RulePredicate> predicates;
  std::vector<RuleStep> condition;  // postfix
  RuleAction action;
  uint32_t case_list = 0;  // the rule's case list, numbered from 1; 0: none
};

// The encoded ages outside which `rule` can't hold, both ends included (from > to when it
// holds at none): its band, narrowed by its condition's age tests; an "and" takes the overlap
// of its sides, an "or" the span of both, and a "not" or any other test leaves every age.
std::pair<int64_t, int64_t> rule_ages(const CountingRule& rule);
// The one band of encoded ages that takes in both (from > to: no age).
inline std::pair<int64_t, int64_t> widest_ages(std::pair<int64_t, int64_t> a, std::pair<int64_t, int64_t> b) {
  if (a.first > a.second) return b;
  if (b.first > b.second) return a;
  return {std::min(a.first, b.first), std::max(a.second, b.second)};
}

// An age class of "%class": its bands in order, each {from, to, value}.
struct AgeClassDefinition {
  std::string name;
  std::vector<std::array<int64_t, 3>> bands;
};

// An age band table of "%band": band n is ranges[n - 1], encoded ages from-to.
struct RuleBand {
  std::vector<std::pair<int64_t, int64_t>> ranges;

  // The band of encoded age `age`; 0 when no range holds it.
  int band_of(int64_t age) const;
};

struct RuleTable {
  std::string name;
  std::vector<CountingRule> rules;  // a band loop as one rule per band
  bool decimal_labs = false;  // "%lab-number decimal"
  std::vector<AgeClassDefinition> classes;  // "%class"
  uint32_t case_lists = 0;                  // how many "%case" lists
  std::map<std::string, RuleBand, std::less<>> bands;                    // "%band"
  std::map<std::string, std::vector<std::string>, std::less<>> lists;  // "%list"

  // Parses `text`; `name` names the table in messages. Throws RuleTableError naming the
  // line of the first mistake, and when "%rules N" disagrees with the rules found.
  static RuleTable parse(std::string_view name, std::string_view text);
  // The same, the bands and lists of `shared` (a table of directives that several tables
  // use) known before the table's own.
  static RuleTable parse(std::string_view name, std::string_view text, const RuleTable& shared);
};

}  // namespace vok::talvero
