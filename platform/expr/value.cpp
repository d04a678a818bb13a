/*
 * Gives each type a Spanish phrase with its article, ready for use inside messages.
 */
#include "platform/expr/value.h"

namespace vok::expr {

std::string_view type_name(Type type) {
  switch (type) {
    case Type::Text: return "un texto";
    case Type::Number: return "un número";
    case Type::Logical: return "un valor lógico";
  }
  return "?";
}

}  // namespace vok::expr
