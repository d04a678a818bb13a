/*
 * Splits the text of an expression into tokens in one pass from left to right. run() skips blanks
 * and calls next(), which picks a reader by the first character and at most two more; that reader
 * moves `pos_` past what it took, so the next round starts right behind it. Tokens carry offsets
 * into the text instead of characters. The dot needs the most care, since it can open a number,
 * delimit a keyword or join an alias to a name.
 */
#include "platform/expr/lexer.h"

#include <charconv>

#include "platform/expr/parse_error.h"
#include "platform/expr/schema.h"

namespace vok::expr::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    for (;;) {
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
      if (pos_ == text_.size()) break;
      tokens.push_back(next());
    }
    // The End token stands one past the last character; an empty or blank text gives this token
    // alone.
    tokens.push_back({TokenKind::End, text_.size(), text_.size(), text_.size(), 0});
    return tokens;
  }

 private:
  // Reading past the end gives NUL, so lookahead needs no bounds checks. The scanning loops stop
  // at the end only because NUL is neither a digit nor a name character.
  char at(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  Token simple(TokenKind kind, size_t length) {
    Token t{kind, pos_, pos_, pos_ + length, 0};
    pos_ += length;
    return t;
  }

  Token next() {
    const char c = text_[pos_];
    switch (c) {
      case '"': return text_literal('"');
      case '\'': return text_literal('\'');
      case '[': return text_literal(']');
      case '(': return simple(TokenKind::Open, 1);
      case ')': return simple(TokenKind::Close, 1);
      case '$': return simple(TokenKind::Contains, 1);
      case ',': return simple(TokenKind::Comma, 1);
      case '#': return simple(TokenKind::NotEqual, 1);
      // Two-character operators are tried before their one-character beginnings; otherwise "=="
      // would come out as two Equal tokens.
      case '=': return simple(TokenKind::Equal, at(pos_ + 1) == '=' ? 2 : 1);
      case '!': return at(pos_ + 1) == '=' ? simple(TokenKind::NotEqual, 2) : simple(TokenKind::Not, 1);
      case '<':
        if (at(pos_ + 1) == '>') return simple(TokenKind::NotEqual, 2);
        if (at(pos_ + 1) == '=') return simple(TokenKind::LessEqual, 2);
        return simple(TokenKind::Less, 1);
      case '>': return at(pos_ + 1) == '=' ? simple(TokenKind::GreaterEqual, 2) : simple(TokenKind::Greater, 1);
      default: break;
    }
    // Must come before the number test, which takes any remaining dot as the start of a number:
    // ".5" goes there, ".T." stays here.
    if (c == '.' && !is_digit(at(pos_ + 1))) return dotted();
    // A minus is accepted only as the sign of a number, directly before its digits or before a dot
    // and a digit; there is no token for subtraction.
    if (is_digit(c) || c == '.' || (c == '-' && (is_digit(at(pos_ + 1)) || (at(pos_ + 1) == '.' && is_digit(at(pos_ + 2))))))
      return number();
    if (is_name_start(c)) return name();
    throw ParseError(pos_, std::string("carácter inesperado '") + c + "'");
  }

  Token text_literal(char closing) {
    const size_t start = pos_;
    // The first closing delimiter ends the text, as there is no escape. A text holding one kind of
    // quote must be written with another delimiter: "it's".
    const size_t close = text_.find(closing, start + 1);
    if (close == std::string_view::npos) throw ParseError(start, "texto sin su cierre " + std::string(1, closing));
    pos_ = close + 1;
    return {TokenKind::Text, start, start + 1, close, 0};
  }

  // .T., .F., .AND., .OR., .NOT.
  Token dotted() {
    const size_t start = pos_;
    const size_t close = text_.find('.', start + 1);
    const std::string_view word = close == std::string_view::npos ? std::string_view() : text_.substr(start + 1, close - start - 1);
    struct Word { std::string_view text; TokenKind kind; };
    static constexpr Word kWords[] = {{"T", TokenKind::True},  {"F", TokenKind::False}, {"AND", TokenKind::And},
                                      {"OR", TokenKind::Or},   {"NOT", TokenKind::Not}};
    for (const Word& w : kWords) {
      if (same_name(word, w.text)) {
        pos_ = close + 1;
        return {w.kind, start, start, pos_, 0};
      }
    }
    throw ParseError(start, "palabra desconocida después de '.' (se esperaba .T., .F., .AND., .OR. o .NOT.)");
  }

  Token number() {
    const size_t start = pos_;
    size_t p = start;
    if (text_[p] == '-') ++p;
    while (is_digit(at(p))) ++p;
    // A dot belongs to the number only when a digit follows, so "5.AND." gives the number 5 and
    // leaves ".AND." whole.
    if (at(p) == '.' && is_digit(at(p + 1))) {
      ++p;
      while (is_digit(at(p))) ++p;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text_.data() + start, text_.data() + p, value);
    // Besides a malformed number this catches one too large for a double, which from_chars reports
    // as an error.
    if (ec != std::errc() || ptr != text_.data() + p) throw ParseError(start, "número mal escrito");
    pos_ = p;
    return {TokenKind::Number, start, start, p, value};
  }

  // A name, or an alias and a name joined by "." ("vok1.plaza"); a "." that opens a
  // keyword (".AND.") ends the name instead.
  Token name() {
    const size_t start = pos_;
    while (is_name_char(at(pos_))) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    // Tested before the dot is looked at, so "NOT.T." gives Not and then True. AND and OR without
    // their dots come out as plain names.
    if (same_name(word, "NOT")) return {TokenKind::Not, start, start, pos_, 0};
    // At most one dot is joined: "vok1.plaza" is one Name token, while in "a.AND.b" the name ends
    // after "a".
    if (at(pos_) == '.' && is_name_start(at(pos_ + 1)) && !opens_keyword(pos_)) {
      ++pos_;
      while (is_name_char(at(pos_))) ++pos_;
    }
    return {TokenKind::Name, start, start, pos_, 0};
  }

  bool opens_keyword(size_t dot) const {
    size_t end = dot + 1;
    while (is_name_char(at(end))) ++end;
    // A keyword needs its closing dot as well; without it the word is the second part of a name.
    if (at(end) != '.') return false;
    const std::string_view word = text_.substr(dot + 1, end - dot - 1);
    for (const std::string_view k : {"T", "F", "AND", "OR", "NOT"})
      if (same_name(word, k)) return true;
    return false;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<Token> tokenize(std::string_view text) { return Lexer(text).run(); }

}  // namespace vok::expr::detail
