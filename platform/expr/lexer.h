#pragma once
// The tokens of an expression, in the dBASE spellings. Internal to the parser.

#include <cstddef>
#include <string_view>
#include <vector>

namespace vok::expr::detail {

enum class TokenKind {
  End,
  Text,     // "...", '...' or [...]; begin/end hold the content without delimiters
  Number,   // 12, 1.5, .5, -3
  True,     // .T.
  False,    // .F.
  Name,
  And,      // .AND.
  Or,       // .OR.
  Not,      // .NOT., NOT, !
  Open,     // (
  Close,    // )
  Equal,    // = and ==
  NotEqual, // <>, # and !=
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Contains,  // $
  Comma,     // , between the arguments of a function
};

struct Token {
  TokenKind kind = TokenKind::End;
  size_t position = 0;  // first character of the token
  size_t begin = 0;     // Text and Name: the content's span in the expression text
  size_t end = 0;
  double number = 0;
};

// Splits `text` into tokens, the last one End. Letters of keywords may be of any case.
// Throws ParseError for an unterminated text, a malformed number or a character that
// starts no token.
std::vector<Token> tokenize(std::string_view text);

}  // namespace vok::expr::detail
