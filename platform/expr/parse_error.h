#pragma once
// A text that is no well-formed expression over its schema.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vok::expr {

class ParseError : public std::runtime_error {
 public:
  // `position` counts characters of the expression text from 0. what() reads
  // "<message> en el carácter <position + 1>".
  ParseError(size_t position, const std::string& message);

  size_t position() const { return position_; }
  const std::string& message() const { return message_; }

 private:
  size_t position_;
  std::string message_;
};

}  // namespace vok::expr
