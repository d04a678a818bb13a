/*
 * Holds the names that expressions may use and resolves them to value indexes. Both ways of adding
 * a name pass through check_new_name(), which uses find() over first and second names alike, so a
 * lookup has at most one match. Comparison folds ASCII letters only, whatever the locale.
 */
#include "platform/expr/schema.h"

#include <stdexcept>

namespace vok::expr {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_plain_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (const char c : s)
    if (!is_name_char(c)) return false;
  return true;
}

// A name, or an alias and a name joined by one ".".
bool is_name(std::string_view s) {
  // Splits at the first dot. In "a.b.c" the second part is "b.c", which is_plain_name() refuses
  // for its dot; "a." fails on the empty part.
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos) return is_plain_name(s);
  return is_plain_name(s.substr(0, dot)) && is_plain_name(s.substr(dot + 1));
}

}  // namespace

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

void Schema::check_new_name(const std::string& name) const {
  if (!is_name(name)) throw std::invalid_argument("expression variable '" + name + "' is no name");
  if (same_name(name, "NOT")) throw std::invalid_argument("expression variable can't be called NOT");
  if (find(name)) throw std::invalid_argument("expression variable '" + name + "' is defined twice");
}

size_t Schema::add(std::string name, Type type) {
  // Checked before the name is moved, so a refused name leaves the schema unchanged.
  check_new_name(name);
  variables_.push_back({std::move(name), type});
  return variables_.size() - 1;
}

void Schema::add_name(std::string name, size_t index) {
  check_new_name(name);
  second_names_.emplace_back(std::move(name), index);
}

std::optional<size_t> Schema::find(std::string_view name) const {
  for (size_t i = 0; i < variables_.size(); ++i)
    if (same_name(variables_[i].name, name)) return i;
  for (const auto& [second, index] : second_names_)
    if (same_name(second, name)) return index;
  return std::nullopt;
}

}  // namespace vok::expr
