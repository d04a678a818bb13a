#pragma once
// The named variables an expression may read. Names are resolved against the schema when
// an expression is parsed; at evaluation each variable is read by its index from an array
// of values laid out in the schema's order.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/value.h"

namespace vok::expr {

struct Variable {
  std::string name;  // as added; looked up without regard to case
  Type type;
};

class Schema {
 public:
  // Adds a variable and returns its index in the values array (0, 1, ... in order).
  // Throws std::invalid_argument when `name` is no name (letters, digits and "_", not
  // starting with a digit), is the keyword NOT, or is taken already in any case.
  size_t add(std::string name, Type type);

  // The index of the variable called `name` in any case, if there is one.
  std::optional<size_t> find(std::string_view name) const;

  // REQUIRES: index < size().
  const Variable& operator[](size_t index) const { return variables_[index]; }
  size_t size() const { return variables_.size(); }

 private:
  std::vector<Variable> variables_;
};

// True for letters and "_" (first character) and also digits (later characters).
bool is_name_start(char c);
bool is_name_char(char c);

// Equal without regard to the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);

}  // namespace vok::expr
