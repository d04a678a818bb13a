/*
 * Puts the one-based position into the what() text, while position() keeps the zero-based one.
 */
#include "platform/expr/parse_error.h"

namespace vok::expr {

ParseError::ParseError(size_t position, const std::string& message)
    : std::runtime_error(message + " en el carácter " + std::to_string(position + 1)),
      position_(position),
      message_(message) {}

}  // namespace vok::expr
