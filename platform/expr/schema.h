#pragma once
// The named variables an expression may read. Names are resolved against the schema when
// an expression is parsed; at evaluation each variable is read by its index from an array
// of values laid out in the schema's order.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // starting with a digit; or two such names joined by ".", a field under its table's
  // alias: "vok1.plaza"), is the keyword NOT, or is taken already in any case.
  size_t add(std::string name, Type type);
  // Gives the variable `index` a second name, under the same rules ("voka.sexo" beside
  // "sexo"). REQUIRES: index < size().
  void add_name(std::string name, size_t index);

  // The index of the variable called `name` (or a second name of it) in any case, if any.
  std::optional<size_t> find(std::string_view name) const;

  // Lets expressions over this schema call the pure text functions (expression.h). A
  // schema offers none unless told: the functions are for rules that need them.
  void offer_text_functions() { text_functions_ = true; }
  bool offers_text_functions() const { return text_functions_; }

  // REQUIRES: index < size().
  const Variable& operator[](size_t index) const { return variables_[index]; }
  size_t size() const { return variables_.size(); }

 private:
  void check_new_name(const std::string& name) const;

  std::vector<Variable> variables_;
  std::vector<std::pair<std::string, size_t>> second_names_;
  bool text_functions_ = false;
};

// True for letters and "_" (first character) and also digits (later characters).
bool is_name_start(char c);
bool is_name_char(char c);

// Equal without regard to the case of ASCII letters.
bool same_name(std::string_view a, std::string_view b);

}  // namespace vok::expr
