#pragma once
// The values an expression reads from its variables and yields.

#include <cstdint>
#include <string_view>

namespace vok::expr {

enum class Type : uint8_t { Text, Number, Logical };

// "un texto", "un número" or "un valor lógico", for messages.
std::string_view type_name(Type type);

// One value. Only the member of the value's type means anything. A text is a view: the
// caller keeps the bytes alive while an evaluation reads them.
struct Value {
  std::string_view text;
  double number = 0;
  bool logical = false;

  static Value of_text(std::string_view t) { return {t, 0, false}; }
  static Value of_number(double n) { return {{}, n, false}; }
  static Value of_logical(bool b) { return {{}, 0, b}; }
};

}  // namespace vok::expr
