/*
 * Computes the value of a parsed expression by walking its nodes recursively, from the root or
 * from the body of one group. The public methods build a short-lived Evaluator over the node
 * array, the expression text and the caller's values; logical(), text() and number() then call one
 * another down to literals and variables. The template parameter decides how a parenthesised group
 * is read: evaluated in place, or taken from an array that the caller filled beforehand, inner
 * groups first. Texts travel as views and the walk changes no member, so it leaves no state
 * behind.
 */
#include "platform/expr/expression.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace vok::expr {
namespace {

// The size of `s` without its trailing blanks, counted as dbf::trim_right counts them
// (spaces and NULs); here inline, since every text comparison goes through it.
inline size_t trimmed_size(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return n;
}

// Byte equality of the short texts of a comparison, without a library call.
inline bool same_bytes(std::string_view a, std::string_view b) {
  // The sizes must match before the loop, which indexes `b` by the length of `a`.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Values of the groups as evaluate_group() takes them; with none, a group is evaluated
// where it stands.
struct Expression::GroupValues {
  std::span<const Value> values;
};

// Values of groups that are all logical, as evaluate_logical_group() takes them.
struct Expression::LogicalGroupValues {
  std::span<const uint8_t> values;
};

// Walks the tree over one values array, reading the values of inner groups from `Groups`.
template <class Groups>
class Expression::Evaluator {
 public:
  // Keeps raw pointers into the expression and spans over the caller's arrays, so an Evaluator
  // must not outlive either.
  Evaluator(const Expression& e, std::span<const Value> values, Groups groups)
      : nodes_(e.nodes_.data()), text_(e.text_.data()), values_(values), groups_(groups) {}

  Value value(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.type) {
      case Type::Text: return Value::of_text(text(i));
      case Type::Number: return Value::of_number(number(i));
      case Type::Logical: break;
    }
    return Value::of_logical(logical(i));
  }

  bool logical(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Logical: return n.logical;
      case Kind::Variable: return values_[n.index].logical;
      case Kind::Group: return group_logical(n);
      case Kind::Not: return !logical(n.a);
      case Kind::And: return logical(n.a) && logical(n.b);
      case Kind::Or: return logical(n.a) || logical(n.b);
      case Kind::Contains: {
        const std::string_view needle = text(n.a);
        // An empty needle is refused first, since find() would report it at position 0. Blanks
        // count here, unlike in comparisons: "AB " does not occur in "xAB".
        return !needle.empty() && text(n.b).find(needle) != std::string_view::npos;
      }
      case Kind::Compare: return compare(n);
      // EMPTY is the one function with a logical value, so `function` is not consulted here; the
      // others give texts and go through call_text().
      case Kind::Call: return empty(n.a);
      case Kind::CompareVariableNumber: return compare_numbers(n.compare, values_[nodes_[n.a].index].number, nodes_[n.b].number);
      case Kind::CompareVariableText: {
        const std::string_view a = values_[nodes_[n.a].index].text;
        const Node& b = nodes_[n.b];
        // Only the variable is trimmed during the walk; the literal's trimmed size already stands
        // in its node.
        return compare_texts(n.compare, a.substr(0, trimmed_size(a)), {text_ + b.index, b.trimmed});
      }
      default: return false;
    }
  }

 private:
  std::string_view text(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Text: return {text_ + n.index, n.length};
      case Kind::Variable: return values_[n.index].text;
      case Kind::Call: return call_text(n);
      case Kind::Group:
        // The test must be resolved at compile time: the elements of LogicalGroupValues are plain
        // bytes without a `text` member.
        if constexpr (std::is_same_v<Groups, GroupValues>)
          if (!groups_.values.empty()) return groups_.values[n.index].text;
        return text(n.a);  // never reached for logical groups
      default: return {};
    }
  }

  // A count of characters from a number argument: whole, and within 0 and `most`.
  size_t count(uint32_t i, size_t most) const {
    const double v = std::floor(number(i));
    // Both ends are clamped before the cast, so a huge number is not converted out of range. With
    // `most` 5, 2.7 gives 2, -1 gives 0 and 9 gives 5.
    return v <= 0 ? 0 : (v >= static_cast<double>(most) ? most : static_cast<size_t>(v));
  }

  std::string_view call_text(const Node& n) const {
    const std::string_view t = text(n.a);
    switch (n.function) {
      case Function::Left: return t.substr(0, count(n.b, t.size()));
      case Function::Substr: {
        // Characters count from 1, and a start below 1 is taken as 1. The cap is one past the
        // length so that a start beyond the text selects nothing: over "ABCDE", 3 gives offset 2
        // and "CDE", while 9 is capped to 6 and gives offset 5, an empty rest. A cap of 5 would
        // return "E" instead.
        const size_t start = std::max<size_t>(count(n.b, t.size() + 1), 1) - 1;
        const std::string_view rest = t.substr(std::min(start, t.size()));
        // `length` is the number of arguments here and `index` the node of the third:
        // SUBSTR("ABCDE", 3, 2) cuts "CDE" to "CD".
        return n.length > 2 ? rest.substr(0, count(n.index, rest.size())) : rest;
      }
      case Function::Alltrim: {
        // With the right end cut first, a text of blanks only is already empty and the scan from
        // the left stops at once.
        const std::string_view right = t.substr(0, trimmed_size(t));
        size_t first = 0;
        while (first < right.size() && (right[first] == ' ' || right[first] == '\0')) ++first;
        return right.substr(first);
      }
      case Function::Empty: break;
    }
    return {};
  }

  bool empty(uint32_t i) const {
    switch (nodes_[i].type) {
      case Type::Text: return trimmed_size(text(i)) == 0;
      case Type::Number: return number(i) == 0;
      case Type::Logical: break;
    }
    return !logical(i);
  }

  // The text of an operand of a comparison, without its trailing blanks.
  std::string_view compared_text(uint32_t i) const {
    const Node& n = nodes_[i];
    if (n.kind == Kind::Text) return {text_ + n.index, n.trimmed};
    const std::string_view t = text(i);
    return t.substr(0, trimmed_size(t));
  }

  double number(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Number: return n.number;
      case Kind::Variable: return values_[n.index].number;
      case Kind::Group:
        if constexpr (std::is_same_v<Groups, GroupValues>)
          if (!groups_.values.empty()) return groups_.values[n.index].number;
        return number(n.a);  // never reached for logical groups
      default: return 0;
    }
  }

  bool group_logical(const Node& n) const {
    if constexpr (std::is_same_v<Groups, LogicalGroupValues>) {
      // There is no fallback to evaluating in place here, so the array must cover the index of
      // each inner group that is reached.
      return groups_.values[n.index] != 0;
    } else {
      return groups_.values.empty() ? logical(n.a) : groups_.values[n.index].logical;
    }
  }

  static bool ordered(Compare compare, int order) {
    switch (compare) {
      case Compare::Equal: return order == 0;
      case Compare::NotEqual: return order != 0;
      case Compare::Less: return order < 0;
      case Compare::LessEqual: return order <= 0;
      case Compare::Greater: return order > 0;
      case Compare::GreaterEqual: return order >= 0;
    }
    return false;
  }

  // Texts without their trailing blanks.
  static bool compare_texts(Compare compare, std::string_view a, std::string_view b) {
    if (compare == Compare::Equal) return same_bytes(a, b);
    if (compare == Compare::NotEqual) return !same_bytes(a, b);
    // The bytes compare as unsigned and a prefix comes first: "AB" is less than "ABC", and bytes
    // above 127 sort after the ASCII letters.
    return ordered(compare, a.compare(b));
  }

  static bool compare_numbers(Compare compare, double a, double b) {
    return ordered(compare, a < b ? -1 : (a > b ? 1 : 0));
  }

  bool compare(const Node& n) const {
    switch (n.operand_type) {
      case Type::Text: return compare_texts(n.compare, compared_text(n.a), compared_text(n.b));
      case Type::Number: return compare_numbers(n.compare, number(n.a), number(n.b));
      // The 1 only says that the two values differ, which is enough for Equal and NotEqual; it
      // gives no order between true and false.
      case Type::Logical: return ordered(n.compare, logical(n.a) == logical(n.b) ? 0 : 1);
    }
    return false;
  }

  const Node* nodes_;
  const char* text_;
  std::span<const Value> values_;
  Groups groups_;
};

Type Expression::type() const { return nodes_[root_].type; }

Value Expression::evaluate(std::span<const Value> values) const {
  // The empty GroupValues is what makes each group be evaluated where it stands.
  return Evaluator<GroupValues>(*this, values, {}).value(root_);
}

Value Expression::evaluate_group(size_t group, std::span<const Value> values, std::span<const Value> group_values) const {
  // Starts at the group's body, not at a node that refers to the group, which would read the value
  // being computed from `group_values`.
  return Evaluator<GroupValues>(*this, values, {group_values}).value(group_bodies_[group]);
}

bool Expression::all_groups_logical() const {
  // One text or number group is enough for false: ("A") = "A" is logical as a whole, but its inner
  // group is a text.
  return std::all_of(groups_.begin(), groups_.end(), [](const Group& g) { return g.type == Type::Logical; });
}

bool Expression::evaluate_logical_group(size_t group, std::span<const Value> values,
                                        std::span<const uint8_t> group_values) const {
  return Evaluator<LogicalGroupValues>(*this, values, {group_values}).logical(group_bodies_[group]);
}

}  // namespace vok::expr
