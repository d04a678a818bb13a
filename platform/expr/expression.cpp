#include "platform/expr/expression.h"

#include "platform/dbf/compare.h"

namespace vok::expr {

// Walks the tree over one values array. Groups read `group_values` when it is given.
class Expression::Evaluator {
 public:
  Evaluator(const Expression& e, std::span<const Value> values, std::span<const Value> group_values)
      : nodes_(e.nodes_.data()), text_(e.text_.data()), values_(values), group_values_(group_values) {}

  Value value(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.type) {
      case Type::Text: return Value::of_text(text(i));
      case Type::Number: return Value::of_number(number(i));
      case Type::Logical: break;
    }
    return Value::of_logical(logical(i));
  }

 private:
  std::string_view text(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Text: return {text_ + n.index, n.length};
      case Kind::Variable: return values_[n.index].text;
      case Kind::Group: return group_values_.empty() ? text(n.a) : group_values_[n.index].text;
      default: return {};
    }
  }

  double number(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Number: return n.number;
      case Kind::Variable: return values_[n.index].number;
      case Kind::Group: return group_values_.empty() ? number(n.a) : group_values_[n.index].number;
      default: return 0;
    }
  }

  bool logical(uint32_t i) const {
    const Node& n = nodes_[i];
    switch (n.kind) {
      case Kind::Logical: return n.logical;
      case Kind::Variable: return values_[n.index].logical;
      case Kind::Group: return group_values_.empty() ? logical(n.a) : group_values_[n.index].logical;
      case Kind::Not: return !logical(n.a);
      case Kind::And: return logical(n.a) && logical(n.b);
      case Kind::Or: return logical(n.a) || logical(n.b);
      case Kind::Contains: {
        const std::string_view needle = text(n.a);
        return !needle.empty() && text(n.b).find(needle) != std::string_view::npos;
      }
      case Kind::Compare: return compare(n);
      default: return false;
    }
  }

  bool compare(const Node& n) const {
    int order = 0;  // <0, 0, >0
    switch (n.operand_type) {
      case Type::Text: {
        const std::string_view a = dbf::trim_right(text(n.a));
        const std::string_view b = dbf::trim_right(text(n.b));
        order = a.compare(b);
        break;
      }
      case Type::Number: {
        const double a = number(n.a);
        const double b = number(n.b);
        order = a < b ? -1 : (a > b ? 1 : 0);
        break;
      }
      case Type::Logical: order = logical(n.a) == logical(n.b) ? 0 : 1; break;
    }
    switch (n.compare) {
      case Compare::Equal: return order == 0;
      case Compare::NotEqual: return order != 0;
      case Compare::Less: return order < 0;
      case Compare::LessEqual: return order <= 0;
      case Compare::Greater: return order > 0;
      case Compare::GreaterEqual: return order >= 0;
    }
    return false;
  }

  const Node* nodes_;
  const char* text_;
  std::span<const Value> values_;
  std::span<const Value> group_values_;
};

Type Expression::type() const { return nodes_[root_].type; }

Value Expression::evaluate(std::span<const Value> values) const { return Evaluator(*this, values, {}).value(root_); }

Value Expression::evaluate_group(size_t group, std::span<const Value> values, std::span<const Value> group_values) const {
  return Evaluator(*this, values, group_values).value(group_bodies_[group]);
}

}  // namespace vok::expr
