#include "platform/expr/schema.h"

#include <stdexcept>

namespace vok::expr {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_name(std::string_view s) {
  if (s.empty() || !is_name_start(s[0])) return false;
  for (const char c : s)
    if (!is_name_char(c)) return false;
  return true;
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

size_t Schema::add(std::string name, Type type) {
  if (!is_name(name)) throw std::invalid_argument("expression variable '" + name + "' is no name");
  if (same_name(name, "NOT")) throw std::invalid_argument("expression variable can't be called NOT");
  if (find(name)) throw std::invalid_argument("expression variable '" + name + "' is defined twice");
  variables_.push_back({std::move(name), type});
  return variables_.size() - 1;
}

std::optional<size_t> Schema::find(std::string_view name) const {
  for (size_t i = 0; i < variables_.size(); ++i)
    if (same_name(variables_[i].name, name)) return i;
  return std::nullopt;
}

}  // namespace vok::expr
