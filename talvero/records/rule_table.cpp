#include "talvero/records/rule_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "register/care_record.h"

namespace vok::talvero {
namespace {

using Kind = RulePredicate::Kind;
using Compare = RulePredicate::Compare;

struct Token {
  enum class Type { Word, Text, Number, Symbol, End } type = Type::End;
  std::string value;
  double number = 0;
};

// The tokens of one line, read on demand.
class Line {
 public:
  Line(std::string_view table, int number, std::string_view text) : table_(table), number_(number), text_(text) {
    advance();
  }

  const Token& peek() const { return current_; }
  bool at(Token::Type type, std::string_view value = {}) const {
    return current_.type == type && (value.empty() || current_.value == value);
  }
  bool accept(Token::Type type, std::string_view value) {
    if (!at(type, value)) return false;
    advance();
    return true;
  }
  Token take() {
    Token t = current_;
    advance();
    return t;
  }
  Token expect(Token::Type type, std::string_view what) {
    if (!at(type)) fail(fmt::format("{} expected, found {}", what, describe()));
    return take();
  }
  void expect_symbol(std::string_view symbol) {
    if (!accept(Token::Type::Symbol, symbol)) fail(fmt::format("\"{}\" expected, found {}", symbol, describe()));
  }
  [[noreturn]] void fail(const std::string& what) const { throw RuleTableError(table_, number_, what); }
  int number() const { return number_; }

 private:
  std::string describe() const {
    switch (current_.type) {
      case Token::Type::End: return "the end of the line";
      case Token::Type::Text: return fmt::format("the text \"{}\"", current_.value);
      default: return fmt::format("\"{}\"", current_.value);
    }
  }

  void advance() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    current_ = {};
    if (at_ >= text_.size()) return;
    const char c = text_[at_];
    if (c == '"') {
      const size_t close = text_.find('"', at_ + 1);
      if (close == std::string_view::npos) fail("a text is not closed with \"");
      current_ = {Token::Type::Text, std::string(text_.substr(at_ + 1, close - at_ - 1))};
      at_ = close + 1;
      return;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      size_t end = at_;
      while (end < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[end])) || text_[end] == '.')) ++end;
      current_.type = Token::Type::Number;
      current_.value = std::string(text_.substr(at_, end - at_));
      const auto [ptr, error] = std::from_chars(current_.value.data(), current_.value.data() + current_.value.size(),
                                                current_.number);
      if (error != std::errc() || ptr != current_.value.data() + current_.value.size())
        fail(fmt::format("\"{}\" is no number", current_.value));
      at_ = end;
      return;
    }
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = at_;
      while (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) ++end;
      current_ = {Token::Type::Word, std::string(text_.substr(at_, end - at_))};
      at_ = end;
      return;
    }
    for (const std::string_view two : {"=>", "<=", ">=", "<>"}) {
      if (text_.substr(at_, 2) == two) {
        current_ = {Token::Type::Symbol, std::string(two)};
        at_ += 2;
        return;
      }
    }
    if (std::string_view("(),:=<>+-%[]").find(c) == std::string_view::npos) fail(fmt::format("\"{}\" is not understood", c));
    current_ = {Token::Type::Symbol, std::string(1, c)};
    ++at_;
  }

  std::string_view table_;
  int number_;
  std::string_view text_;
  size_t at_ = 0;
  Token current_;
};

bool is_type_letter(const Token& t) {
  return t.type == Token::Type::Word && (t.value == "D" || t.value == "P" || t.value == "R");
}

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

int64_t whole(Line& line, const Token& t) {
  if (t.number != static_cast<double>(static_cast<int64_t>(t.number))) line.fail(fmt::format("{} is no whole number", t.value));
  return static_cast<int64_t>(t.number);
}

// "OP N" or "A-B", into from and to.
void parse_band(Line& line, int64_t& from, int64_t& to) {
  constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
  if (line.at(Token::Type::Number)) {
    from = whole(line, line.take());
    line.expect_symbol("-");
    to = whole(line, line.expect(Token::Type::Number, "the band's upper end"));
    if (to < from) line.fail("the band's ends are the wrong way round");
    return;
  }
  const Compare c = comparison(line);
  const int64_t n = whole(line, line.expect(Token::Type::Number, "a number"));
  switch (c) {
    case Compare::Equal: from = to = n; break;
    case Compare::Less: from = kLowest, to = n - 1; break;
    case Compare::LessEqual: from = kLowest, to = n; break;
    case Compare::Greater: from = n + 1, to = kHighest; break;
    case Compare::GreaterEqual: from = n, to = kHighest; break;
    case Compare::NotEqual: line.fail("a band is compared with =, <, <=, > or >=, or given as A-B");
  }
}

// A target of a rule as written: a name, and for a band loop the expression of the band's
// number that follows it in brackets (coefficient * band + constant).
struct TargetPattern {
  std::string name;
  bool expression = false;
  int64_t coefficient = 0, constant = 0;
  std::vector<std::string> variables;  // as written, checked against the loop's band
};

class RuleParser {
 public:
  RuleParser(Line& line, CountingRule& rule, const RuleTable& table) : line_(line), rule_(rule), table_(table) {}

  // Parses the line into rule_; a band loop is then expanded into one rule per band.
  std::vector<CountingRule> parse() {
    std::vector<TargetPattern> patterns;
    do {
      TargetPattern t{line_.expect(Token::Type::Word, "a counter or cell name").value};
      if (line_.accept(Token::Type::Symbol, "[")) {
        expression(t);
        line_.expect_symbol("]");
      }
      patterns.push_back(std::move(t));
    } while (line_.accept(Token::Type::Symbol, ","));
    const RuleBand* loop = nullptr;
    int64_t first_band = 1, last_band = 0;
    std::string loop_name;
    if (line_.accept(Token::Type::Word, "for")) {
      loop_name = line_.expect(Token::Type::Word, "a band table's name").value;
      loop = &band_table(loop_name);
      last_band = static_cast<int64_t>(loop->ranges.size());
      if (line_.at(Token::Type::Number)) band_numbers(*loop, first_band, last_band);
    }
    for (const TargetPattern& t : patterns) {
      if (!t.expression) continue;
      if (loop == nullptr) line_.fail(fmt::format("\"{}[...]\" names a band's cell: the rule needs \"for\" and a band", t.name));
      for (const std::string& v : t.variables)
        if (v != loop_name && v.size() != 1) line_.fail(fmt::format("\"{}\" is not the band's number", v));
    }
    parse_rest();
    if (loop == nullptr) {
      for (const TargetPattern& t : patterns) rule_.targets.push_back(t.name);
      return {rule_};
    }
    std::vector<CountingRule> expanded;
    for (int64_t band = first_band; band <= last_band; ++band) {
      CountingRule r = rule_;
      for (const TargetPattern& t : patterns) {
        const int64_t n = t.coefficient * band + t.constant;
        if (t.expression && n < 0) line_.fail(fmt::format("\"{}[...]\" is negative for band {}", t.name, band));
        r.targets.push_back(t.expression ? t.name + std::to_string(n) : t.name);
      }
      // The band's ages are tested first: most records fail there.
      RulePredicate age;
      age.kind = Kind::Age;
      std::tie(age.from, age.to) = loop->ranges[static_cast<size_t>(band - 1)];
      r.band_from = age.from;
      r.band_to = age.to;
      r.predicates.push_back(age);
      r.condition.insert(r.condition.begin(), {RuleStep::Op::Predicate, static_cast<uint32_t>(r.predicates.size() - 1)});
      r.condition.push_back({RuleStep::Op::And});
      expanded.push_back(std::move(r));
    }
    return expanded;
  }

 private:
  void parse_rest() {
    if (line_.accept(Token::Type::Word, "per")) {
      if (!line_.accept(Token::Type::Word, "slot")) line_.fail("\"per\" goes with \"slot\"");
      rule_.per_slot = true;
    } else if (line_.accept(Token::Type::Word, "first")) {
      if (!line_.accept(Token::Type::Word, "slot")) line_.fail("\"first\" goes with \"slot\"");
      rule_.per_slot = true;
      rule_.first_slot_only = true;
    }
    line_.expect_symbol(":");
    condition();
    if (line_.accept(Token::Type::Symbol, "=>")) action();
    if (!line_.at(Token::Type::End)) line_.fail(fmt::format("\"{}\" after the end of the rule", line_.peek().value));
  }

  // A sum of numbers and multiples of the band's number: "2i-1", "8 + gedad", "g".
  void expression(TargetPattern& t) {
    t.expression = true;
    int64_t sign = line_.accept(Token::Type::Symbol, "-") ? -1 : 1;
    for (;;) {
      if (line_.at(Token::Type::Number)) {
        const int64_t n = whole(line_, line_.take());
        if (line_.at(Token::Type::Word)) {
          t.variables.push_back(line_.take().value);
          t.coefficient += sign * n;
        } else {
          t.constant += sign * n;
        }
      } else if (line_.at(Token::Type::Word)) {
        t.variables.push_back(line_.take().value);
        t.coefficient += sign;
      } else {
        line_.fail("a number or the band's number expected in the brackets");
      }
      if (line_.accept(Token::Type::Symbol, "+")) sign = 1;
      else if (line_.accept(Token::Type::Symbol, "-")) sign = -1;
      else break;
    }
  }

  const RuleBand& band_table(const std::string& name) {
    const auto it = table_.bands.find(name);
    if (it == table_.bands.end()) line_.fail(fmt::format("no band table \"{}\"", name));
    return it->second;
  }

  // "A-B" or "N", band numbers of `band`.
  void band_numbers(const RuleBand& band, int64_t& first, int64_t& last) {
    first = last = whole(line_, line_.expect(Token::Type::Number, "a band's number"));
    if (line_.accept(Token::Type::Symbol, "-")) last = whole(line_, line_.expect(Token::Type::Number, "the last band's number"));
    if (first < 1 || last < first || last > static_cast<int64_t>(band.ranges.size()))
      line_.fail(fmt::format("the bands are 1 to {}", band.ranges.size()));
  }

  // "in" and texts in parentheses or a list's name.
  std::vector<std::string> texts_in() {
    if (!line_.accept(Token::Type::Word, "in")) line_.fail("\"in\" and texts in parentheses or a list's name expected");
    return text_group();
  }

  // The texts of a list's name or of texts in parentheses.
  std::vector<std::string> text_group() {
    std::vector<std::string> out;
    if (line_.accept(Token::Type::Symbol, "(")) {
      do {
        line_.accept(Token::Type::Symbol, ",");
        out.push_back(text("a text"));
      } while (!line_.accept(Token::Type::Symbol, ")"));
      return out;
    }
    const std::string name = line_.expect(Token::Type::Word, "a list's name or texts in parentheses").value;
    const auto it = table_.lists.find(name);
    if (it == table_.lists.end()) line_.fail(fmt::format("no list \"{}\"", name));
    return it->second;
  }

  void push_predicate(const RulePredicate& p) {
    rule_.predicates.push_back(p);
    rule_.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(rule_.predicates.size() - 1)});
  }
  // The predicates joined by "or".
  void push_any(const std::vector<RulePredicate>& alternatives) {
    for (size_t i = 0; i < alternatives.size(); ++i) {
      push_predicate(alternatives[i]);
      if (i > 0) rule_.condition.push_back({RuleStep::Op::Or});
    }
  }

  // "band NAME A-B": the age ranges of those bands.
  void band_predicate() {
    const RuleBand& band = band_table(line_.expect(Token::Type::Word, "a band table's name").value);
    int64_t first = 0, last = 0;
    band_numbers(band, first, last);
    std::vector<RulePredicate> ranges;
    for (int64_t b = first; b <= last; ++b) {
      RulePredicate age;
      age.kind = Kind::Age;
      std::tie(age.from, age.to) = band.ranges[static_cast<size_t>(b - 1)];
      ranges.push_back(age);
    }
    push_any(ranges);
  }

  // "any [labs] in LIST [with "L" ...]".
  void any_predicate() {
    const bool labs = line_.accept(Token::Type::Word, "labs");
    const std::vector<std::string> texts = texts_in();
    std::vector<std::string> labs_after{""};
    if (line_.accept(Token::Type::Word, "with")) {
      labs_after.clear();
      if (!line_.at(Token::Type::Text)) line_.fail("\"with\" takes lab values in quotes");
      while (line_.at(Token::Type::Text)) labs_after.push_back(line_.take().value);
    }
    std::vector<RulePredicate> alternatives;
    RulePredicate any;  // the texts of the ";" string as one predicate, known once a record
    any.kind = Kind::AnyTyped;
    for (const std::string& t : texts) {
      for (const std::string& lab : labs_after) {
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
    push_any(alternatives);
  }

  // "item contains "TEXT"" or "item contains in LIST".
  void item_contains() {
    if (!rule_.per_slot) line_.fail("\"item contains\" speaks of the slot tested: the rule must be \"per slot\"");
    std::vector<std::string> texts;
    if (line_.at(Token::Type::Word, "in")) texts = texts_in();
    else texts.push_back(text("a text"));
    std::vector<RulePredicate> alternatives;
    for (const std::string& t : texts) {
      if (t.empty() || t.size() > reg::kItemLength) line_.fail(fmt::format("\"{}\" does not fit in a slot's item", t));
      RulePredicate p;
      p.kind = Kind::SlotText;
      p.text = t;
      alternatives.push_back(std::move(p));
    }
    push_any(alternatives);
  }

  // A search text of an own lab: the leading characters of a code.
  std::string search_text() {
    std::string s = text("a code's leading characters in quotes");
    if (s.empty() || s.size() > 6 || s[0] == ' ') line_.fail(fmt::format("\"{}\" is no code's leading characters", s));
    return s;
  }

  void condition() {
    conjunction();
    while (line_.accept(Token::Type::Word, "or")) {
      conjunction();
      rule_.condition.push_back({RuleStep::Op::Or});
    }
  }
  void conjunction() {
    unary();
    while (line_.accept(Token::Type::Word, "and")) {
      unary();
      rule_.condition.push_back({RuleStep::Op::And});
    }
  }
  void unary() {
    if (line_.accept(Token::Type::Word, "not")) {
      unary();
      rule_.condition.push_back({RuleStep::Op::Not});
    } else if (line_.accept(Token::Type::Symbol, "(")) {
      condition();
      line_.expect_symbol(")");
    } else if (line_.accept(Token::Type::Word, "band")) {
      band_predicate();
    } else if (line_.accept(Token::Type::Word, "any")) {
      any_predicate();
    } else if (line_.at(Token::Type::Word, "item") && item_contains_follows()) {
      item_contains();
    } else {
      push_predicate(predicate());
    }
  }

  // "item" then "contains" (not "item D ...").
  bool item_contains_follows() {
    line_.take();
    if (line_.accept(Token::Type::Word, "contains")) return true;
    item_taken_ = true;
    return false;
  }

  std::string text(std::string_view what) { return line_.expect(Token::Type::Text, what).value; }

  std::string code_text() {
    std::string code = text("a code in quotes");
    if (code.empty() || code.size() > 6) line_.fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
    return code;
  }

  char type_letter() {
    if (!is_type_letter(line_.peek())) return ' ';
    return line_.take().value[0];
  }

  // The predicates whose word is followed by one text, a band or texts.
  enum class Operand { Text, Band, Texts };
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
  };

  RulePredicate predicate() {
    RulePredicate p;
    for (const SimplePredicate& simple : kSimple) {
      if (!line_.accept(Token::Type::Word, simple.word)) continue;
      p.kind = simple.kind;
      if (simple.operand == Operand::Text) p.text = text("a text");
      if (simple.operand == Operand::Band) band(p);
      if (simple.operand == Operand::Texts) texts(p);
      return p;
    }
    if (line_.at(Token::Type::Text)) {
      p.kind = Kind::Typed;
      p.text = text("a text");
    } else if (line_.accept(Token::Type::Word, "code")) {
      p.kind = Kind::Code;
      p.type = type_letter();
      codes(p);
    } else if (line_.accept(Token::Type::Word, "slot")) {
      p.kind = Kind::SlotCode;
      const int64_t slot = whole(line_, line_.expect(Token::Type::Number, "a slot number"));
      if (slot < 1 || slot > 6) line_.fail(fmt::format("there is no slot {}", slot));
      p.slot = static_cast<size_t>(slot);
      if (!line_.accept(Token::Type::Word, "code")) line_.fail("\"slot K\" goes with \"code\"");
      codes(p);
    } else if (line_.accept(Token::Type::Word, "next")) {
      if (!line_.accept(Token::Type::Word, "code")) line_.fail("\"next\" goes with \"code\" in a condition");
      if (!rule_.per_slot) line_.fail("\"next code\" speaks of the slot after the one tested: the rule must be \"per slot\"");
      p.kind = Kind::NextCode;
      codes(p);
    } else if (line_.accept(Token::Type::Word, "last")) {
      last(p);
    } else if (line_.accept(Token::Type::Word, "prefix")) {
      p.kind = Kind::Prefix;
      p.type = type_letter();
      p.text = text("the code's leading characters in quotes");
      if (p.text.empty() || p.text.size() > 6 || p.text.find(' ') != std::string::npos)
        line_.fail(fmt::format("\"{}\" is no code's leading characters", p.text));
    } else if (std::exchange(item_taken_, false) || line_.accept(Token::Type::Word, "item")) {
      p.kind = Kind::Item;
      p.type = type_letter();
      if (p.type == ' ') line_.fail("an item begins with its type letter D, P or R");
      p.codes.push_back(code_text());
      p.text = text("the item's lab value in quotes");
      if (p.text.size() > 3) line_.fail(fmt::format("\"{}\" is longer than a lab value", p.text));
    } else if (line_.accept(Token::Type::Word, "lab")) {
      if (line_.accept(Token::Type::Word, "of")) {
        p.kind = Kind::LabOf;
        p.codes.push_back(code_text());
      } else if (line_.accept(Token::Type::Word, "at")) {
        p.kind = Kind::LabAt;
        p.text = text("a text");
      } else {
        line_.fail("\"lab\" goes with \"of\" or \"at\" in a condition");
      }
      p.compare = comparison(line_);
      p.number = line_.expect(Token::Type::Number, "a number").number;
    } else if (line_.accept(Token::Type::Word, "ethnicity")) {
      p.kind = Kind::Ethnicity;
      if (line_.at(Token::Type::Number)) {
        p.band = true;
        band(p);
      } else {
        texts(p);
      }
    } else if (line_.accept(Token::Type::Word, "period")) {
      if (line_.accept(Token::Type::Word, "start")) p.kind = Kind::PeriodStart;
      else if (line_.accept(Token::Type::Word, "end")) p.kind = Kind::PeriodEnd;
      else line_.fail("\"period\" goes with \"start\" or \"end\"");
      p.compare = comparison(line_);
      const int64_t year = whole(line_, line_.expect(Token::Type::Number, "a year"));
      line_.expect_symbol("-");
      const int64_t month = whole(line_, line_.expect(Token::Type::Number, "a month"));
      if (month < 1 || month > 12) line_.fail(fmt::format("there is no month {}", month));
      p.number = static_cast<double>(year * 100 + month);
    } else if (line_.accept(Token::Type::Word, "sex")) {
      p.kind = Kind::Sex;
      if (!is_letter_word(line_.peek())) line_.fail("sex takes a letter");
      p.letters = line_.take().value;
    } else if (line_.at(Token::Type::Word, "establec") || line_.at(Token::Type::Word, "servicio")) {
      p.kind = line_.take().value == "establec" ? Kind::Establec : Kind::Servicio;
      while (is_letter_word(line_.peek())) p.letters += line_.take().value;
      if (p.letters.empty()) line_.fail("a condition takes its letters (N, C, R)");
    } else if (line_.accept(Token::Type::Word, "true")) {
      p.kind = Kind::True;
    } else if (line_.accept(Token::Type::Word, "own")) {
      own_lab_words();
      p.kind = Kind::OwnLab;
      p.text = search_text();
      p.compare = comparison(line_);
      p.number = line_.expect(Token::Type::Number, "a number").number;
    } else if (line_.accept(Token::Type::Word, "activity")) {
      p.kind = Kind::Activity;
      p.text = text("an activity sheet's six characters in quotes");
      if (p.text.size() != 6 || p.text.find(' ') != std::string::npos) line_.fail(fmt::format("\"{}\" is no activity sheet's six characters", p.text));
    } else {
      line_.fail(fmt::format("a condition expected, found \"{}\"", line_.peek().value));
    }
    return p;
  }

  // "code [D] in (...) is "C"" or "lab in (...) is "L"": the sought value first in p.codes,
  // then the values among which the last slot is taken.
  void last(RulePredicate& p) {
    const bool lab = line_.accept(Token::Type::Word, "lab");
    if (!lab && !line_.accept(Token::Type::Word, "code")) line_.fail("\"last\" goes with \"code\" or \"lab\"");
    p.kind = lab ? Kind::LastLab : Kind::LastCode;
    if (!lab) p.type = type_letter();
    if (!line_.at(Token::Type::Word, "in")) line_.fail("\"last\" takes the values in parentheses after \"in\"");
    RulePredicate among;
    if (lab) {
      line_.take();
      line_.expect_symbol("(");
      do {
        line_.accept(Token::Type::Symbol, ",");
        among.codes.push_back(lab_text());
      } while (!line_.accept(Token::Type::Symbol, ")"));
    } else {
      codes(among);
    }
    if (!line_.accept(Token::Type::Word, "is")) line_.fail("\"last ... in (...)\" goes on with \"is\" and the value sought");
    const std::string sought = lab ? lab_text() : code_text();
    if (std::find(among.codes.begin(), among.codes.end(), sought) == among.codes.end())
      line_.fail(fmt::format("\"{}\" is not among the values in parentheses", sought));
    p.codes.push_back(sought);
    p.codes.insert(p.codes.end(), among.codes.begin(), among.codes.end());
  }

  std::string lab_text() {
    std::string lab = text("a lab value in quotes");
    if (lab.empty() || lab.size() > 3) line_.fail(fmt::format("\"{}\" is no lab value of 1 to 3 characters", lab));
    return lab;
  }

  // One code in quotes, or "in" and codes in parentheses.
  void codes(RulePredicate& p) {
    if (!line_.accept(Token::Type::Word, "in")) {
      p.codes.push_back(code_text());
      return;
    }
    line_.expect_symbol("(");
    do {
      line_.accept(Token::Type::Symbol, ",");
      p.codes.push_back(code_text());
    } while (!line_.accept(Token::Type::Symbol, ")"));
  }

  void texts(RulePredicate& p) {
    if (!line_.at(Token::Type::Text)) line_.fail("texts in quotes expected");
    while (line_.at(Token::Type::Text)) p.codes.push_back(line_.take().value);
  }

  // "OP N" or "A-B", into p.from and p.to.
  void band(RulePredicate& p) { parse_band(line_, p.from, p.to); }

  void own_lab_words() {
    if (!line_.accept(Token::Type::Word, "lab") || !line_.accept(Token::Type::Word, "of"))
      line_.fail("\"own\" goes with \"lab of\"");
  }

  void action() {
    RuleAction& a = rule_.action;
    if (line_.accept(Token::Type::Symbol, "=")) {
      const Token zero = line_.expect(Token::Type::Number, "0");
      if (zero.number != 0) line_.fail("a counter can only be set to 0");
      a.kind = RuleAction::Kind::SetZero;
      return;
    }
    line_.expect_symbol("+");
    if (line_.accept(Token::Type::Word, "own")) {
      own_lab_words();
      if (line_.accept(Token::Type::Word, "first")) {
        a.kind = RuleAction::Kind::AddOwnLabFirst;
        a.codes = texts_in();
        if (!line_.accept(Token::Type::Word, "at")) line_.fail("\"own lab of first in ...\" goes on with \"at\" and the search texts");
        a.searches = text_group();
        for (const std::string& s : a.searches)
          if (s.empty() || s.size() > 6 || s[0] == ' ') line_.fail(fmt::format("\"{}\" is no code's leading characters", s));
        if (a.codes.size() != a.searches.size())
          line_.fail(fmt::format("{} texts and {} search texts", a.codes.size(), a.searches.size()));
      } else {
        a.kind = RuleAction::Kind::AddOwnLab;
        a.code = search_text();
      }
    } else if (line_.at(Token::Type::Number)) {
      a.kind = RuleAction::Kind::Add;
      a.amount = line_.take().number;
    } else if (line_.accept(Token::Type::Word, "next")) {
      if (!line_.accept(Token::Type::Word, "lab")) line_.fail("\"+ next\" goes with \"lab\"");
      if (!rule_.per_slot) line_.fail("\"+ next lab\" adds the next slot's lab value: the rule must be \"per slot\"");
      a.kind = RuleAction::Kind::AddNextLab;
    } else if (line_.accept(Token::Type::Word, "lab")) {
      if (line_.accept(Token::Type::Word, "of")) {
        a.kind = RuleAction::Kind::AddLabOf;
        a.code = code_text();
      } else if (line_.accept(Token::Type::Word, "at")) {
        a.kind = RuleAction::Kind::AddLabAt;
        a.code = text("a text");
      } else {
        if (!rule_.per_slot) line_.fail("\"+ lab\" adds the slot's lab value: the rule must be \"per slot\"");
        a.kind = RuleAction::Kind::AddSlotLab;
      }
    } else {
      line_.fail("an action is \"+ N\", \"+ lab\", \"+ lab of \"C\"\" or \"= 0\"");
    }
  }

  Line& line_;
  CountingRule& rule_;
  const RuleTable& table_;
  bool item_taken_ = false;  // "item" read, its type letter next
};

}  // namespace

RuleTableError::RuleTableError(std::string_view table, int line, const std::string& what)
    : std::runtime_error(fmt::format("{}:{}: {}", table, line, what)) {}

int RuleBand::band_of(int64_t age) const {
  for (size_t b = 0; b < ranges.size(); ++b)
    if (ranges[b].first <= age && age <= ranges[b].second) return static_cast<int>(b + 1);
  return 0;
}

RuleTable RuleTable::parse(std::string_view name, std::string_view text) { return parse(name, text, RuleTable{}); }

RuleTable RuleTable::parse(std::string_view name, std::string_view text, const RuleTable& shared) {
  RuleTable table;
  table.name = name;
  table.bands = shared.bands;
  table.lists = shared.lists;
  std::optional<size_t> stated, stated_targets;
  int stated_line = 0, targets_line = 0;
  size_t written = 0;  // rules as written, a band loop once
  int number = 0;
  std::string joined;  // a line that goes on in the next ones
  int joined_line = 0;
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
      if (content[i] == '"') quoted = !quoted;
      if (content[i] == '#' && !quoted) {
        content = content.substr(0, i);
        break;
      }
    }
    const size_t last = content.find_last_not_of(" \t");
    if (last != std::string_view::npos && content[last] == '\\') {
      if (joined.empty()) joined_line = number;
      joined.append(content.substr(0, last)).push_back(' ');
      if (start <= text.size()) continue;
      content = {};
    }
    int line_number = number;
    if (!joined.empty()) {
      joined.append(content);
      content = joined;
      line_number = joined_line;
    }
    const std::string whole_line(content);
    joined.clear();
    content = whole_line;
    if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
    Line line(name, line_number, content);
    if (line.accept(Token::Type::Symbol, "%")) {
      const std::string directive = line.expect(Token::Type::Word, "a directive").value;
      if (directive == "rules") {
        stated = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of rules")));
        stated_line = line_number;
      } else if (directive == "targets") {
        stated_targets = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of targets")));
        targets_line = line_number;
      } else if (directive == "lab") {
        line.expect_symbol("-");
        if (!line.accept(Token::Type::Word, "number")) line.fail("\"%lab-number whole\" or \"%lab-number decimal\"");
        const std::string reading = line.expect(Token::Type::Word, "whole or decimal").value;
        if (reading != "whole" && reading != "decimal") line.fail("lab values are read \"whole\" or \"decimal\"");
        table.decimal_labs = reading == "decimal";
      } else if (directive == "band") {
        const std::string band = line.expect(Token::Type::Word, "the band table's name").value;
        RuleBand& b = table.bands[band];
        if (!b.ranges.empty()) line.fail(fmt::format("the band table \"{}\" is defined twice", band));
        while (!line.at(Token::Type::End)) {
          int64_t from = 0, to = 0;
          parse_band(line, from, to);
          b.ranges.emplace_back(from, to);
        }
        if (b.ranges.empty()) line.fail("a band table takes its ranges");
      } else if (directive == "list") {
        const std::string list = line.expect(Token::Type::Word, "the list's name").value;
        const auto size = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of texts")));
        line.expect_symbol(":");
        if (table.lists.contains(list)) line.fail(fmt::format("the list \"{}\" is defined twice", list));
        std::vector<std::string>& texts = table.lists[list];
        while (line.at(Token::Type::Text)) texts.push_back(line.take().value);
        if (texts.size() != size)
          line.fail(fmt::format("the list \"{}\" says {} texts and holds {}", list, size, texts.size()));
      } else {
        line.fail(fmt::format("no directive \"%{}\"", directive));
      }
      if (!line.at(Token::Type::End)) line.fail("more after the directive");
      continue;
    }
    CountingRule rule;
    rule.line = line_number;
    for (CountingRule& r : RuleParser(line, rule, table).parse()) table.rules.push_back(std::move(r));
    ++written;
  }
  if (stated && *stated != written)
    throw RuleTableError(name, stated_line,
                         fmt::format("the table says {} rules and holds {}", *stated, written));
  if (stated_targets) {
    std::set<std::string> targets;
    for (const CountingRule& rule : table.rules) targets.insert(rule.targets.begin(), rule.targets.end());
    if (*stated_targets != targets.size())
      throw RuleTableError(name, targets_line,
                           fmt::format("the table says {} targets and names {}", *stated_targets, targets.size()));
  }
  return table;
}

}  // namespace vok::talvero
