#include "platform/expr/value.h"

namespace vok::expr {

std::string_view type_name(Type type) {
  switch (type) {
    case Type::Text: return "text";
    case Type::Number: return "number";
    case Type::Logical: return "logical";
  }
  return "?";
}

}  // namespace vok::expr
