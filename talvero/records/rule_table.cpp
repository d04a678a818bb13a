#include "talvero/records/rule_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "register/comorbidity.h"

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
  // The line from the current token on.
  std::string_view rest() const { return text_.substr(token_at_); }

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
    token_at_ = at_;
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
    if (std::string_view("(),:=<>+-%*").find(c) == std::string_view::npos) fail(fmt::format("\"{}\" is not understood", c));
    current_ = {Token::Type::Symbol, std::string(1, c)};
    ++at_;
  }

  std::string_view table_;
  int number_;
  std::string_view text_;
  size_t at_ = 0;
  size_t token_at_ = 0;
  Token current_;
};

// The lists and named conditions of a table, for the rules below them.
struct Definitions {
  struct Named {
    int line;
    std::string text;
  };
  std::map<std::string, std::vector<std::string>, std::less<>> lists;
  std::map<std::string, Named, std::less<>> predicates;
  std::string_view table;  // for messages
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

// A cell's row or column as written: a * (the class's value) + b.
struct Linear {
  int64_t a = 0, b = 0;
};

// A target as written: a name, or a cell NAME(ROW, COL).
struct WrittenTarget {
  std::string name;
  bool cell = false;
  Linear row, col;
};

class RuleParser {
 public:
  RuleParser(Line& line, CountingRule& rule, const Definitions& definitions,
             const std::vector<AgeClassDefinition>& classes)
      : line_(&line), rule_(rule), definitions_(definitions), classes_(classes) {}

  // The columns named after "by"; empty when none.
  const std::string& scheme() const { return scheme_; }

  // A condition alone, the whole line.
  void parse_condition() {
    rule_.per_slot = true;  // a named condition may speak of the slot tested
    condition();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the condition", line_->peek().value));
  }

  // The rules of the line: one, or one per value of its "for" class.
  // A class's band: as band(), or a single number.
  void band_of(RulePredicate& p) {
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

  std::vector<CountingRule> parse() {
    std::vector<WrittenTarget> written;
    do {
      WrittenTarget t{line_->expect(Token::Type::Word, "a counter or cell name").value};
      if (line_->accept(Token::Type::Symbol, "(")) {
        t.cell = true;
        t.row = linear();
        line_->expect_symbol(",");
        t.col = linear();
        line_->expect_symbol(")");
      }
      written.push_back(std::move(t));
    } while (line_->accept(Token::Type::Symbol, ","));
    const AgeClassDefinition* for_class = nullptr;
    RulePredicate for_band;
    if (line_->accept(Token::Type::Word, "for")) {
      const Token name = line_->expect(Token::Type::Word, "an age class");
      for_class = class_named(name.value);
      if (for_class == nullptr) line_->fail(fmt::format("no age class \"{}\"", name.value));
      for_band = class_predicate(*for_class);
    }
    for (const std::string& name : class_in_cells_)
      if (for_class == nullptr || name != for_class->name)
        line_->fail(fmt::format("a cell speaks of \"{}\": the rule needs \"for {}\" and a band", name, name));
    parse_rest();
    std::vector<CountingRule> rules;
    const int64_t first = for_class ? for_band.from : 0, last = for_class ? for_band.to : 0;
    if (for_class && last - first > 1000) line_->fail("the class's band is too wide");
    for (int64_t v = first; v <= last; ++v) {
      CountingRule rule = rule_;
      for (const WrittenTarget& t : written)
        rule.targets.push_back(t.cell ? fmt::format("{}({},{})", t.name, t.row.a * v + t.row.b, t.col.a * v + t.col.b)
                                      : t.name);
      if (for_class) {
        RulePredicate p = for_band;
        p.from = p.to = v;
        rule.predicates.push_back(std::move(p));
        rule.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(rule.predicates.size() - 1)});
        rule.condition.push_back({RuleStep::Op::And});
      }
      rules.push_back(std::move(rule));
    }
    return rules;
  }

 private:
  const AgeClassDefinition* class_named(std::string_view name) const {
    for (const AgeClassDefinition& c : classes_)
      if (c.name == name) return &c;
    return nullptr;
  }
  RulePredicate class_predicate(const AgeClassDefinition& c) {
    RulePredicate p;
    p.kind = Kind::AgeClass;
    p.text = c.name;
    p.class_bands = c.bands;
    band(p);
    return p;
  }

  // ROW or COL: sums and differences of products of numbers and the "for" class.
  Linear linear() {
    Linear sum = product();
    for (;;) {
      if (line_->accept(Token::Type::Symbol, "+")) {
        const Linear t = product();
        sum = {sum.a + t.a, sum.b + t.b};
      } else if (line_->accept(Token::Type::Symbol, "-")) {
        const Linear t = product();
        sum = {sum.a - t.a, sum.b - t.b};
      } else {
        return sum;
      }
    }
  }
  Linear product() {
    Linear p = factor();
    while (line_->accept(Token::Type::Symbol, "*")) {
      const Linear f = factor();
      if (p.a != 0 && f.a != 0) line_->fail("a cell's row or column is a class times a number at most");
      p = {p.a * f.b + f.a * p.b, p.b * f.b};
    }
    return p;
  }
  Linear factor() {
    if (line_->accept(Token::Type::Symbol, "(")) {
      const Linear inner = linear();
      line_->expect_symbol(")");
      return inner;
    }
    if (line_->at(Token::Type::Number)) return {0, whole(*line_, line_->take())};
    const Token name = line_->expect(Token::Type::Word, "a number or the rule's class");
    if (class_named(name.value) == nullptr) line_->fail(fmt::format("no age class \"{}\"", name.value));
    class_in_cells_.push_back(name.value);
    return {1, 0};
  }

  void parse_rest() {
    if (line_->accept(Token::Type::Word, "by")) {
      while (line_->at(Token::Type::Word)) scheme_ += (scheme_.empty() ? "" : " ") + line_->take().value;
      if (scheme_.empty()) line_->fail("\"by\" takes the name of the columns");
    } else if (line_->accept(Token::Type::Word, "per")) {
      if (!line_->accept(Token::Type::Word, "slot")) line_->fail("\"per\" goes with \"slot\"");
      rule_.per_slot = true;
    } else if (line_->accept(Token::Type::Word, "first")) {
      if (!line_->accept(Token::Type::Word, "slot")) line_->fail("\"first\" goes with \"slot\"");
      rule_.per_slot = true;
      rule_.first_slot_only = true;
    }
    line_->expect_symbol(":");
    condition();
    if (line_->accept(Token::Type::Symbol, "=>")) action();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the rule", line_->peek().value));
  }

  void condition() {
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
      unary();
      rule_.condition.push_back({RuleStep::Op::Not});
    } else if (line_->accept(Token::Type::Symbol, "(")) {
      condition();
      line_->expect_symbol(")");
    } else if (line_->at(Token::Type::Word)) {
      const auto named = definitions_.predicates.find(line_->peek().value);
      if (named != definitions_.predicates.end()) {
        line_->take();
        named_condition(named->second);
      } else if (line_->accept(Token::Type::Word, "prefix")) {
        prefixes();
      } else {
        add_predicate(predicate());
      }
    } else {
      add_predicate(predicate());
    }
  }

  void add_predicate(RulePredicate p) {
    rule_.predicates.push_back(std::move(p));
    rule_.condition.push_back({RuleStep::Op::Predicate, static_cast<uint32_t>(rule_.predicates.size() - 1)});
  }

  // A condition named by "%predicate", read from its own line as if it stood in parentheses.
  void named_condition(const Definitions::Named& named) {
    Line own(definitions_.table, named.line, named.text);
    Line* const outer = line_;
    line_ = &own;
    condition();
    if (!line_->at(Token::Type::End)) line_->fail(fmt::format("\"{}\" after the end of the condition", line_->peek().value));
    line_ = outer;
  }

  // "prefix [D] "TEXT"", or "prefix [D] in (...)": a slot's code begins with one of the texts.
  void prefixes() {
    const char type = type_letter();
    std::vector<std::string> texts;
    if (line_->at(Token::Type::Word, "in")) {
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
    std::string code = text("a code in quotes");
    if (code.empty() || code.size() > 6) line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
    return code;
  }

  char type_letter() {
    if (!is_type_letter(line_->peek())) return ' ';
    return line_->take().value[0];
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
      {"batch", Kind::Batch, Operand::Texts},
  };

  RulePredicate predicate() {
    RulePredicate p;
    for (const SimplePredicate& simple : kSimple) {
      if (!line_->accept(Token::Type::Word, simple.word)) continue;
      p.kind = simple.kind;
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
      } else {
        if (!line_->accept(Token::Type::Word, "code")) line_->fail("\"slot K\" goes with \"code\" or a text");
        codes(p);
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
      } else if (line_->accept(Token::Type::Word, "in")) {
        p.kind = Kind::LabIn;
        line_->expect_symbol("(");
        do {
          line_->accept(Token::Type::Symbol, ",");
          p.codes.push_back(lab_text());
        } while (!line_->accept(Token::Type::Symbol, ")"));
        return p;
      } else if (line_->at(Token::Type::Symbol) && rule_.per_slot) {
        p.kind = Kind::SlotLab;
      } else {
        line_->fail("\"lab\" goes with \"of\", \"at\", \"after\" or \"in\", or, in a \"per slot\" rule, with a comparison");
      }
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
        if (p.compare != Compare::Equal && p.compare != Compare::NotEqual) line_->fail("a lab value is compared with = or <>");
        p.codes.push_back(lab_text());
      } else {
        p.number = line_->expect(Token::Type::Number, "a number").number;
      }
    } else if (line_->accept(Token::Type::Word, "ethnicity")) {
      p.kind = Kind::Ethnicity;
      if (line_->at(Token::Type::Number)) {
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
    } else if (line_->accept(Token::Type::Word, "estab")) {
      if (!line_->accept(Token::Type::Word, "type")) line_->fail("\"estab\" goes with \"type\"");
      p.kind = Kind::EstabType;
      texts(p);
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
    if (std::find(among.codes.begin(), among.codes.end(), sought) == among.codes.end())
      line_->fail(fmt::format("\"{}\" is not among the values in parentheses", sought));
    p.codes.push_back(sought);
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
    const std::string name = line_->take().value;
    const auto it = definitions_.lists.find(name);
    if (it == definitions_.lists.end()) line_->fail(fmt::format("no list \"{}\" above this line", name));
    return it->second;
  }

  // One code in quotes, or "in" and codes in parentheses or the name of a list of them.
  void codes(RulePredicate& p) {
    if (!line_->accept(Token::Type::Word, "in")) {
      p.codes.push_back(code_text());
      return;
    }
    if (line_->at(Token::Type::Word)) {
      for (const std::string& code : list()) {
        if (code.empty() || code.size() > 6) line_->fail(fmt::format("\"{}\" is no code of 1 to 6 characters", code));
        p.codes.push_back(code);
      }
      return;
    }
    line_->expect_symbol("(");
    do {
      line_->accept(Token::Type::Symbol, ",");
      p.codes.push_back(code_text());
    } while (!line_->accept(Token::Type::Symbol, ")"));
  }

  void texts(RulePredicate& p) {
    if (!line_->at(Token::Type::Text)) line_->fail("texts in quotes expected");
    while (line_->at(Token::Type::Text)) p.codes.push_back(line_->take().value);
  }

  // "OP N" or "A-B", into p.from and p.to.
  void band(RulePredicate& p) {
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
      case Compare::NotEqual: line_->fail("a band is compared with =, <, <=, > or >=, or given as A-B");
    }
  }

  void action() {
    RuleAction& a = rule_.action;
    if (line_->accept(Token::Type::Symbol, "=")) {
      const Token zero = line_->expect(Token::Type::Number, "0");
      if (zero.number != 0) line_->fail("a counter can only be set to 0");
      a.kind = RuleAction::Kind::SetZero;
      return;
    }
    line_->expect_symbol("+");
    if (line_->at(Token::Type::Number)) {
      a.kind = RuleAction::Kind::Add;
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
        a.kind = RuleAction::Kind::AddLabAfter;
        a.type = type_letter();
        a.code = code_text();
      } else {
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
  std::vector<std::string> class_in_cells_;  // the classes the cells are written with
  std::string scheme_;
};

// The cells of a rule "by COLUMNS": each the rule with the cell's own terms joined by "and".
class ColumnScheme {
 public:
  ColumnScheme(const CountingRule& base, Line& line) : base_(base), line_(line) {}

  std::vector<CountingRule> expand(const std::string& scheme) {
    constexpr int64_t kLow = std::numeric_limits<int64_t>::min(), kHigh = std::numeric_limits<int64_t>::max();
    static constexpr std::pair<int64_t, int64_t> kBrackets[] = {{kLow, 111}, {112, 117}, {118, 129}, {130, 159}, {160, kHigh}};
    static constexpr std::pair<int64_t, int64_t> kStandard[] = {{1, 111}, {112, 117}, {118, 129}, {130, 159}, {160, kHigh}};
    static constexpr std::pair<int64_t, int64_t> kBands[] = {{kLow, 104}, {105, 114}, {115, 124}, {125, 134},
                                                             {135, 144}, {145, 154}, {155, 164}, {165, kHigh}};
    const Term pregnant = labs("G  "), of_age_to_bear = age(112, 159);
    if (scheme == "brackets") {
      rows(1, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {age(kBrackets[i])});
    } else if (scheme == "bands") {
      rows(1, scheme);
      for (int b = 0; b < 8; ++b) {
        add(0, 2 * b + 1, {age(kBands[b]), sex('F')});
        add(0, 2 * b + 2, {age(kBands[b]), sex('M')});
      }
    } else if (scheme == "standard") {
      rows(2, scheme);
      for (size_t row = 0; row < 2; ++row) {
        const Term of_sex = sex(row == 0 ? 'M' : 'F');
        for (int i = 0; i < 5; ++i) add(row, i + 1, {of_sex, age(kStandard[i])});
        add(row, 6, {of_sex, of_age_to_bear, pregnant});
      }
    } else if (scheme == "rabies pair") {
      rows(2, scheme);
      for (int i = 0; i < 5; ++i) add(0, i + 1, {sex('M'), age(kBrackets[i])});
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
    } else {
      line_.fail(fmt::format("no columns \"{}\"", scheme));
    }
    return std::move(cells_);
  }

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
  static Term not_sex(char letter) { return {sex(letter).predicate, true}; }
  static Term labs(std::string text) {
    RulePredicate p;
    p.kind = Kind::Labs;
    p.text = std::move(text);
    return {p};
  }

  void rows(size_t count, const std::string& scheme) {
    if (base_.per_slot) line_.fail(fmt::format("a rule by {} is not counted per slot", scheme));
    if (base_.targets.size() != count)
      line_.fail(fmt::format("a rule by {} names {} row{}", scheme, count, count == 1 ? "" : "s"));
  }

  void add(size_t row, int column, const std::vector<Term>& terms) {
    CountingRule cell = base_;
    cell.targets = {fmt::format("{}_{}", base_.targets[row], column)};
    for (const Term& t : terms) {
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
};

// "%class NAME V: BAND[, BAND ...] V: ...", after the word "class".
AgeClassDefinition age_class(Line& line, const std::vector<AgeClassDefinition>& known) {
  AgeClassDefinition c{line.expect(Token::Type::Word, "the class's name").value, {}};
  for (const AgeClassDefinition& k : known)
    if (k.name == c.name) line.fail(fmt::format("the class \"{}\" is defined twice", c.name));
  while (!line.at(Token::Type::End)) {
    const int64_t value = whole(line, line.expect(Token::Type::Number, "a class value"));
    line.expect_symbol(":");
    do {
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
  static const std::set<std::string, std::less<>> kWords = {
      "and", "or", "not", "in", "is", "per", "first", "slot", "code", "next", "last", "prefix", "item", "lab",
      "labs", "untyped", "age", "month", "ethnicity", "financer", "unit", "sheet", "period", "sex", "establec",
      "servicio", "true", "contains", "of", "at", "comorb", "et", "start", "for", "by", "batch", "trimmed", "after", "capital"};
  const std::string name = line.expect(Token::Type::Word, "a name").value;
  if (kWords.count(name) != 0) line.fail(fmt::format("\"{}\" is a word of the rules, not a name", name));
  if (definitions.lists.count(name) != 0 || definitions.predicates.count(name) != 0)
    line.fail(fmt::format("\"{}\" is named twice", name));
  return name;
}

}  // namespace

RuleTableError::RuleTableError(std::string_view table, int line, const std::string& what)
    : std::runtime_error(fmt::format("{}:{}: {}", table, line, what)) {}

RuleTable RuleTable::parse(std::string_view name, std::string_view text) {
  RuleTable table;
  table.name = name;
  std::optional<size_t> stated, stated_targets;
  int stated_line = 0, targets_line = 0;
  int number = 0;
  Definitions definitions;
  definitions.table = name;
  uint32_t open_case = 0;  // the case list being read
  int case_line = 0;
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
    if (content.find_first_not_of(" \t") == std::string_view::npos) continue;
    Line line(name, number, content);
    if (line.accept(Token::Type::Symbol, "%")) {
      const std::string directive = line.expect(Token::Type::Word, "a directive").value;
      if (directive == "rules") {
        stated = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of rules")));
        stated_line = number;
      } else if (directive == "targets") {
        stated_targets = static_cast<size_t>(whole(line, line.expect(Token::Type::Number, "the number of targets")));
        targets_line = number;
      } else if (directive == "lab") {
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
        if (texts.size() != size)
          line.fail(fmt::format("the list \"{}\" says {} texts and holds {}", list, size, texts.size()));
        definitions.lists.emplace(list, std::move(texts));
      } else if (directive == "predicate") {
        const std::string predicate = defined_name(line, definitions);
        line.expect_symbol(":");
        Definitions::Named named{number, std::string(line.rest())};
        // Read once here, so that a mistake is found at its own line.
        CountingRule trial;
        Line own(name, number, named.text);
        RuleParser(own, trial, definitions, table.classes).parse_condition();
        definitions.predicates.emplace(predicate, std::move(named));
        continue;
      } else if (directive == "class") {
        table.classes.push_back(age_class(line, table.classes));
      } else if (directive == "case") {
        if (open_case != 0) line.fail("a case list inside a case list");
        open_case = ++table.case_lists;
        case_line = number;
      } else if (directive == "end") {
        if (open_case == 0) line.fail("\"%end\" without \"%case\"");
        open_case = 0;
      } else {
        line.fail(fmt::format("no directive \"%{}\"", directive));
      }
      if (!line.at(Token::Type::End)) line.fail("more after the directive");
      continue;
    }
    CountingRule rule;
    rule.line = number;
    rule.case_list = open_case;
    RuleParser parser(line, rule, definitions, table.classes);
    for (CountingRule& r : parser.parse()) {
      if (r.case_list != 0 && r.per_slot) line.fail("a rule of a case list is not counted per slot");
      if (parser.scheme().empty()) {
        table.rules.push_back(std::move(r));
        continue;
      }
      for (CountingRule& cell : ColumnScheme(r, line).expand(parser.scheme())) table.rules.push_back(std::move(cell));
    }
  }
  if (open_case != 0) throw RuleTableError(name, case_line, "the case list is not closed with \"%end\"");
  if (stated && *stated != table.rules.size())
    throw RuleTableError(name, stated_line,
                         fmt::format("the table says {} rules and holds {}", *stated, table.rules.size()));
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
