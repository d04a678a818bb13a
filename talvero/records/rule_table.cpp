/*
 * Turns the text of a rule table into a flat list of counting rules: targets, a condition held as
 * postfix steps over a vector of predicates, and an action. RuleTable::parse cuts the text into
 * logical lines and handles the % directives, which fill Definitions; a rule line goes to a
 * RuleParser, a recursive-descent reader that pulls tokens from a Line. The rule it builds is then
 * copied per class value, band or index value, and by ColumnScheme per column. Named conditions
 * and derived values are kept as text and read again where a rule uses them, so a definition has
 * to stand above its use. Mistakes leave as a RuleTableError with table and line, so no half-read
 * table is returned; totals and once-only cells are checked after the last line.
 */
#include "talvero/records/rule_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "register/care_record.h"
#include "register/comorbidity.h"

namespace vok::talvero {
namespace {

using Kind = RulePredicate::Kind;
using Compare = RulePredicate::Compare;

// `value` keeps the characters as written, a Text without its quotes; `number` is filled for a
// Number alone. A default Token is End, which is why resetting the current token to {} is enough
// to mark the end of the line.
struct Token {
  enum class Type { Word, Text, Number, Symbol, End } type = Type::End;
  std::string value;
  double number = 0;
};

// The tokens of one line, read on demand.
class Line {
 public:
  // The first token is read at once, so a bad first character throws from the constructor. Table
  // name and text are viewed, not copied: the caller's strings have to outlive the Line. A copied
  // Line carries its own reading position, which item_contains_follows() uses to look ahead.
  Line(std::string_view table, int number, std::string_view text) : table_(table), number_(number), text_(text) {
    advance();
  }

  const Token& peek() const { return current_; }
  // An empty `value` asks for the type alone, so at(Text) is true for a text of whatever content.
  bool at(Token::Type type, std::string_view value = {}) const {
    return current_.type == type && (value.empty() || current_.value == value);
  }
  // Consumes the token on a match and leaves it in place otherwise. The parser relies on this to
  // try one alternative after the other with no way of stepping back.
  bool accept(Token::Type type, std::string_view value) {
    if (!at(type, value)) return false;
    advance();
    return true;
  }
  // The token is copied out first because advance() overwrites current_. Reading ahead also means
  // that a malformed next token throws here, before the caller has used this one.
  Token take() {
    Token t = current_;
    advance();
    return t;
  }
  // Checks the token's type, not its content; `what` is the caller's wording of what was wanted
  // and goes into the message.
  Token expect(Token::Type type, std::string_view what) {
    if (!at(type)) fail(fmt::format("{} expected, found {}", what, describe()));
    return take();
  }
  void expect_symbol(std::string_view symbol) {
    if (!accept(Token::Type::Symbol, symbol)) fail(fmt::format("\"{}\" expected, found {}", symbol, describe()));
  }
  [[noreturn]] void fail(const std::string& what) const { throw RuleTableError(table_, number_, what); }
  int number() const { return number_; }
  // The line from the current token on.
  std::string_view rest() const { return text_.substr(token_at_); }

 private:
  // Names the current token for a message. The end of the line has no characters to quote, and a
  // text is told apart from a word or symbol that would look the same between quotes.
  std::string describe() const {
    switch (current_.type) {
      case Token::Type::End: return "the end of the line";
      case Token::Type::Text: return fmt::format("the text \"{}\"", current_.value);
      default: return fmt::format("\"{}\"", current_.value);
    }
  }

  void advance() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    // Remembered before the token is read, so that rest() returns the line including the current
    // token, although at_ has by then moved behind it.
    token_at_ = at_;
    current_ = {};
    if (at_ >= text_.size()) return;
    const char c = text_[at_];
    // A text runs to the next quote; there is no escape, so it can't hold a quote itself. Blanks
    // inside are kept, and "" gives an empty Text, which callers refuse where it makes no sense.
    if (c == '"') {
      const size_t close = text_.find('"', at_ + 1);
      if (close == std::string_view::npos) fail("a text is not closed with \"");
      current_ = {Token::Type::Text, std::string(text_.substr(at_ + 1, close - at_ - 1))};
      at_ = close + 1;
      return;
    }
    // A number starts with a digit and has no sign: "-" is a symbol of its own. That is what lets
    // "10-20" come out as 10, "-", 20 and be read as a band rather than as 10 and -20.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = at_;
      while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '.')) ++end;
      current_.type = Token::Type::Number;
      current_.value = std::string(text_.substr(at_, end - at_));
      const auto [ptr, error] = std::from_chars(current_.value.data(), current_.value.data() + current_.value.size(),
                                                current_.number);
      // The digit-and-dot run above is greedy, so "1.2.3" arrives here whole; from_chars stops
      // after 1.2 and the check on `ptr` refuses the rest instead of dropping it.
      if (error != std::errc() || ptr != current_.value.data() + current_.value.size())
        fail(fmt::format("\"{}\" is no number", current_.value));
      at_ = end;
      return;
    }
    // A word needs a letter or underscore in front, so "2i" is the number 2 followed by the word
    // i. product() and expression() build on that split to read a multiple without a "*".
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = at_;
      while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) ++end;
      current_ = {Token::Type::Word, std::string(text_.substr(at_, end - at_))};
      at_ = end;
      return;
    }
    // The two-character symbols are tried before the single ones; otherwise "<=" would come out as
    // "<" and "=", and comparison() would take the first half.
    for (const std::string_view two : {"=>", "<=", ">=", "<>"}) {
      if (text_.substr(at_, 2) == two) {
        current_ = {Token::Type::Symbol, std::string(two)};
        at_ += 2;
        return;
      }
    }
    if (std::string_view("(),:=<>+-%*[]").find(c) == std::string_view::npos) fail(fmt::format("\"{}\" is not understood", c));
    current_ = {Token::Type::Symbol, std::string(1, c)};
    ++at_;
  }

  // table_ and text_ are views. at_ is the position behind the current token, token_at_ the
  // position of its first character.
  std::string_view table_;
  int number_;
  std::string_view text_;
  size_t at_ = 0;
  size_t token_at_ = 0;
  Token current_;
};

// The lists and named conditions of a table, for the rules below them.
struct Definitions {
  // The line number is kept with the text so that a mistake met while the text is read again is
  // reported where the condition was written, not where it was used.
  struct Named {
    int line;
    std::string text;
  };
  std::map<std::string, std::vector<std::string>, std::less<>> lists;
  std::map<std::string, Named, std::less<>> predicates;
  std::map<std::string, RuleBand, std::less<>> bands;
  std::string_view table;  // for messages
  // The values of "%value": per name its lines in order, each a value and its condition.
  std::map<std::string, std::vector<std::pair<int64_t, Named>>, std::less<>> values;

  // The condition that the derived value `name` lies in [from, to]: a line's value is the
  // record's when its condition holds and no line above it holds; 0 when none holds.
  Named value_in(std::string_view name, int64_t from, int64_t to) const {
    const std::vector<std::pair<int64_t, Named>>& lines = values.find(name)->second;
    std::string text, above;
    const auto either = [&](const std::string& term) { text += (text.empty() ? "" : " or ") + term; };
    for (const auto& [value, named] : lines) {
      // The condition goes into parentheses of its own, since it may hold an "or" that would
      // otherwise bind more loosely than the "and" and "not" put before it.
      if (from <= value && value <= to) either("(" + above + "(" + named.text + "))");
      // Added for lines outside [from, to] too: a line that gives another value still takes the
      // record away from the lines below it.
      above += "not (" + named.text + ") and ";
    }
    // 0 is the value left when no line holds. `above` ends in " and ", so "true" closes the chain:
    // "(not (A) and not (B) and true)".
    if (from <= 0 && 0 <= to) either("(" + above + "true)");
    // When no line gives a value in the range, the condition must still be parseable and fail for
    // each record, hence "not true". The first line stands for the whole value in messages.
    return {lines.front().second.line, text.empty() ? "not true" : text};
  }
};

bool is_type_letter(const Token& t) {
  return t.type == Token::Type::Word && (t.value == "D" || t.value == "P" || t.value == "R");
}

// One capital letter written as a bare word, not in quotes. Words such as "and" and "or" are
// longer and in small letters, so a run of letters ends at them.
bool is_letter_word(const Token& t) {
  return t.type == Token::Type::Word && t.value.size() == 1 && std::isupper(static_cast<unsigned char>(t.value[0]));
}

Compare comparison(Line& line) {
  const Token t = line.expect(Token::Type::Symbol, "a comparison");
  if (t.value == "=") return Compare::Equal;
  if (t.value == "<>") return Compare::NotEqual;
  if (t.value == "<") return Compare::Less;
  if (t.value == "<=") return Compare::LessEqual;
  if (t.value == ">") return Compare::Greater;
  if (t.value == ">=") return Compare::GreaterEqual;
  line.fail(fmt::format("\"{}\" is no comparison", t.value));
}

// Compares the number with itself after a trip through int64_t: 2.0 passes as 2, 2.5 fails. The
// message shows the number as it was written. As tokens have no sign, the result is not negative.
int64_t whole(Line& line, const Token& t) {
  if (t.number != static_cast<double>(static_cast<int64_t>(t.number))) line.fail(fmt::format("{} is no whole number", t.value));
  return static_cast<int64_t>(t.number);
}

// A cell's row or column as written: a * (the class's value) + the multiples of an indexed
// rule's indices + b.
struct Linear {
  // A class and indices are kept apart because they are filled in by different expansions: `a` is
  // multiplied by the class value in parse_written(), the index multiples go through at(). "2i+1"
  // is b = 1 and {i: 2}.
  int64_t a = 0, b = 0;
  std::map<char, int64_t> indices;  // index letter, its multiple

  bool constant() const { return a == 0 && indices.empty(); }
  // The value for the index values `values` (index letter, value).
  int64_t at(const std::map<char, int64_t>& values) const {
    // values.at() throws for a letter without a value, so the letters have to be checked against
    // the rule's bound indices first; parse_written() does that before it expands. The class part
    // `a` takes no part in the sum.
    int64_t v = b;
    for (const auto& [letter, times] : indices) v += times * values.at(letter);
    return v;
  }
};

// An index of an indexed rule: what the record's value is read from, and the values counted.
struct RuleIndex {
  // The default, LabNumber, is what "slot K lab" without a list means. For the two list sources
  // the index is a position in `list`, counted from 1; for the others it is the number sought.
  enum class Source { LabNumber, LabInList, CodeInList, LabAfter } source = Source::LabNumber;
  char letter = 'i';
  size_t slot = 0;
  std::string code;                // LabAfter
  std::vector<std::string> list;   // LabInList, CodeInList
  int64_t from = 0, to = 0;

  // The predicate that the record's index is `value`.
  RulePredicate holds(int64_t value) const {
    RulePredicate p;
    p.slot = slot;
    // Positions start at 1, so value 1 takes list[0]. index() has checked that from and to lie
    // within the list, which keeps this access in range.
    const std::string& entry = source == Source::LabInList || source == Source::CodeInList
                                   ? list[static_cast<size_t>(value - 1)]
                                   : code;
    switch (source) {
      case Source::LabNumber: p.kind = RulePredicate::Kind::SlotLabNumber, p.number = static_cast<double>(value); break;
      case Source::LabInList: p.kind = RulePredicate::Kind::SlotLabIs, p.text = entry; break;
      case Source::CodeInList:
        // An entry is a type letter and a code in one text: "DA10" is tested as type 'D' and code
        // "A10". index() refuses entries shorter than two characters, so entry[0] exists and the
        // code is not empty.
        p.kind = RulePredicate::Kind::SlotCode, p.type = entry[0], p.codes = {entry.substr(1)};
        break;
      case Source::LabAfter:
        p.kind = RulePredicate::Kind::LabAfter, p.text = entry, p.number = static_cast<double>(value);
        break;
    }
    return p;
  }
};

// A target as written: a name, a cell NAME(ROW, COL), or for a band loop NAME[EXPR], the
// name followed by the value of the expression of the band's number (coefficient * band +
// constant).
struct WrittenTarget {
  std::string name;
  bool cell = false;
  // Filled when `cell` is true. `expression` marks the bracket form instead; a target can't be
  // both, as the parser looks for "[" only if it found no "(".
  Linear row, col;
  bool expression = false;
  int64_t coefficient = 0, constant = 0;
  std::vector<std::string> variables;  // as written, checked against the loop's band
  std::optional<RuleAction> action;    // "NAME(...) + ...": the target's own action
};

class RuleParser {
 public:
  // Appends to the caller's rule and keeps references to it, to the definitions and to the
  // classes, which all have to outlive the parser. line_ is a pointer since named_condition()
  // turns it to another line for a while.
  RuleParser(Line& line, CountingRule& rule, const Definitions& definitions,
             const std::vector<AgeClassDefinition>& classes)
      : line_(&line), rule_(rule), definitions_(definitions), classes_(classes) {}

  // The columns named after "by"; empty when none.
  const std::string& scheme() const { return scheme_; }

  // A condition alone, the whole line.
  void parse_condition() {
    rule_.per_slot = true;  // a named condition may speak of the slot tested
    // The steps and predicates land in rule_, so the caller gets the condition from the rule it
    // passed in. Targets and action stay as they were.
    condition();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the condition", line_->peek().value));
  }

  // The rules of the line: one, or one per value of its "for" class.
  // A class's band: as band(), or a single number.
  void band_of(RulePredicate& p) {
    // Where a band can stand alone, one number N means N-N. band() can't be used for that, as it
    // insists on "-" behind a first number.
    if (line_->at(Token::Type::Number)) {
      p.from = p.to = whole(*line_, line_->take());
      if (line_->accept(Token::Type::Symbol, "-")) {
        p.to = whole(*line_, line_->expect(Token::Type::Number, "the band's upper end"));
        if (p.to < p.from) line_->fail("the band's ends are the wrong way round");
      }
      return;
    }
    band(p);
  }

  // A range of "%band": "OP N" or "A-B".
  void band_of_range(RulePredicate& p) { band(p); }

  // The rules of the line; a line whose targets have actions of their own is one rule per
  // action, the targets of each in their order.
  std::vector<CountingRule> parse() {
    std::vector<CountingRule> rules = parse_written();
    // The usual case: without an action on a target, the expanded rules are the result as they
    // are.
    if (std::none_of(written_.begin(), written_.end(), [](const WrittenTarget& t) { return t.action.has_value(); }))
      return rules;
    if (rule_.case_list != 0) line_->fail("a rule of a case list has one action");
    // Makes the caller count the line once, though it may give several rules. With "A + 1, B + 2,
    // C + 1" the result is one rule for A and C and one for B.
    band_loop_ = true;  // still one rule of "%rules"
    std::vector<CountingRule> split;
    for (const CountingRule& rule : rules) {
      std::vector<std::pair<RuleAction, std::vector<std::string>>> by_action;
      for (size_t t = 0; t < rule.targets.size(); ++t) {
        // written_[t] belongs to rule.targets[t] because each expansion pushes exactly one target
        // per written one, in the written order. A target without an action of its own takes the
        // line's.
        RuleAction a = written_[t].action.value_or(rule.action);
        // Activity and index are set by the expansion, after the target's action was read, so they
        // are taken from the expanded rule before actions are compared.
        a.activity = rule.action.activity;
        a.index = rule.action.index;
        // A linear search keeps the groups in the order in which their actions first appear, and
        // so the order of the resulting rules.
        auto same = std::find_if(by_action.begin(), by_action.end(), [&](const auto& e) { return same_action(e.first, a); });
        if (same == by_action.end()) same = by_action.insert(by_action.end(), {a, {}});
        same->second.push_back(rule.targets[t]);
      }
      for (auto& [action, targets] : by_action) {
        // Each copy keeps the predicates and condition of the expanded rule; action and targets
        // alone differ.
        CountingRule r = rule;
        r.action = action;
        r.targets = std::move(targets);
        split.push_back(std::move(r));
      }
    }
    return split;
  }

  // Reads targets, an optional "for", then condition and action, and only then multiplies the
  // rule. rule_ is the pattern: it holds no targets, and each copy gets its own set with the
  // numbers worked out.
  std::vector<CountingRule> parse_written() {
    std::vector<WrittenTarget>& written = written_;
    do {
      WrittenTarget t{line_->expect(Token::Type::Word, "a counter or cell name").value};
      if (line_->accept(Token::Type::Symbol, "(")) {
        t.cell = true;
        t.row = linear();
        line_->expect_symbol(",");
        t.col = linear();
        line_->expect_symbol(")");
      } else if (line_->accept(Token::Type::Symbol, "[")) {
        expression(t);
        line_->expect_symbol("]");
      }
      if (line_->at(Token::Type::Symbol, "+")) {
        // action() writes into rule_.action, so the line's action is put aside and restored.
        // Without this, one target's action would pass to the next target and to those that name
        // none.
        const RuleAction before = rule_.action;
        action();
        t.action = rule_.action;
        rule_.action = before;
      }
      written.push_back(std::move(t));
    } while (line_->accept(Token::Type::Symbol, ","));
    const AgeClassDefinition* for_class = nullptr;
    RulePredicate for_band;
    const RuleBand* loop = nullptr;
    int64_t first_band = 1, last_band = 0;
    std::string loop_name;
    std::string for_value;  // a derived value of "%value" in place of an age class
    if (line_->accept(Token::Type::Word, "for")) {
      const Token name = line_->expect(Token::Type::Word, "an age class or a band table");
      // Looked up before the "=" is seen; for "for i = ..." the result is dropped again, so a
      // letter followed by "=" is an index even if a class has that name.
      for_class = class_named(name.value);
      if (line_->at(Token::Type::Symbol, "=")) {
        for_class = nullptr;
        indices_.push_back(index(name));
        // "for i = ..., j = ...": further indices follow a comma, and each is checked against the
        // letters already bound.
        while (line_->accept(Token::Type::Symbol, ","))
          indices_.push_back(index(line_->expect(Token::Type::Word, "an index's letter")));
      } else if (for_class != nullptr) {
        for_band = class_predicate(*for_class);
      } else if (definitions_.values.count(name.value) != 0) {
        // A derived value loops like a class, but its numbers come from a band written here, "A-B"
        // or a comparison, and its test is built per value further down.
        for_value = name.value;
        band(for_band);
      } else if (definitions_.bands.contains(name.value)) {
        loop_name = name.value;
        loop = &band_table(loop_name);
        // Without numbers behind its name the loop runs over the whole table, bands 1 to
        // ranges.size(); band_numbers() narrows that to what is written.
        last_band = static_cast<int64_t>(loop->ranges.size());
        if (line_->at(Token::Type::Number)) band_numbers(*loop, first_band, last_band);
      } else {
        line_->fail(fmt::format("no band table, value nor age class \"{}\"", name.value));
      }
    }
    // Checked only now because targets are written before "for": when "T[2g-1]" was read, the loop
    // was not yet known. A variable may be the table's name or a single letter of the author's
    // choice.
    for (const WrittenTarget& t : written) {
      if (!t.expression) continue;
      if (loop == nullptr) line_->fail(fmt::format("\"{}[...]\" names a band's cell: the rule needs \"for\" and a band", t.name));
      for (const std::string& v : t.variables)
        if (v != loop_name && v.size() != 1) line_->fail(fmt::format("\"{}\" is not the band's number", v));
    }
    // At most one of the two is set, so one loop below serves classes and derived values alike.
    const bool looped = for_class != nullptr || !for_value.empty();
    const std::string looped_name = for_class ? for_class->name : for_value;
    // A cell with a class in it has one value per pass of the loop; with no loop over that same
    // name there would be no number to put in.
    for (const std::string& name : class_in_cells_)
      if (!looped || name != looped_name)
        line_->fail(fmt::format("a cell speaks of \"{}\": the rule needs \"for {}\" and a band", name, name));
    // Must come before the index check: the action is read here, and "once person" may speak of
    // index letters that index_in_cells_ then holds as well.
    parse_rest();
    for (const char letter : index_in_cells_)
      if (std::none_of(indices_.begin(), indices_.end(), [&](const RuleIndex& x) { return x.letter == letter; }))
        line_->fail(fmt::format("\"{}\" is no index of the rule: it needs \"for {} = ...\"", letter, letter));
    // Band loops and indexed rules have expansions of their own. What is left below is a plain
    // rule or a loop over a class or a derived value.
    if (loop != nullptr) return expand_bands(written, *loop, first_band, last_band);
    if (!indices_.empty()) return expand_indices(written);
    std::vector<CountingRule> rules;
    rule_.action.activity = activity_.b;
    rule_.action.index = action_index_.b;
    // A rule without a loop makes one pass with v = 0, which adds nothing to its rows and columns,
    // so both cases share the code.
    const int64_t first = looped ? for_band.from : 0, last = looped ? for_band.to : 0;
    // A guard on the number of copies: 0-1000 still passes and gives 1001 rules. An open band such
    // as ">= 3" ends at the largest int64_t and is stopped here.
    if (looped && last - first > 1000) line_->fail("the class's band is too wide");
    for (int64_t v = first; v <= last; ++v) {
      CountingRule rule = rule_;
      // The cell's name is made of its worked-out numbers: "T(2,g+1)" gives "T(2,4)" for g = 3.
      // Rules that mean the same cell have to arrive at the same text, since targets are compared
      // as strings.
      for (const WrittenTarget& t : written)
        rule.targets.push_back(t.cell ? fmt::format("{}({},{})", t.name, t.row.a * v + t.row.b, t.col.a * v + t.col.b)
                                      : t.name);
      if (for_class) {
        // The predicate read after "for" covers the whole band; the copy is narrowed to this one
        // value. Its two steps follow the written condition, which in postfix order means:
        // condition, test, And.
        RulePredicate p = for_band;
        p.from = p.to = v;
        rule.predicates.push_back(std::move(p));
        rule.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(rule.predicates.size() - 1)});
        rule.condition.push_back({RuleStep::Op::And});
        // An age outside every band of the value lies in another class (value 0 is the ages
        // in no band): the plan passes over the rule untested for it, as over a band loop's.
        int64_t low = INT64_MAX, high = INT64_MIN;
        // Collects the outer limits of the bands that give v. With 1: 10-20 and 1: 40-50 the range
        // is 10 to 50; ages between the two are still refused by the class predicate itself.
        for (const auto& [from, to, value] : for_class->bands)
          if (value == v) {
            low = std::min(low, from);
            high = std::max(high, to);
          }
        // If no band gives v, low stays above high and the range is left alone. max and min can
        // only narrow what the rule already had.
        if (v != 0 && low <= high) {
          rule.band_from = std::max(rule.band_from, low);
          rule.band_to = std::min(rule.band_to, high);
        }
      }
      if (!for_value.empty()) {
        // The value's condition, read on its own and joined by "and".
        CountingRule value;
        // value_in(v, v) returns the text by value; `named` keeps it alive while the Line that
        // views it is read.
        const Definitions::Named named = definitions_.value_in(for_value, v, v);
        Line own(definitions_.table, named.line, named.text);
        RuleParser(own, value, definitions_, classes_).parse_condition();
        // The value's steps count their predicates from 0. Appended behind, say, two existing
        // ones, step 0 has to become 2, or it would point at a predicate of the rule's own
        // condition.
        const auto offset = static_cast<uint32_t>(rule.predicates.size());
        rule.predicates.insert(rule.predicates.end(), value.predicates.begin(), value.predicates.end());
        for (RuleStep step : value.condition) {
          if (step.op == RuleStep::Op::Predicate) step.predicate += offset;
          rule.condition.push_back(step);
        }
        rule.condition.push_back({RuleStep::Op::And});
      }
      rules.push_back(std::move(rule));
    }
    return rules;
  }

  // A band loop or an indexed rule read: its rules were written once.
  bool band_loop() const { return band_loop_; }

 private:
  // Activity and index are left out: parse() has just copied both from the expanded rule, so they
  // can't differ within one group of targets.
  static bool same_action(const RuleAction& a, const RuleAction& b) {
    return a.kind == b.kind && a.amount == b.amount && a.code == b.code && a.type == b.type && a.slot == b.slot &&
           a.codes == b.codes && a.searches == b.searches;
  }

  // "i = INDEX A-B" of an indexed rule, its letter taken.
  RuleIndex index(const Token& name) {
    // Small letters alone are allowed, which keeps an index apart from the capital type letters D,
    // P and R.
    if (name.value.size() != 1 || !std::islower(static_cast<unsigned char>(name.value[0])))
      line_->fail(fmt::format("an index is one small letter, not \"{}\"", name.value));
    line_->expect_symbol("=");
    RuleIndex x;
    x.letter = name.value[0];
    // A second binding would share one entry of the value map in expand_indices(), and the two
    // could not turn independently.
    for (const RuleIndex& other : indices_)
      if (other.letter == x.letter) line_->fail(fmt::format("the index \"{}\" is bound twice", x.letter));
    if (line_->accept(Token::Type::Word, "lab")) {
      // The forms are `i = lab after "C" 1-3`, `i = slot 2 lab 1-3` and `i = slot 2 code in LIST
      // 1-4`; the range closes each of them.
      if (!line_->accept(Token::Type::Word, "after")) line_->fail("an index reads \"lab after\" a code");
      x.source = RuleIndex::Source::LabAfter;
      x.code = code_text();
    } else {
      if (!line_->accept(Token::Type::Word, "slot")) line_->fail("an index reads \"slot K lab\", \"slot K code in\" or \"lab after\"");
      x.slot = slot_number();
      const bool code = line_->accept(Token::Type::Word, "code");
      if (!code && !line_->accept(Token::Type::Word, "lab")) line_->fail("\"slot K\" of an index goes with \"lab\" or \"code\"");
      if (line_->accept(Token::Type::Word, "in")) {
        x.source = code ? RuleIndex::Source::CodeInList : RuleIndex::Source::LabInList;
        x.list = text_group();
        // Checked for a code list only, since holds() splits its entries into a type letter and up
        // to six characters of code. Lab texts are compared whole and need no such form.
        for (const std::string& entry : x.list)
          if (code && (entry.size() < 2 || entry.size() > 7 || (entry[0] != 'D' && entry[0] != 'P' && entry[0] != 'R')))
            line_->fail(fmt::format("\"{}\" is no item of a type letter and a code", entry));
      } else if (code) {
        line_->fail("\"slot K code\" of an index goes with \"in\" and a list");
      }
    }
    x.from = whole(*line_, line_->expect(Token::Type::Number, "the index's first value"));
    line_->expect_symbol("-");
    x.to = whole(*line_, line_->expect(Token::Type::Number, "the index's last value"));
    if (x.to < x.from) line_->fail("the index's values are the wrong way round");
    // x.list is empty for the two sources that read a number, so the limits apply to lists alone.
    // This check is what makes the list access in holds() valid.
    if (!x.list.empty() && (x.from < 1 || x.to > static_cast<int64_t>(x.list.size())))
      line_->fail(fmt::format("the list has positions 1 to {}", x.list.size()));
    // Limits one index to 101 values; with two indices the rules multiply.
    if (x.to - x.from > 100) line_->fail("the index's range is too wide");
    return x;
  }

  size_t slot_number() {
    const int64_t slot = whole(*line_, line_->expect(Token::Type::Number, "a slot number"));
    if (slot < 1 || slot > 6) line_->fail(fmt::format("there is no slot {}", slot));
    return static_cast<size_t>(slot);
  }

  // One rule per value (pair of values) of the indices, each also holding that the
  // record's indices have those values.
  std::vector<CountingRule> expand_indices(const std::vector<WrittenTarget>& written) {
    // However many rules come out, the line was written once and "%rules" counts it once.
    band_loop_ = true;
    std::vector<CountingRule> expanded;
    std::map<char, int64_t> values;
    // Gives each bound letter a starting value before the first pass, as Linear::at() needs an
    // entry for each letter it meets.
    for (const RuleIndex& x : indices_) values[x.letter] = x.from;
    for (;;) {
      CountingRule r = rule_;
      for (const WrittenTarget& t : written) {
        if (!t.cell) {
          r.targets.push_back(t.name);
          continue;
        }
        const int64_t row = t.row.at(values), col = t.col.at(values);
        // Rows and columns count from 1. "T(i-1,1)" with i from 1 would name row 0 and is refused,
        // not skipped.
        if (row < 1 || col < 1) line_->fail(fmt::format("\"{}\" reaches row {}, column {}", t.name, row, col));
        r.targets.push_back(fmt::format("{}({},{})", t.name, row, col));
      }
      // Activity and establishment index may depend on the indices too, so they are worked out per
      // copy like the cells.
      r.action.activity = activity_.at(values);
      r.action.index = action_index_.at(values);
      // The index's tests come first: a slot's code in a list is what the plan finds the
      // rule by, and most records fail there.
      std::vector<RuleStep> tests;
      for (const RuleIndex& x : indices_) {
        // The predicates go to the end of the vector and only their steps go to the front; the
        // numbers in the written condition's steps stay right without renumbering.
        r.predicates.push_back(x.holds(values[x.letter]));
        tests.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(r.predicates.size() - 1)});
        if (tests.size() > 1) tests.push_back({RuleStep::Op::And});
      }
      tests.insert(tests.end(), r.condition.begin(), r.condition.end());
      // Joins the index tests with the written condition. For two indices the steps are: test i,
      // test j, And, condition, And.
      tests.push_back({RuleStep::Op::And});
      r.condition = std::move(tests);
      expanded.push_back(std::move(r));
      // The next values, the last index turning fastest.
      size_t k = indices_.size();
      for (;;) {
        if (k == 0) return expanded;
        const RuleIndex& x = indices_[k - 1];
        if (values[x.letter] < x.to) {
          ++values[x.letter];
          break;
        }
        values[x.letter] = x.from;
        --k;
      }
    }
  }

  // One rule per band from `first` to `last`, each holding for the band's ages alone.
  std::vector<CountingRule> expand_bands(const std::vector<WrittenTarget>& written, const RuleBand& loop, int64_t first,
                                      int64_t last) {
    band_loop_ = true;
    std::vector<CountingRule> expanded;
    for (int64_t band = first; band <= last; ++band) {
      CountingRule r = rule_;
      for (const WrittenTarget& t : written) {
        // "T[2g-1]" gives T1, T3, T5 for the bands 1 to 3. A negative number is refused because
        // its sign would become part of the name.
        const int64_t n = t.coefficient * band + t.constant;
        if (t.expression && n < 0) line_->fail(fmt::format("\"{}[...]\" is negative for band {}", t.name, band));
        r.targets.push_back(t.expression ? t.name + std::to_string(n) : t.name);
      }
      // The band's ages are tested first: most records fail there.
      RulePredicate age;
      age.kind = Kind::Age;
      // Band numbers count from 1, ranges from 0. The caller has kept first and last within the
      // table.
      std::tie(age.from, age.to) = loop.ranges[static_cast<size_t>(band - 1)];
      // The same ages also go into the rule's own range, by which the rule can be passed over
      // without running its condition.
      r.band_from = age.from;
      r.band_to = age.to;
      r.predicates.push_back(age);
      // The age step goes to the front while its predicate stands last, so earlier predicate
      // numbers keep their meaning; the And at the end joins it with the written condition.
      r.condition.insert(r.condition.begin(), {RuleStep::Op::Predicate, static_cast<uint32_t>(r.predicates.size() - 1)});
      r.condition.push_back({RuleStep::Op::And});
      expanded.push_back(std::move(r));
    }
    return expanded;
  }

  // A sum of numbers and multiples of the band's number: "2i-1", "8 + gedad", "g".
  void expression(WrittenTarget& t) {
    // Sums up as it reads: "2i-1" gives coefficient 2 and constant -1, "8 + gedad" gives 1 and 8.
    // Names are only collected here, because the loop they must match is not read yet.
    t.expression = true;
    int64_t sign = line_->accept(Token::Type::Symbol, "-") ? -1 : 1;
    for (;;) {
      if (line_->at(Token::Type::Number)) {
        const int64_t n = whole(*line_, line_->take());
        // A word directly behind a number makes it a multiple; otherwise the number is a constant.
        // Both take the sign read before the term.
        if (line_->at(Token::Type::Word)) {
          t.variables.push_back(line_->take().value);
          t.coefficient += sign * n;
        } else {
          t.constant += sign * n;
        }
      } else if (line_->at(Token::Type::Word)) {
        t.variables.push_back(line_->take().value);
        t.coefficient += sign;
      } else {
        line_->fail("a number or the band's number expected in the brackets");
      }
      if (line_->accept(Token::Type::Symbol, "+")) sign = 1;
      else if (line_->accept(Token::Type::Symbol, "-")) sign = -1;
      else break;
    }
  }

  const RuleBand& band_table(const std::string& name) {
    // The reference points into the definitions, which don't change while a rule line is read, so
    // a loop may keep its address.
    const auto it = definitions_.bands.find(name);
    if (it == definitions_.bands.end()) line_->fail(fmt::format("no band table \"{}\"", name));
    return it->second;
  }

  // "A-B" or "N", band numbers of `band`.
  void band_numbers(const RuleBand& band, int64_t& first, int64_t& last) {
    // A single number sets both ends. Everything outside 1 to ranges.size() is refused here, so
    // callers can index with number - 1.
    first = last = whole(*line_, line_->expect(Token::Type::Number, "a band's number"));
    if (line_->accept(Token::Type::Symbol, "-")) last = whole(*line_, line_->expect(Token::Type::Number, "the last band's number"));
    if (first < 1 || last < first || last > static_cast<int64_t>(band.ranges.size()))
      line_->fail(fmt::format("the bands are 1 to {}", band.ranges.size()));
  }

  // The texts of a list's name or of texts in parentheses.
  std::vector<std::string> text_group() {
    // A bare word is a list's name. In the other form the comma between texts may be left out, and
    // at least one text is required, so "()" is an error.
    if (line_->at(Token::Type::Word)) return list();
    std::vector<std::string> out;
    line_->expect_symbol("(");
    do {
      line_->accept(Token::Type::Symbol, ",");
      out.push_back(text("a text"));
    } while (!line_->accept(Token::Type::Symbol, ")"));
    return out;
  }

  // "in" and texts in parentheses or a list's name.
  std::vector<std::string> texts_in() {
    if (!line_->accept(Token::Type::Word, "in")) line_->fail("\"in\" and texts in parentheses or a list's name expected");
    return text_group();
  }

  // The predicates joined by "or".
  void add_any(std::vector<RulePredicate> alternatives) {
    // In postfix order the Or follows its second operand: A, B, Or, C, Or. The caller has to bring
    // at least one alternative, as an empty set would leave the operators around it short of an
    // operand.
    for (size_t i = 0; i < alternatives.size(); ++i) {
      add_predicate(std::move(alternatives[i]));
      if (i > 0) rule_.condition.push_back({RuleStep::Op::Or});
    }
  }

  // "band NAME A-B": the age ranges of those bands.
  void band_predicate() {
    // "band NAME 2-3" becomes two age predicates joined by "or", not one range over both: the
    // bands of a table need not touch.
    const RuleBand& band = band_table(line_->expect(Token::Type::Word, "a band table's name").value);
    int64_t first = 0, last = 0;
    band_numbers(band, first, last);
    std::vector<RulePredicate> ranges;
    for (int64_t b = first; b <= last; ++b) {
      RulePredicate age;
      age.kind = Kind::Age;
      std::tie(age.from, age.to) = band.ranges[static_cast<size_t>(b - 1)];
      ranges.push_back(age);
    }
    add_any(std::move(ranges));
  }

  // "any [labs] in LIST [with "L" ...]".
  void any_predicate() {
    const bool labs = line_->accept(Token::Type::Word, "labs");
    // "any D in LIST": each text behind the type letter.
    std::string type;
    // The type letter is looked for only without "labs", where it is put in front of each text: D
    // and "A10" give "DA10".
    if (!labs && (line_->at(Token::Type::Word, "D") || line_->at(Token::Type::Word, "P") || line_->at(Token::Type::Word, "R")))
      type = line_->take().value;
    std::vector<std::string> texts = texts_in();
    for (std::string& t : texts) t.insert(0, type);
    // One empty text stands for "no lab value asked", so the double loop below runs once per text
    // and adds nothing to it.
    std::vector<std::string> labs_after{""};
    if (line_->accept(Token::Type::Word, "with")) {
      labs_after.clear();
      if (!line_->at(Token::Type::Text)) line_->fail("\"with\" takes lab values in quotes");
      while (line_->at(Token::Type::Text)) labs_after.push_back(line_->take().value);
    }
    std::vector<RulePredicate> alternatives;
    RulePredicate any;  // the texts of the ";" string as one predicate, known once a record
    any.kind = Kind::AnyTyped;
    for (const std::string& t : texts) {
      for (const std::string& lab : labs_after) {
        // Here the combinations become entries of a single predicate: two texts with two lab
        // values give four codes. For "labs" each combination is a predicate of its own, joined by
        // "or".
        if (!labs) {
          any.codes.push_back(t + lab);
          continue;
        }
        RulePredicate p;
        p.kind = Kind::Labs;
        p.text = t + lab;
        alternatives.push_back(std::move(p));
      }
    }
    if (!labs) alternatives.push_back(std::move(any));
    add_any(std::move(alternatives));
  }

  const AgeClassDefinition* class_named(std::string_view name) const {
    // Returns null for an unknown name, which callers use as the test whether a word is a class.
    // The pointer is good as long as the class vector doesn't grow, which holds within one line.
    for (const AgeClassDefinition& c : classes_)
      if (c.name == name) return &c;
    return nullptr;
  }
  RulePredicate class_predicate(const AgeClassDefinition& c) {
    // The class's bands are copied into the predicate, so the finished rule can be evaluated
    // without the class table. The band that follows is one of class values, not ages.
    RulePredicate p;
    p.kind = Kind::AgeClass;
    p.text = c.name;
    p.class_bands = c.bands;
    band(p);
    return p;
  }

  // ROW or COL: sums and differences of products of numbers and the "for" class.
  Linear linear() {
    // Subtraction is a sign on the next product, which gives the usual left-to-right reading:
    // "g-1+2" is g + 1.
    Linear sum = product();
    for (;;) {
      int64_t sign = 0;
      if (line_->accept(Token::Type::Symbol, "+")) sign = 1;
      else if (line_->accept(Token::Type::Symbol, "-")) sign = -1;
      else return sum;
      const Linear t = product();
      sum.a += sign * t.a;
      sum.b += sign * t.b;
      for (const auto& [letter, times] : t.indices) sum.indices[letter] += sign * times;
    }
  }
  Linear product() {
    Linear p = factor();
    // "2i" is 2 times the index i.
    while (line_->accept(Token::Type::Symbol, "*") ||
           (p.constant() && line_->at(Token::Type::Word) && line_->peek().value.size() == 1)) {
      const Linear f = factor();
      // One side must be a plain number, or the result would have a square or a product of two
      // variables, for which Linear has no place.
      if (!p.constant() && !f.constant()) line_->fail("a cell's row or column is a class or an index times a number at most");
      // With one side constant, multiplying out is enough: "2*(g+1)" is (0, 2) times (1, 1), so a
      // = 2 and b = 2.
      Linear out{p.a * f.b + f.a * p.b, p.b * f.b, {}};
      for (const auto& [letter, times] : p.indices) out.indices[letter] += times * f.b;
      for (const auto& [letter, times] : f.indices) out.indices[letter] += times * p.b;
      p = std::move(out);
    }
    return p;
  }
  Linear factor() {
    if (line_->accept(Token::Type::Symbol, "(")) {
      const Linear inner = linear();
      line_->expect_symbol(")");
      return inner;
    }
    if (line_->at(Token::Type::Number)) return {0, whole(*line_, line_->take()), {}};
    const Token name = line_->expect(Token::Type::Word, "a number or the rule's class");
    // Classes and derived values win over index letters. A word that is neither may be an index,
    // which is noted down and checked once the whole rule is read.
    if (class_named(name.value) == nullptr && definitions_.values.count(name.value) == 0) {
      if (name.value.size() != 1 || !std::islower(static_cast<unsigned char>(name.value[0])))
        line_->fail(fmt::format("no age class \"{}\"", name.value));
      index_in_cells_.push_back(name.value[0]);
      return {0, 0, {{name.value[0], 1}}};
    }
    class_in_cells_.push_back(name.value);
    return {1, 0, {}};
  }

  void parse_rest() {
    // The modifiers exclude one another: a rule has columns, or is counted per slot, or for the
    // first slot, or none of these. The columns' name may have several words, joined here by one
    // blank and looked up by ColumnScheme.
    if (line_->accept(Token::Type::Word, "by")) {
      while (line_->at(Token::Type::Word)) scheme_ += (scheme_.empty() ? "" : " ") + line_->take().value;
      if (scheme_.empty()) line_->fail("\"by\" takes the name of the columns");
    } else if (line_->accept(Token::Type::Word, "per")) {
      if (!line_->accept(Token::Type::Word, "slot")) line_->fail("\"per\" goes with \"slot\"");
      rule_.per_slot = true;
    } else if (line_->accept(Token::Type::Word, "first")) {
      if (!line_->accept(Token::Type::Word, "slot")) line_->fail("\"first\" goes with \"slot\"");
      // per_slot has to be set before the condition and the action are read, since both refuse
      // forms such as "lab = 1" or "+ lab" when it is not.
      rule_.per_slot = true;
      rule_.first_slot_only = true;
    }
    line_->expect_symbol(":");
    condition();
    // Without "=>" the action keeps the rule's default, or each target its own.
    if (line_->accept(Token::Type::Symbol, "=>")) action();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the rule", line_->peek().value));
  }

  void condition() {
    // The three levels give "not" the tightest binding, then "and", then "or". Operators are
    // pushed after their operands, so "A or B and not C" becomes A, B, C, Not, And, Or and needs
    // no parentheses later.
    conjunction();
    while (line_->accept(Token::Type::Word, "or")) {
      conjunction();
      rule_.condition.push_back({RuleStep::Op::Or});
    }
  }
  void conjunction() {
    unary();
    while (line_->accept(Token::Type::Word, "and")) {
      unary();
      rule_.condition.push_back({RuleStep::Op::And});
    }
  }
  void unary() {
    if (line_->accept(Token::Type::Word, "not")) {
      // Calls itself, so "not not A" is legal and "not" reaches over one operand: "not A and B" is
      // (not A) and B.
      unary();
      rule_.condition.push_back({RuleStep::Op::Not});
    } else if (line_->accept(Token::Type::Symbol, "(")) {
      condition();
      line_->expect_symbol(")");
    } else if (line_->at(Token::Type::Word)) {
      // Names the table defined are tried before the language's own words. They can't hide one,
      // since such words are refused as names.
      const auto named = definitions_.predicates.find(line_->peek().value);
      if (named != definitions_.predicates.end()) {
        line_->take();
        named_condition(named->second);
      } else if (definitions_.values.count(line_->peek().value) != 0) {
        const std::string value = line_->take().value;
        // A derived value is used with a number, a range or a comparison: "v 2", "v 1-3", "v >=
        // 2". The text built for it exists until named_condition() returns.
        RulePredicate b;
        band_of(b);
        named_condition(definitions_.value_in(value, b.from, b.to));
      } else if (line_->accept(Token::Type::Word, "prefix")) {
        // These forms may turn into several predicates joined by "or", so they push their steps
        // themselves; predicate() returns exactly one.
        prefixes();
      } else if (line_->accept(Token::Type::Word, "band")) {
        band_predicate();
      } else if (line_->accept(Token::Type::Word, "any")) {
        any_predicate();
      } else if (line_->at(Token::Type::Word, "item") && item_contains_follows()) {
        item_contains();
      } else {
        add_predicate(predicate());
      }
    } else {
      add_predicate(predicate());
    }
  }

  // "item" then "contains" and "in" (not "item D ..." nor "item contains "T"").
  bool item_contains_follows() {
    // Works on a copy of the line, so the real one still stands at "item" whatever the answer. Two
    // more words have to be seen, which at() alone can't do.
    Line probe = *line_;
    probe.take();
    return probe.accept(Token::Type::Word, "contains") && probe.at(Token::Type::Word, "in");
  }

  // "item contains in LIST": per slot, the slot's item holds one of the texts.
  void item_contains() {
    // The two words were checked by item_contains_follows() and are simply passed over.
    line_->take();
    line_->take();
    if (!rule_.per_slot) line_->fail("\"item contains\" speaks of the slot tested: the rule must be \"per slot\"");
    std::vector<RulePredicate> alternatives;
    for (const std::string& t : texts_in()) {
      // Items are separated by ";" and have a greatest length, so a text with a ";" or longer than
      // that could not be found in one.
      if (t.empty() || t.size() > reg::kItemLength || t.find(';') != std::string::npos)
        line_->fail(fmt::format("\"{}\" can't lie inside one item", t));
      // The slot number is left at its default, unlike in "slot K" with a text, as the slot meant
      // is the one being tested.
      RulePredicate p;
      p.kind = Kind::SlotText;
      p.text = t;
      alternatives.push_back(std::move(p));
    }
    add_any(std::move(alternatives));
  }

  void add_predicate(RulePredicate p) {
    // The predicate goes in first, so its number is the last position. Use this for whatever
    // belongs to the condition, as a predicate without a step would not be evaluated.
    rule_.predicates.push_back(std::move(p));
    rule_.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(rule_.predicates.size() - 1)});
  }

  // A condition named by "%predicate", read from its own line as if it stood in parentheses.
  void named_condition(const Definitions::Named& named) {
    // The steps go into the same rule, and a complete postfix sequence acts as one operand, so no
    // parentheses are needed. Rules on "per slot" are those of the rule using the name. If the
    // text fails, the exception ends the parse, so line_ need not be restored then.
    Line own(definitions_.table, named.line, named.text);
    Line* const outer = line_;
    line_ = &own;
    condition();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the condition", line_->peek().value));
    line_ = outer;
  }

  // "prefix [D] "TEXT"", or "prefix [D] in (...)": a slot's code begins with one of the texts.
  void prefixes() {
    // The letter stands before "in" and holds for all the texts. Without one it is a blank.
    const char type = type_letter();
    std::vector<std::string> texts;
    if (line_->at(Token::Type::Word, "in")) {
      // codes() is borrowed to read the list into a scratch predicate; each text then becomes a
      // predicate of its own, as Prefix compares one text.
      RulePredicate listed;
      codes(listed);
      texts = std::move(listed.codes);
    } else {
      texts.push_back(text("the code's leading characters in quotes"));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].empty() || texts[i].size() > 6 || texts[i].find(' ') != std::string::npos)
        line_->fail(fmt::format("\"{}\" is no code's leading characters", texts[i]));
      RulePredicate p;
      p.kind = Kind::Prefix;
      p.type = type;
      p.text = texts[i];
      add_predicate(std::move(p));
      if (i > 0) rule_.condition.push_back({RuleStep::Op::Or});
    }
  }

  std::string text(std::string_view what) { return line_->expect(Token::Type::Text, what).value; }

  std::string code_text() {
    // The shared check for a code written on its own: 1 to 6 characters. It says nothing about
    // which characters they are.
    std::string code = text("a code in quotes");
    if (code.empty() || code.size() > 6) line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
    return code;
  }

  char type_letter() {
    // The letter is optional: a blank means that none was written, and the token stays for the
    // next reader.
    if (!is_type_letter(line_->peek())) return ' ';
    return line_->take().value[0];
  }

  // The predicates whose word is followed by one text, a band or texts.
  enum class Operand { Text, Band, Texts };
  // One row per predicate that needs no more than its word and one kind of operand; a new one of
  // that sort is a new row here.
  struct SimplePredicate {
    std::string_view word;
    Kind kind;
    Operand operand;
  };
  static constexpr SimplePredicate kSimple[] = {
      {"untyped", Kind::Untyped, Operand::Text}, {"labs", Kind::Labs, Operand::Text},
      {"age", Kind::Age, Operand::Band},         {"month", Kind::Month, Operand::Band},
      {"financer", Kind::Financer, Operand::Texts}, {"unit", Kind::Unit, Operand::Texts},
      {"sheet", Kind::Sheet, Operand::Texts},
      {"batch", Kind::Batch, Operand::Texts},
  };

  RulePredicate predicate() {
    RulePredicate p;
    // Words are compared whole, so "labs" is not mistaken for "lab" nor "unit" for a longer word.
    // When no row matches, nothing has been consumed and the chain below starts at the same token.
    for (const SimplePredicate& simple : kSimple) {
      if (!line_->accept(Token::Type::Word, simple.word)) continue;
      p.kind = simple.kind;
      // "unit number N" shares its first word with the plain "unit" and keeps its number in
      // p.from.
      if (simple.kind == Kind::Unit && line_->accept(Token::Type::Word, "number")) {
        p.kind = Kind::UnitNumber;
        p.from = whole(*line_, line_->expect(Token::Type::Number, "a care unit number"));
        return p;
      }
      if (simple.operand == Operand::Text) p.text = text("a text");
      if (simple.operand == Operand::Band) band(p);
      if (simple.operand == Operand::Texts) texts(p);
      return p;
    }
    if (line_->at(Token::Type::Text)) {
      p.kind = Kind::Typed;
      p.text = text("a text");
    } else if (line_->accept(Token::Type::Word, "code")) {
      p.kind = Kind::Code;
      p.type = type_letter();
      codes(p);
    } else if (line_->accept(Token::Type::Word, "slot")) {
      p.kind = Kind::SlotCode;
      const int64_t slot = whole(*line_, line_->expect(Token::Type::Number, "a slot number"));
      if (slot < 1 || slot > 6) line_->fail(fmt::format("there is no slot {}", slot));
      p.slot = static_cast<size_t>(slot);
      if (line_->at(Token::Type::Text)) {
        p.kind = Kind::SlotText;
        p.text = text("a text");
      } else if (line_->accept(Token::Type::Word, "after")) {
        p.kind = Kind::LabAfter;
        p.type = type_letter();
        p.text = code_text();
      } else if (line_->accept(Token::Type::Word, "in")) {
        p.kind = Kind::LabIn;
        line_->expect_symbol("(");
        do {
          line_->accept(Token::Type::Symbol, ",");
          p.codes.push_back(lab_text());
        } while (!line_->accept(Token::Type::Symbol, ")"));
        return p;
      } else if (line_->accept(Token::Type::Word, "lab")) {
        // A text asks for equality with that lab value, a comparison for its reading as a number;
        // the two are different kinds.
        if (line_->at(Token::Type::Text)) {
          p.kind = Kind::SlotLabIs;
          p.text = lab_text();
        } else {
          p.kind = Kind::SlotLabNumber;
          p.compare = comparison(*line_);
          p.number = line_->expect(Token::Type::Number, "a number").number;
        }
      } else {
        if (!line_->accept(Token::Type::Word, "code")) line_->fail("\"slot K\" goes with \"code\", \"lab\" or a text");
        p.type = type_letter();
        // Without a type letter a list may bring its own: an entry of 7 characters is a type
        // letter and a 6-character code.
        codes(p, p.type == ' ');
        // A list of items: each a type letter and a code.
        if (p.type == ' ' && !p.codes.empty() && p.codes[0].size() == 7) {
          const char type = p.codes[0][0];
          for (std::string& item : p.codes) {
            if (item.size() != 7 || item[0] != type || (type != 'D' && type != 'P' && type != 'R'))
              line_->fail(fmt::format("\"{}\" is no item of one type letter and a code", item));
            item.erase(0, 1);
          }
          p.type = type;
        }
      }
    } else if (line_->accept(Token::Type::Word, "next")) {
      const bool lab = line_->accept(Token::Type::Word, "lab");
      if (!lab && !line_->accept(Token::Type::Word, "code"))
        line_->fail("\"next\" goes with \"code\" or \"lab\" in a condition");
      if (!rule_.per_slot)
        line_->fail(fmt::format("\"next {}\" speaks of the slot after the one tested: the rule must be \"per slot\"",
                                lab ? "lab" : "code"));
      p.kind = lab ? Kind::NextLab : Kind::NextCode;
      if (lab) labs_in(p);
      else codes(p);
    } else if (line_->accept(Token::Type::Word, "last")) {
      last(p);
    } else if (line_->accept(Token::Type::Word, "item")) {
      if (line_->accept(Token::Type::Word, "contains")) {
        if (!rule_.per_slot) line_->fail("\"item contains\" speaks of the slot tested: the rule must be \"per slot\"");
        p.kind = Kind::SlotText;
        p.text = text("a text");
        if (p.text.empty() || p.text.size() > 10 || p.text.find(';') != std::string::npos)
          line_->fail(fmt::format("\"{}\" can't lie inside one item", p.text));
        return p;
      }
      // An exact item: type letter, code and lab value. Here the letter is required, unlike
      // elsewhere, and the lab value may be an empty text.
      p.kind = Kind::Item;
      p.type = type_letter();
      if (p.type == ' ') line_->fail("an item begins with its type letter D, P or R");
      p.codes.push_back(code_text());
      p.text = text("the item's lab value in quotes");
      if (p.text.size() > 3) line_->fail(fmt::format("\"{}\" is longer than a lab value", p.text));
    } else if (line_->accept(Token::Type::Word, "lab")) {
      if (line_->accept(Token::Type::Word, "of")) {
        p.kind = Kind::LabOf;
        p.codes.push_back(code_text());
      } else if (line_->accept(Token::Type::Word, "at")) {
        p.kind = Kind::LabAt;
        p.text = text("a text");
      } else if (line_->accept(Token::Type::Word, "after")) {
        p.kind = Kind::LabAfter;
        p.type = type_letter();
        p.text = code_text();
      } else if (line_->at(Token::Type::Word, "in")) {
        p.kind = Kind::LabIn;
        labs_in(p);
        // The symbol is only looked at, not taken, because comparison() below reads it. A bare
        // "lab" needs "per slot", as there is no other hint to which slot is meant.
        return p;
      } else if (line_->at(Token::Type::Symbol) && rule_.per_slot) {
        p.kind = Kind::SlotLab;
      } else {
        line_->fail("\"lab\" goes with \"of\", \"at\", \"after\" or \"in\", or, in a \"per slot\" rule, with a comparison");
      }
      // With "in", p.codes holds the code first and then the lab values, in this order; whoever
      // reads the predicate has to treat the first entry apart. Empty lab values are allowed here.
      if (p.kind == Kind::LabOf && line_->accept(Token::Type::Word, "in")) {
        p.kind = Kind::LabOfText;
        line_->expect_symbol("(");
        do {
          line_->accept(Token::Type::Symbol, ",");
          const std::string lab = text("a lab value in quotes");
          if (lab.size() > 3) line_->fail(fmt::format("\"{}\" is longer than a lab value", lab));
          p.codes.push_back(lab);
        } while (!line_->accept(Token::Type::Symbol, ")"));
        return p;
      }
      p.compare = comparison(*line_);
      if (p.kind == Kind::LabAfter && line_->at(Token::Type::Text)) {
        // Texts have no order in these rules, so a lab value in quotes goes with "=" or "<>" only.
        // The text is stored in p.codes, a number in p.number.
        if (p.compare != Compare::Equal && p.compare != Compare::NotEqual) line_->fail("a lab value is compared with = or <>");
        p.codes.push_back(lab_text());
      } else {
        p.number = line_->expect(Token::Type::Number, "a number").number;
      }
    } else if (line_->accept(Token::Type::Word, "ethnicity")) {
      p.kind = Kind::Ethnicity;
      if (line_->at(Token::Type::Number)) {
        // The same word takes two forms: a range of numbers such as 1-10, marked by `band`, or one
        // or more texts.
        p.band = true;
        band(p);
      } else {
        texts(p);
      }
    } else if (line_->accept(Token::Type::Word, "period")) {
      if (line_->accept(Token::Type::Word, "start")) p.kind = Kind::PeriodStart;
      else if (line_->accept(Token::Type::Word, "end")) p.kind = Kind::PeriodEnd;
      else line_->fail("\"period\" goes with \"start\" or \"end\"");
      p.compare = comparison(*line_);
      const int64_t year = whole(*line_, line_->expect(Token::Type::Number, "a year"));
      line_->expect_symbol("-");
      const int64_t month = whole(*line_, line_->expect(Token::Type::Number, "a month"));
      if (month < 1 || month > 12) line_->fail(fmt::format("there is no month {}", month));
      // Year and month become one number that sorts like the date: 2024-03 is 202403, which is
      // below 2024-12 as 202412 and 2025-01 as 202501.
      p.number = static_cast<double>(year * 100 + month);
    } else if (line_->accept(Token::Type::Word, "sex")) {
      p.kind = Kind::Sex;
      if (!is_letter_word(line_->peek())) line_->fail("sex takes a letter");
      p.letters = line_->take().value;
    } else if (line_->at(Token::Type::Word, "establec") || line_->at(Token::Type::Word, "servicio")) {
      p.kind = line_->take().value == "establec" ? Kind::Establec : Kind::Servicio;
      while (is_letter_word(line_->peek())) p.letters += line_->take().value;
      if (p.letters.empty()) line_->fail("a condition takes its letters (N, C, R)");
    } else if (line_->accept(Token::Type::Word, "true")) {
      p.kind = Kind::True;
    } else if (line_->accept(Token::Type::Word, "comorb")) {
      comorbidity(p);
    } else if (line_->accept(Token::Type::Word, "et")) {
      p.kind = Kind::Et;
      band(p);
    } else if (line_->accept(Token::Type::Word, "start")) {
      if (!line_->accept(Token::Type::Word, "month")) line_->fail("\"start\" goes with \"month\"");
      p.kind = Kind::StartMonth;
      band(p);
    } else if (line_->at(Token::Type::Word) && class_named(line_->peek().value) != nullptr) {
      p = class_predicate(*class_named(line_->take().value));
    } else if (line_->accept(Token::Type::Word, "capital")) {
      if (!line_->accept(Token::Type::Word, "sheet")) line_->fail("\"capital\" goes with \"sheet\"");
      p.kind = Kind::CapitalSheet;
      texts(p);
    } else if (line_->accept(Token::Type::Word, "trimmed")) {
      if (!line_->accept(Token::Type::Word, "sheet")) line_->fail("\"trimmed\" goes with \"sheet\"");
      p.kind = Kind::TrimmedSheet;
      texts(p);
    } else if (line_->accept(Token::Type::Word, "plaza")) {
      p.kind = Kind::StaffSlice;
      // Positions count from 1 and both ends belong to the range, so 1-4 is the first four
      // characters.
      p.from = whole(*line_, line_->expect(Token::Type::Number, "the first character"));
      line_->expect_symbol("-");
      p.to = whole(*line_, line_->expect(Token::Type::Number, "the last character"));
      if (p.from < 1 || p.to < p.from) line_->fail("the characters are counted from 1, the first before the last");
      texts(p);
    } else if (line_->accept(Token::Type::Word, "estab")) {
      if (!line_->accept(Token::Type::Word, "type")) line_->fail("\"estab\" goes with \"type\"");
      p.kind = Kind::EstabType;
      texts(p);
      // The letters are gathered into one string, as for "establec", and p.codes is emptied so
      // that the types are held in one place.
      for (const std::string& t : p.codes) {
        if (t.size() != 1) line_->fail(fmt::format("an establishment type is one letter, not \"{}\"", t));
        p.letters += t;
      }
      p.codes.clear();
    } else {
      line_->fail(fmt::format("a condition expected, found \"{}\"", line_->peek().value));
    }
    return p;
  }

  // "comorb", "comorb without 9999" or "comorb nine lists".
  void comorbidity(RulePredicate& p) {
    p.kind = Kind::Comorbidity;
    // The choice is kept as a number in p.from; the plain word stands for Eleven. The value behind
    // "without" is compared as text, so another spelling of the same number is refused.
    reg::ComorbidityFlag flag = reg::ComorbidityFlag::Eleven;
    if (line_->accept(Token::Type::Word, "without")) {
      const Token t = line_->expect(Token::Type::Number, "9999");
      if (t.value != "9999") line_->fail("\"comorb without\" goes with 9999");
      flag = reg::ComorbidityFlag::ElevenWithout9999;
    } else if (line_->at(Token::Type::Word, "nine")) {
      line_->take();
      if (!line_->accept(Token::Type::Word, "lists")) line_->fail("\"comorb nine\" goes with \"lists\"");
      flag = reg::ComorbidityFlag::NineLists;
    }
    p.from = static_cast<int64_t>(flag);
  }

  // "code [D] in (...) is "C"" or "lab in (...) is "L"": the sought value first in p.codes,
  // then the values among which the last slot is taken.
  void last(RulePredicate& p) {
    const bool lab = line_->accept(Token::Type::Word, "lab");
    if (!lab && !line_->accept(Token::Type::Word, "code")) line_->fail("\"last\" goes with \"code\" or \"lab\"");
    p.kind = lab ? Kind::LastLab : Kind::LastCode;
    if (!lab) p.type = type_letter();
    if (!line_->at(Token::Type::Word, "in")) line_->fail("\"last\" takes the values in parentheses after \"in\"");
    // The values go to a scratch predicate first, because the one sought is written after them but
    // has to stand before them in p.codes.
    RulePredicate among;
    if (lab) {
      line_->take();
      line_->expect_symbol("(");
      do {
        line_->accept(Token::Type::Symbol, ",");
        among.codes.push_back(lab_text());
      } while (!line_->accept(Token::Type::Symbol, ")"));
    } else {
      codes(among);
    }
    if (!line_->accept(Token::Type::Word, "is")) line_->fail("\"last ... in (...)\" goes on with \"is\" and the value sought");
    const std::string sought = lab ? lab_text() : code_text();
    // If the value sought were not in the group, the last slot of the group could not have it and
    // the predicate would be false for each record.
    if (std::find(among.codes.begin(), among.codes.end(), sought) == among.codes.end())
      line_->fail(fmt::format("\"{}\" is not among the values in parentheses", sought));
    p.codes.push_back(sought);
    // The sought value appears twice: `last code in ("A", "B") is "B"` gives B, A, B. Readers take
    // the first entry as sought and the rest as the group.
    p.codes.insert(p.codes.end(), among.codes.begin(), among.codes.end());
  }

  std::string lab_text() {
    std::string lab = text("a lab value in quotes");
    if (lab.empty() || lab.size() > 3) line_->fail(fmt::format("\"{}\" is no lab value of 1 to 3 characters", lab));
    return lab;
  }

  // "in" and lab values in parentheses, or the name of a list of them.
  void labs_in(RulePredicate& p) {
    if (!line_->accept(Token::Type::Word, "in")) line_->fail("lab values go in parentheses after \"in\"");
    // Entries of a named list are checked at each use, since "%list" takes whatever texts it is
    // given and the same list may serve codes or longer texts elsewhere.
    if (line_->at(Token::Type::Word)) {
      for (const std::string& lab : list()) {
        if (lab.empty() || lab.size() > 3) line_->fail(fmt::format("\"{}\" is no lab value of 1 to 3 characters", lab));
        p.codes.push_back(lab);
      }
      return;
    }
    line_->expect_symbol("(");
    do {
      line_->accept(Token::Type::Symbol, ",");
      p.codes.push_back(lab_text());
    } while (!line_->accept(Token::Type::Symbol, ")"));
  }

  // The texts of the list named by the next word.
  const std::vector<std::string>& list() {
    // Lists are looked up among those read so far and those of the shared table. The caller has
    // made sure that the next token is a word.
    const std::string name = line_->take().value;
    const auto it = definitions_.lists.find(name);
    if (it == definitions_.lists.end()) line_->fail(fmt::format("no list \"{}\" above this line", name));
    return it->second;
  }

  // One code in quotes, or "in" and codes in parentheses or the name of a list of them.
  // `items`: a list may hold 7-character items, a type letter and a code.
  void codes(RulePredicate& p, bool items = false) {
    if (!line_->accept(Token::Type::Word, "in")) {
      p.codes.push_back(code_text());
      return;
    }
    if (line_->at(Token::Type::Word)) {
      for (const std::string& code : list()) {
        // The limit is raised to 7 by `items` alone, so a list of items is refused where a plain
        // code is asked for.
        if (code.empty() || code.size() > (items ? 7u : 6u))
          line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
        p.codes.push_back(code);
      }
      return;
    }
    line_->expect_symbol("(");
    do {
      line_->accept(Token::Type::Symbol, ",");
      std::string code = text("a code in quotes");
      if (code.empty() || code.size() > (items ? 7u : 6u))
        line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
      p.codes.push_back(std::move(code));
    } while (!line_->accept(Token::Type::Symbol, ")"));
  }

  void texts(RulePredicate& p) {
    // Texts follow one another without commas or parentheses, and at least one is needed. The run
    // ends at the first token that is no text.
    if (!line_->at(Token::Type::Text)) line_->fail("texts in quotes expected");
    while (line_->at(Token::Type::Text)) p.codes.push_back(line_->take().value);
  }

  // "OP N" or "A-B", into p.from and p.to.
  void band(RulePredicate& p) {
    // Both ends belong to the band. "< 5" is stored as up to 4 and "> 5" as from 6, and an open
    // side as the limit of int64_t, so whoever uses the band compares in one way.
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
    if (line_->at(Token::Type::Number)) {
      p.from = whole(*line_, line_->take());
      line_->expect_symbol("-");
      p.to = whole(*line_, line_->expect(Token::Type::Number, "the band's upper end"));
      if (p.to < p.from) line_->fail("the band's ends are the wrong way round");
      return;
    }
    const Compare c = comparison(*line_);
    const int64_t n = whole(*line_, line_->expect(Token::Type::Number, "a number"));
    switch (c) {
      case Compare::Equal: p.from = p.to = n; break;
      case Compare::Less: p.from = kLowest, p.to = n - 1; break;
      case Compare::LessEqual: p.from = kLowest, p.to = n; break;
      case Compare::Greater: p.from = n + 1, p.to = kHighest; break;
      case Compare::GreaterEqual: p.from = n, p.to = kHighest; break;
      // A band is one stretch without gaps, and "not equal" would need two.
      case Compare::NotEqual: line_->fail("a band is compared with =, <, <=, > or >=, or given as A-B");
    }
  }

  void action() {
    RuleAction& a = rule_.action;
    if (line_->accept(Token::Type::Word, "once")) {
      if (line_->accept(Token::Type::Word, "person")) {
        a.kind = RuleAction::Kind::OncePerson;
      } else if (line_->accept(Token::Type::Word, "establishment")) {
        a.kind = RuleAction::Kind::OnceEstablishment;
      } else {
        line_->fail("\"once\" goes with \"person\" or \"establishment\"");
      }
      // The numbers stay as sums in members of the parser, since they may depend on an index; the
      // expansion works them out and writes them into the action.
      activity_ = linear();
      if (a.kind == RuleAction::Kind::OnceEstablishment) {
        if (!line_->accept(Token::Type::Word, "index")) line_->fail("\"once establishment N\" goes on with \"index\"");
        action_index_ = linear();
      }
      // Counting once and counting per slot contradict each other. The check can stand here
      // because "per slot" is read before the action.
      if (rule_.per_slot) line_->fail("a rule that counts once is not counted per slot");
      return;
    }
    if (line_->accept(Token::Type::Symbol, "=")) {
      const Token zero = line_->expect(Token::Type::Number, "0");
      if (zero.number != 0) line_->fail("a counter can only be set to 0");
      a.kind = RuleAction::Kind::SetZero;
      return;
    }
    line_->expect_symbol("+");
    if (line_->at(Token::Type::Number)) {
      a.kind = RuleAction::Kind::Add;
      // Taken as a double without whole(), so a counter may grow by a fraction such as 0.5.
      a.amount = line_->take().number;
    } else if (line_->accept(Token::Type::Word, "slot")) {
      const int64_t slot = whole(*line_, line_->expect(Token::Type::Number, "a slot number"));
      if (slot < 1 || slot > 6) line_->fail(fmt::format("there is no slot {}", slot));
      if (!line_->accept(Token::Type::Word, "lab")) line_->fail("\"+ slot K\" goes with \"lab\"");
      a.kind = RuleAction::Kind::AddSlotKLab;
      a.slot = static_cast<size_t>(slot);
    } else if (line_->accept(Token::Type::Word, "next")) {
      if (!line_->accept(Token::Type::Word, "lab")) line_->fail("\"+ next\" goes with \"lab\"");
      if (!rule_.per_slot) line_->fail("\"+ next lab\" adds the next slot's lab value: the rule must be \"per slot\"");
      a.kind = RuleAction::Kind::AddNextLab;
    } else if (line_->accept(Token::Type::Word, "lab")) {
      if (line_->accept(Token::Type::Word, "of")) {
        a.kind = RuleAction::Kind::AddLabOf;
        a.code = code_text();
      } else if (line_->accept(Token::Type::Word, "at")) {
        a.kind = RuleAction::Kind::AddLabAt;
        a.code = text("a text");
      } else if (line_->accept(Token::Type::Word, "after")) {
        // Reads two groups of texts that must have the same number of entries, one for the texts
        // and one for the search texts; a mismatch is an error, not a shorter list.
        if (line_->accept(Token::Type::Word, "first")) {
          a.kind = RuleAction::Kind::AddLabAfterFirst;
          a.codes = texts_in();
          if (!line_->accept(Token::Type::Word, "at"))
            line_->fail("\"lab after first in ...\" goes on with \"at\" and the search texts");
          a.searches = text_group();
          for (const std::string& s : a.searches)
            if (s.empty() || s.size() > 6) line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", s));
          if (a.codes.size() != a.searches.size())
            line_->fail(fmt::format("{} texts and {} search texts", a.codes.size(), a.searches.size()));
        } else {
          a.kind = RuleAction::Kind::AddLabAfter;
          a.type = type_letter();
          a.code = code_text();
        }
      } else {
        // This is the bare "+ lab", reached when none of "of", "at" and "after" follows.
        if (!rule_.per_slot) line_->fail("\"+ lab\" adds the slot's lab value: the rule must be \"per slot\"");
        a.kind = RuleAction::Kind::AddSlotLab;
      }
    } else if (line_->accept(Token::Type::Word, "slots")) {
      if (!line_->at(Token::Type::Word, "in")) line_->fail("\"+ slots\" goes with \"in\" and codes");
      RulePredicate listed;
      codes(listed);
      a.kind = RuleAction::Kind::AddSlotsIn;
      a.codes = std::move(listed.codes);
    } else {
      line_->fail("an action is \"+ N\", \"+ lab\", \"+ lab of \"C\"\" or \"= 0\"");
    }
  }

  Line* line_;  // the rule's line, or a named condition's while it is read
  CountingRule& rule_;
  const Definitions& definitions_;
  const std::vector<AgeClassDefinition>& classes_;
  // Names met while cells and sums are read, before it is known what the rule loops over;
  // parse_written() checks them afterwards.
  std::vector<std::string> class_in_cells_;  // the classes the cells are written with
  std::vector<char> index_in_cells_;         // the indices the cells and the action are written with
  std::vector<RuleIndex> indices_;           // an indexed rule's, in the order bound
  std::vector<WrittenTarget> written_;       // the line's targets as written
  Linear activity_, action_index_;           // "once": the activity and the establishment's index
  std::string scheme_;
  bool band_loop_ = false;
};

// The cells of a rule "by COLUMNS": each the rule with the cell's own terms joined by "and".
class ColumnScheme {
 public:
  // `base` is the rule as read, its targets naming rows, and has to outlive this object. The Line
  // serves for messages.
  ColumnScheme(const CountingRule& base, Line& line) : base_(base), line_(line) {}

  std::vector<CountingRule> expand(const std::string& scheme) {
    constexpr int64_t kLow = std::numeric_limits<int64_t>::min(), kHigh = std::numeric_limits<int64_t>::max();
    // The edges are inclusive and follow on from one another, so an age falls in exactly one
    // bracket. kStandard differs in its first one alone, which starts at 1: a lower age is in no
    // cell of "standard".
    static constexpr std::pair<int64_t, int64_t> kBrackets[] = {{kLow, 111}, {112, 117}, {118, 129}, {130, 159}, {160, kHigh}};
    static constexpr std::pair<int64_t, int64_t> kStandard[] = {{1, 111}, {112, 117}, {118, 129}, {130, 159}, {160, kHigh}};
    static constexpr std::pair<int64_t, int64_t> kBands[] = {{kLow, 104}, {105, 114}, {115, 124}, {125, 134},
                                                             {135, 144}, {145, 154}, {155, 164}, {165, kHigh}};
    // The text is three characters long and the two blanks belong to it; nothing here trims them.
    // The terms are built once and copied into the cells.
    const Term pregnant = labs("G  "), of_age_to_bear = age(112, 159);
    if (scheme == "brackets") {
      rows(1, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {age(kBrackets[i])});
    } else if (scheme == "bands") {
      rows(1, scheme);
      // Sixteen columns, two per band: for b = 0 the columns 1 and 2, for b = 7 the columns 15 and
      // 16.
      for (int b = 0; b < 8; ++b) {
        add(0, 2 * b + 1, {age(kBands[b]), sex('F')});
        add(0, 2 * b + 2, {age(kBands[b]), sex('M')});
      }
    } else if (scheme == "standard") {
      rows(2, scheme);
      for (size_t row = 0; row < 2; ++row) {
        const Term of_sex = sex(row == 0 ? 'M' : 'F');
        for (int i = 0; i < 5; ++i) add(row, i + 1, {of_sex, age(kStandard[i])});
        // Column 6 comes on top of the brackets: a record that meets it also meets one of the
        // columns 1 to 5 of its row.
        add(row, 6, {of_sex, of_age_to_bear, pregnant});
      }
    } else if (scheme == "rabies pair") {
      rows(2, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {sex('M'), age(kBrackets[i])});
      // The second row takes whatever is not M, so a record with a third value or none is counted
      // there. "sex pair" below asks for F and leaves such a record out.
      for (int i = 0; i < 5; ++i) add(1, i + 1, {not_sex('M'), age(kBrackets[i])});
      add(1, 6, {of_age_to_bear, pregnant});
    } else if (scheme == "sex pair") {
      rows(2, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {sex('M'), age(kBrackets[i])});
      for (int i = 0; i < 5; ++i) add(1, i + 1, {sex('F'), age(kBrackets[i])});
      add(1, 6, {sex('F'), pregnant});
    } else if (scheme == "bracket rule") {
      rows(1, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {age(kBrackets[i])});
      add(0, 6, {sex('F'), pregnant});
    } else if (!key_population_scheme(scheme)) {
      line_.fail(fmt::format("no columns \"{}\"", scheme));
    }
    // The cells are moved out, so an object expands once. groups_ stays and keeps one entry per
    // cell returned.
    return std::move(cells_);
  }

  // The population group of each cell expand() gave, in order ("" for none): within a case
  // list, each group takes its first match apart.
  const std::vector<std::string>& groups() const { return groups_; }

 private:
  struct Term {
    RulePredicate predicate;
    bool negated = false;
  };
  static Term age(std::pair<int64_t, int64_t> band) { return age(band.first, band.second); }
  static Term age(int64_t from, int64_t to) {
    RulePredicate p;
    p.kind = Kind::Age;
    p.from = from;
    p.to = to;
    return {p};
  }
  static Term sex(char letter) {
    RulePredicate p;
    p.kind = Kind::Sex;
    p.letters = std::string(1, letter);
    return {p};
  }
  // The predicate is the same as for the letter itself; add() puts a Not behind its step.
  static Term not_sex(char letter) { return {sex(letter).predicate, true}; }
  static Term labs(std::string text) {
    RulePredicate p;
    p.kind = Kind::Labs;
    p.text = std::move(text);
    return {p};
  }

  static constexpr std::pair<int64_t, int64_t> kFiveBands[] = {
      {0, 111}, {112, 117}, {118, 129}, {130, 159}, {160, std::numeric_limits<int64_t>::max()}};

  // The schemes of the five bands of kFiveBands by sex and by the key-population markers of
  // the lab values; false for another name.
  bool key_population_scheme(const std::string& scheme) {
    // Takes g from 1 to 5 as it also appears in the column numbers, hence the -1 for the array.
    const auto band = [](int g) { return age(kFiveBands[g - 1]); };
    if (scheme == "interleaved") {
      rows(1, scheme);
      for (int g = 1; g <= 5; ++g) {
        add(0, 2 * g - 1, {band(g), sex('F')});
        add(0, 2 * g, {band(g), sex('M')});
      }
    } else if (scheme == "case pair" || scheme == "treated pair") {
      rows(1, scheme);
      // Both schemes share one layout of twenty columns. "case pair" fills the odd ones, 1 to 9
      // for F and 11 to 19 for M; "treated pair" the even ones beside them, 2 to 10 and 12 to 20.
      const int second = scheme == "treated pair" ? 1 : 0;
      for (int g = 1; g <= 5; ++g) {
        add(0, 2 * g - 1 + second, {band(g), sex('F')});
        add(0, 10 + 2 * g - 1 + second, {band(g), sex('M')});
      }
    } else if (scheme == "sex block") {
      rows(1, scheme);
      for (int g = 1; g <= 5; ++g) {
        add(0, g, {band(g), sex('F')});
        add(0, 5 + g, {band(g), sex('M')});
      }
    } else if (scheme == "women band") {
      rows(1, scheme);
      for (int g = 1; g <= 4; ++g) add(0, g, {band(g), sex('F')});
    } else if (scheme == "infant") {
      rows(1, scheme);
      // The columns 1 and 6 are where "sex block" has its first F and first M column; here they
      // carry a shorter age range.
      add(0, 1, {age(0, 53), sex('F')});
      add(0, 6, {age(0, 53), sex('M')});
    } else if (scheme == "pregnancy") {
      rows(1, scheme);
      for (int g = 1; g <= 4; ++g) add(0, g, {band(g)});
    } else if (scheme == "brigade") {
      rows(2, scheme);
      // Starts at band 2, so g - 1 gives the columns 1 to 4 for the first marker and 5 to 8 for
      // the second.
      for (int g = 2; g <= 5; ++g) {
        add(0, g - 1, {band(g), labs("HSH")});
        add(0, 4 + g - 1, {band(g), labs("TRA")});
        add(1, g - 1, {band(g), labs("HTS")});
        add(1, 4 + g - 1, {band(g), labs("TTS")});
      }
    } else {
      // Names with a free tail can't be compared whole, so they are tried last.
      return grouped_scheme(scheme);
    }
    return true;
  }

  // "population", "key population", "hsh tts" and "hsh tra", each followed by the groups it
  // counts (all of them when none is named): bands 3 to 5 in three columns a group.
  bool grouped_scheme(const std::string& scheme) {
    struct Group {
      std::string_view name;
      char sex;  // ' ': any
      std::string_view marker;
    };
    static const std::vector<std::pair<std::string_view, std::vector<Group>>> kSchemes = {
        {"population", {{"TS", 'F', "TS "}, {"HTS", 'M', "HTS"}, {"TTS", 'M', "TTS"}}},
        {"key population", {{"TS", 'F', "TS "}, {"HTS", 'M', "HTS"}, {"TTS", ' ', "TTS"}}},
        {"hsh tts", {{"HSH", 'M', "HSH"}, {"TTS", 'M', "TTS"}}},
        {"hsh tra", {{"HSH", 'M', "HSH"}, {"TRA", ' ', "TRA"}}}};
    for (const auto& [name, groups] : kSchemes) {
      // The blank behind the name keeps a longer word with the same beginning from matching.
      if (scheme != name && !scheme.starts_with(std::string(name) + " ")) continue;
      rows(1, scheme);
      std::set<std::string, std::less<>> chosen;
      for (size_t at = name.size(); at < scheme.size();) {
        // `at` stands on the blank before a word. For "population TS" it is 10, the word runs from
        // 11 to the end at 13, and the loop stops there.
        const size_t end = std::min(scheme.find(' ', at + 1), scheme.size());
        const std::string word = scheme.substr(at + 1, end - at - 1);
        bool known = false;
        for (const Group& g : groups) known = known || g.name == word;
        if (!known) line_.fail(fmt::format("\"{}\" is no group of the columns \"{}\"", word, name));
        chosen.insert(word);
        at = end;
      }
      for (size_t i = 0; i < groups.size(); ++i) {
        const Group& group = groups[i];
        // No group named means that each group of the scheme is counted.
        if (!chosen.empty() && chosen.count(group.name) == 0) continue;
        for (int g = 3; g <= 5; ++g) {
          std::vector<Term> terms = {age(kFiveBands[g - 1]), labs(std::string(group.marker))};
          if (group.sex != ' ') terms.push_back(sex(group.sex));
          // `i` is the group's place in the scheme, not among those chosen, so columns don't move
          // when a group is left out: "population HTS" fills the columns 4 to 6, and 1 to 3 stay
          // unused.
          add(0, static_cast<int>(3 * i) + g - 2, terms, group.name);
        }
      }
      return true;
    }
    return false;
  }

  void rows(size_t count, const std::string& scheme) {
    // Checked before the first add(), which reads base_.targets[row] and relies on the number of
    // targets being right.
    if (base_.per_slot) line_.fail(fmt::format("a rule by {} is not counted per slot", scheme));
    if (base_.targets.size() != count)
      line_.fail(fmt::format("a rule by {} names {} row{}", scheme, count, count == 1 ? "" : "s"));
  }

  void add(size_t row, int column, const std::vector<Term>& terms, std::string_view group = {}) {
    // Pushed together with the cell below, so that groups_[i] belongs to cells_[i];
    // RuleTable::parse walks both with one index.
    groups_.emplace_back(group);
    CountingRule cell = base_;
    // The cell's target is the row's name, an underscore and the column: row "T" and column 3 give
    // "T_3".
    cell.targets = {fmt::format("{}_{}", base_.targets[row], column)};
    for (const Term& t : terms) {
      // A cell of an age band is passed over untested for a record of another age, as a
      // band loop's rule is.
      if (t.predicate.kind == Kind::Age && !t.negated) {
        cell.band_from = std::max(cell.band_from, t.predicate.from);
        cell.band_to = std::min(cell.band_to, t.predicate.to);
      }
      // Each term is appended as an operand of the condition so far: predicate, Not if negated,
      // And. The range set above only saves work; the age is still tested.
      cell.predicates.push_back(t.predicate);
      cell.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(cell.predicates.size() - 1)});
      if (t.negated) cell.condition.push_back({RuleStep::Op::Not});
      cell.condition.push_back({RuleStep::Op::And});
    }
    cells_.push_back(std::move(cell));
  }

  const CountingRule& base_;
  Line& line_;
  std::vector<CountingRule> cells_;
  std::vector<std::string> groups_;
};

// A name a table gives (a list, condition, class, band table or value) may not be a word of
// the rules: the word's own reading would take its place where the name is used.
void refuse_language_word(const Line& line, std::string_view name) {
  // A new word of the language has to be added here as well, or a table could define a name that
  // hides it or is hidden by it.
  static const std::set<std::string, std::less<>> kWords = {
      "and", "or", "not", "in", "is", "per", "first", "slot", "code", "next", "last", "prefix", "item", "lab",
      "labs", "untyped", "age", "month", "ethnicity", "financer", "unit", "sheet", "period", "sex", "establec",
      "servicio", "true", "contains", "of", "at", "comorb", "et", "start", "for", "by", "batch", "trimmed", "after", "capital",
      "band", "any", "with", "plaza", "estab"};
  if (kWords.count(name) != 0) line.fail(fmt::format("\"{}\" is a word of the rules, not a name", name));
}

// "%class NAME V: BAND[, BAND ...] V: ...", after the word "class".
AgeClassDefinition age_class(Line& line, const std::vector<AgeClassDefinition>& known) {
  AgeClassDefinition c{line.expect(Token::Type::Word, "the class's name").value, {}};
  refuse_language_word(line, c.name);
  // `known` holds the classes read so far, so two classes of the same name are found at the second
  // one's line.
  for (const AgeClassDefinition& k : known)
    if (k.name == c.name) line.fail(fmt::format("the class \"{}\" is defined twice", c.name));
  while (!line.at(Token::Type::End)) {
    const int64_t value = whole(line, line.expect(Token::Type::Number, "a class value"));
    line.expect_symbol(":");
    do {
      // A RuleParser is made only to read one band; the scratch rule stays unused. The empty
      // definitions are static because the parser keeps a reference to them.
      CountingRule scratch;
      Line& l = line;
      RulePredicate p;
      static const Definitions kNone;
      RuleParser parser(l, scratch, kNone, known);
      parser.band_of(p);
      c.bands.push_back({p.from, p.to, value});
    } while (line.accept(Token::Type::Symbol, ","));
  }
  if (c.bands.empty()) line.fail("a class takes its values and their bands");
  return c;
}

// The name a "%list" or "%predicate" gives: a word that names nothing yet and is no word of
// the language.
std::string defined_name(Line& line, const Definitions& definitions) {
  const std::string name = line.expect(Token::Type::Word, "a name").value;
  refuse_language_word(line, name);
  // Lists, conditions and derived values share one set of names, as a rule tells them apart by the
  // name alone. The lists of the shared table are among them, so they can't be redefined.
  if (definitions.lists.count(name) != 0 || definitions.predicates.count(name) != 0 || definitions.values.count(name) != 0)
    line.fail(fmt::format("\"{}\" is named twice", name));
  return name;
}

}  // namespace

RuleTableError::RuleTableError(std::string_view table, int line, const std::string& what)
    : std::runtime_error(fmt::format("{}:{}: {}", table, line, what)) {}

std::pair<int64_t, int64_t> rule_ages(const CountingRule& rule) {
  using Band = std::pair<int64_t, int64_t>;
  constexpr Band kEveryAge{INT64_MIN, INT64_MAX};
  const Band band{rule.band_from, rule.band_to};
  // Runs the condition on age ranges in place of truth values. The result may include ages at
  // which the rule fails but leaves out none at which it can hold. "(age 10-20 or age 30-40) and
  // age 15-35" gives 10-40, cut to 15-35.
  std::vector<Band> stack;
  for (const RuleStep& step : rule.condition) {
    if (step.op == RuleStep::Op::Predicate) {
      const RulePredicate& p = rule.predicates[step.predicate];
      // A predicate that is no age test says nothing about age, so it holds the range open. An age
      // class is treated so too.
      stack.push_back(p.kind == RulePredicate::Kind::Age ? Band{p.from, p.to} : kEveryAge);
      continue;
    }
    // Too few operands for the step: the range in the rule's own fields is then the answer, which
    // needs no condition.
    if (stack.size() < (step.op == RuleStep::Op::Not ? 1u : 2u)) return band;  // no condition the parser makes
    if (step.op == RuleStep::Op::Not) {
      // The opposite of a range is up to two ranges, and what lies under a "not" may be wider than
      // the truth, so the whole line of ages is the one answer that leaves nothing out.
      stack.back() = kEveryAge;
      continue;
    }
    const Band right = stack.back();
    stack.pop_back();
    Band& left = stack.back();
    if (step.op == RuleStep::Op::And)
      left = {std::max(left.first, right.first), std::min(left.second, right.second)};
    else if (left.first > left.second)  // a side that holds at no age adds none
      left = right;
    else if (right.first <= right.second)
      left = {std::min(left.first, right.first), std::max(left.second, right.second)};
  }
  if (stack.size() != 1) return band;
  // A result with first above second means that the rule holds at no age.
  return {std::max(band.first, stack.back().first), std::min(band.second, stack.back().second)};
}

int RuleBand::band_of(int64_t age) const {
  // Returns the number counted from 1 that rules use, and 0 for an age in no range. If ranges
  // overlap, the first one wins.
  for (size_t b = 0; b < ranges.size(); ++b)
    if (ranges[b].first <= age && age <= ranges[b].second) return static_cast<int>(b + 1);
  return 0;
}

RuleTable RuleTable::parse(std::string_view name, std::string_view text) { return parse(name, text, RuleTable{}); }

RuleTable RuleTable::parse(std::string_view name, std::string_view text, const RuleTable& shared) {
  RuleTable table;
  // Of `shared`, the lists and bands are taken over and nothing else: its classes and rules don't
  // reach this table.
  table.name = name;
  std::optional<size_t> stated, stated_targets;
  int stated_line = 0, targets_line = 0;
  size_t counted = 0;  // rules as "%rules" counts them: a band loop once
  int number = 0;
  std::string joined;  // a line that goes on in the next ones
  int joined_line = 0;
  Definitions definitions;
  definitions.table = name;
  definitions.lists = shared.lists;
  definitions.bands = shared.bands;
  // Case lists are numbered from 1, so 0 can mean that none is open or that a rule belongs to
  // none.
  uint32_t open_case = 0;  // the case list being read
  // A population group's own case list within each case list.
  std::map<std::pair<uint32_t, std::string>, uint32_t> group_cases;
  int case_line = 0;
  std::string open_value;  // the "%value" being read, and its lines so far
  std::vector<std::pair<int64_t, Definitions::Named>> value_lines;
  int value_line = 0;
  // "<=" lets a text that ends without a line break, or is empty, still have its last line read.
  // start becomes size + 1 after that and ends the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    // A "#" outside a text starts a comment.
    bool quoted = false;
    for (size_t i = 0; i < content.size(); ++i) {
      // Quotes are followed so that a "#" inside a text stays part of it. The state starts anew on
      // each physical line.
      if (content[i] == '"') quoted = !quoted;
      if (content[i] == '#' && !quoted) {
        content = content.substr(0, i);
        break;
      }
    }
    const size_t last = content.find_last_not_of(" \t");
    // Looked for after the comment is cut, so a backslash may have a comment behind it. Lines are
    // joined with a blank, which keeps the last word of one from growing into the first of the
    // next.
    if (last != std::string_view::npos && content[last] == '\\') {
      if (joined.empty()) joined_line = number;
      joined.append(content.substr(0, last)).push_back(' ');
      if (start <= text.size()) continue;
      // The backslash stood on the last line, so there is nothing to wait for; what has been
      // joined is read as it is.
      content = {};
    }
    int line_number = number;
    if (!joined.empty()) {
      joined.append(content);
      content = joined;
      line_number = joined_line;
    }
    // A copy is needed because `content` may view `joined`, which is cleared next. The Line made
    // below views the copy for the rest of the pass.
    const std::string whole_line(content);
    joined.clear();
    content = whole_line;
    if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
    Line line(name, line_number, content);
    if (line.accept(Token::Type::Symbol, "%")) {
      const std::string directive = line.expect(Token::Type::Word, "a directive").value;
      if (directive == "rules") {
        // Kept until the end, when the rules are counted, so the directive may stand at a place of
        // its own choice. The same holds for "%targets".
        stated = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of rules")));
        stated_line = line_number;
      } else if (directive == "targets") {
        stated_targets = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of targets")));
        targets_line = line_number;
      } else if (directive == "lab") {
        // "%lab-number" reaches this point as "lab", "-" and "number", since a word can't hold a
        // hyphen.
        line.expect_symbol("-");
        if (!line.accept(Token::Type::Word, "number")) line.fail("\"%lab-number whole\" or \"%lab-number decimal\"");
        const std::string reading = line.expect(Token::Type::Word, "whole or decimal").value;
        if (reading != "whole" && reading != "decimal") line.fail("lab values are read \"whole\" or \"decimal\"");
        table.decimal_labs = reading == "decimal";
      } else if (directive == "list") {
        const std::string list = defined_name(line, definitions);
        const auto size = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of texts")));
        line.expect_symbol(":");
        std::vector<std::string> texts;
        while (line.at(Token::Type::Text)) texts.push_back(line.take().value);
        if (!line.at(Token::Type::End)) line.fail("a list holds texts in quotes");
        // The number in front is a check against a text lost or doubled in a long list.
        if (texts.size() != size)
          line.fail(fmt::format("the list \"{}\" says {} texts and holds {}", list, size, texts.size()));
        definitions.lists.emplace(list, std::move(texts));
      } else if (directive == "band") {
        const std::string band = line.expect(Token::Type::Word, "the band table's name").value;
        refuse_language_word(line, band);
        // Creates the entry if it is new. One with ranges has been defined before, here or in the
        // shared table, and is refused.
        RuleBand& b = definitions.bands[band];
        if (!b.ranges.empty()) line.fail(fmt::format("the band table \"{}\" is defined twice", band));
        while (!line.at(Token::Type::End)) {
          RulePredicate range;
          CountingRule scratch;
          // Ranges stand one behind the other without commas: "0-10 11-20 >= 21" makes the bands
          // 1, 2 and 3.
          RuleParser(line, scratch, definitions, table.classes).band_of_range(range);
          b.ranges.emplace_back(range.from, range.to);
        }
        if (b.ranges.empty()) line.fail("a band table takes its ranges");
      } else if (directive == "predicate") {
        const std::string predicate = defined_name(line, definitions);
        line.expect_symbol(":");
        Definitions::Named named{line_number, std::string(line.rest())};
        // Read once here, so that a mistake is found at its own line.
        CountingRule trial;
        Line own(name, line_number, named.text);
        RuleParser(own, trial, definitions, table.classes).parse_condition();
        // Added after the trial, so the condition can't name itself. The trial's rule is thrown
        // away and the text is what later lines use.
        definitions.predicates.emplace(predicate, std::move(named));
        // Skips the check for leftover tokens below: `line` still stands at the start of the
        // condition, which was read through `own`.
        continue;
      } else if (directive == "class") {
        table.classes.push_back(age_class(line, table.classes));
      } else if (directive == "case") {
        if (open_case != 0 || !open_value.empty()) line.fail("a case list inside a case list or a value");
        // The counter is shared with the lists made for population groups further down, so no two
        // lists get the same number.
        open_case = ++table.case_lists;
        case_line = line_number;
      } else if (directive == "end") {
        // One "%end" closes either kind of block. The two can't be open together, as each refuses
        // to start inside the other.
        if (!open_value.empty()) {
          // Known from here on, so that no line of its own speaks of it.
          if (value_lines.empty()) line.fail(fmt::format("the value \"{}\" has no lines", open_value));
          definitions.values.emplace(open_value, std::move(value_lines));
          open_value.clear();
        } else {
          if (open_case == 0) line.fail("\"%end\" without \"%case\"");
          open_case = 0;
        }
      } else if (directive == "value") {
        if (open_case != 0 || !open_value.empty()) line.fail("a value inside a case list or a value");
        open_value = defined_name(line, definitions);
        // The vector was moved from when an earlier value closed; clear() brings it back to a
        // known, empty state.
        value_lines.clear();
        value_line = number;
      } else {
        line.fail(fmt::format("no directive \"%{}\"", directive));
      }
      if (!line.at(Token::Type::End)) line.fail("more after the directive");
      continue;
    }
    if (!open_value.empty()) {
      // "V: CONDITION", read once here so that a mistake is found at its own line.
      const int64_t value = whole(line, line.expect(Token::Type::Number, "a value"));
      if (value < 1) line.fail("a value is 1 or more (0 is the value of a record no line takes)");
      line.expect_symbol(":");
      // Inside "%value" each line that is no directive lands here, so rules can't stand between
      // "%value" and its "%end".
      Definitions::Named named{number, std::string(line.rest())};
      CountingRule trial;
      Line own(name, number, named.text);
      RuleParser(own, trial, definitions, table.classes).parse_condition();
      value_lines.emplace_back(value, std::move(named));
      continue;
    }
    CountingRule rule;
    rule.line = line_number;
    rule.case_list = open_case;
    RuleParser parser(line, rule, definitions, table.classes);
    // The difference to the size afterwards is the number of rules the line gave, after classes
    // and columns are multiplied out.
    const size_t before = table.rules.size();
    for (CountingRule& r : parser.parse()) {
      if (r.case_list != 0 && r.per_slot) line.fail("a rule of a case list is not counted per slot");
      if (parser.scheme().empty()) {
        table.rules.push_back(std::move(r));
        continue;
      }
      ColumnScheme scheme(r, line);
      std::vector<CountingRule> cells = scheme.expand(parser.scheme());
      for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& group = scheme.groups()[i];
        // Cells of different groups would otherwise compete for the one match of their case list.
        // If list 1 has cells of TS and HTS, they get the lists 2 and 3, later rules of list 1 use
        // the same two, and the next "%case" becomes 4.
        if (cells[i].case_list != 0 && !group.empty()) {
          uint32_t& list = group_cases[{cells[i].case_list, group}];
          if (list == 0) list = ++table.case_lists;
          cells[i].case_list = list;
        }
        table.rules.push_back(std::move(cells[i]));
      }
    }
    // A line expanded over bands or indices, or split by its targets' actions, counts as 1. A
    // class loop counts one per value and a rule by columns one per cell.
    counted += parser.band_loop() ? 1 : table.rules.size() - before;
  }
  if (open_case != 0) throw RuleTableError(name, case_line, "the case list is not closed with \"%end\"");
  if (!open_value.empty()) throw RuleTableError(name, value_line, "the value is not closed with \"%end\"");
  if (stated && *stated != counted)
    throw RuleTableError(name, stated_line, fmt::format("the table says {} rules and holds {}", *stated, counted));
  if (stated_targets) {
    // Counts distinct names over the expanded rules, so a cell fed by several rules is one target.
    std::set<std::string> targets;
    for (const CountingRule& rule : table.rules) targets.insert(rule.targets.begin(), rule.targets.end());
    if (*stated_targets != targets.size())
      throw RuleTableError(name, targets_line,
                           fmt::format("the table says {} targets and names {}", *stated_targets, targets.size()));
  }
  // A cell counted once is counted so by every rule that names it, under one activity.
  std::map<std::string, std::pair<std::string, int>, std::less<>> once_of;
  for (const CountingRule& rule : table.rules) {
    const RuleAction& a = rule.action;
    const bool once = a.kind == RuleAction::Kind::OncePerson || a.kind == RuleAction::Kind::OnceEstablishment;
    if (once && rule.targets.size() > (a.kind == RuleAction::Kind::OncePerson ? 2u : 1u))
      throw RuleTableError(name, rule.line, "a person counted once has two cells at most, an establishment one");
    for (size_t t = 0; t < rule.targets.size(); ++t) {
      // The position t is part of the comparison: in a rule with two cells, being the first is not
      // the same as being the second. Rules that count each hit share one wording and so agree
      // with one another whatever they add.
      const std::string how = !once ? "every hit"
                              : fmt::format("{} {} {} {}", static_cast<int>(a.kind), t, a.activity, a.index);
      const auto [it, added] = once_of.try_emplace(rule.targets[t], how, rule.line);
      if (!added && it->second.first != how)
        throw RuleTableError(name, rule.line,
                             fmt::format("\"{}\" is counted otherwise at line {}", rule.targets[t], it->second.second));
    }
  }
  // Lists and bands leave with the table so that it can serve as `shared` for another. Named
  // conditions and derived values end here; the rules already contain what they used of them.
  table.lists = std::move(definitions.lists);
  table.bands = std::move(definitions.bands);
  return table;
}

}  // namespace vok::talvero
