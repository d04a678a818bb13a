#pragma once
// Expressions in the dBASE spellings over the variables of a schema: parsed once into a
// tree, evaluated many times. An expression only reads its variables: it calls nothing,
// opens nothing and has no effect.
//
//   literals      "text", 'text', [text]; 12, 1.5, .5, -3; .T. and .F.
//   variables     the schema's names, in any case
//   comparisons   = == <> # != < > <= >=   two texts, two numbers, or (= and unequal
//                 only) two logical values
//   containment   a $ b: the text a occurs in the text b (an empty a occurs nowhere)
//   logic         .NOT. (also NOT and !), .AND., .OR.; keywords in any case
//   parentheses   group only
//   functions     only over a schema that offers them (Schema::offer_text_functions);
//                 names in any case; each reads its arguments and nothing else:
//                   LEFT(text, n)            the first n characters (all when fewer)
//                   SUBSTR(text, start[, n]) from character `start` (from 1) on, n of them
//                   ALLTRIM(text)            without leading and trailing blanks
//                   EMPTY(value)             a text of blanks only, the number 0, .F.
//
// Binding, from the tightest: a comparison or containment (one per operand pair), .NOT.,
// .AND., .OR. Texts compare exactly, trailing blanks ignored ("AB " = "AB", "AB" <> "ABC");
// < and > compare the bytes of the texts without their trailing blanks.
//
// Unknown names and operands of the wrong type are parse errors, so an expression that
// parses always evaluates.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/parse_error.h"
#include "platform/expr/schema.h"
#include "platform/expr/value.h"

namespace vok::expr {

namespace detail {
class Parser;
}

class Expression {
 public:
  // A variable read by a group itself, not inside a group within it.
  struct VariableUse {
    size_t variable;  // index in the schema
    size_t position;  // where the name stands in text()
  };

  // A parenthesised sub-expression, or the whole expression.
  struct Group {
    size_t begin = 0;            // the group's text is text().substr(begin, end - begin),
    size_t end = 0;              // parentheses included
    bool parenthesised = false;  // false only for the last group, the whole expression
    Type type = Type::Logical;
    std::vector<size_t> inner;             // groups directly inside this one, left to right
    std::vector<VariableUse> variables;    // variables the group reads outside its inner groups
    // Inner groups joined to the rest of this group by .AND. at its top: when one of them
    // is false, so is this group, whatever else it reads.
    std::vector<size_t> conjoined;
  };

  // Parses `text` over `schema`. The schema is only read while parsing. Throws ParseError
  // (position and message) for a malformed text, an unknown name, an operand of the wrong
  // type, or more than 100 nested parentheses.
  static Expression parse(std::string_view text, const Schema& schema);

  const std::string& text() const { return text_; }
  Type type() const;

  // The value over `values`, laid out in the schema's order with each value of its
  // variable's type. Allocates nothing.
  // REQUIRES: values.size() is the schema's size.
  Value evaluate(std::span<const Value> values) const;

  // The groups: every parenthesised sub-expression in the order of its closing
  // parenthesis (so inner groups come before the groups that hold them), then the whole
  // expression as the last group.
  const std::vector<Group>& groups() const { return groups_; }

  // The value of group `group` with each group inside it taken from `group_values`
  // (indexed like groups()) instead of being evaluated. Allocates nothing.
  // REQUIRES: group < groups().size(); group_values.size() == groups().size(), with the
  // values of the groups inside `group` set, of their types.
  Value evaluate_group(size_t group, std::span<const Value> values, std::span<const Value> group_values) const;

  // True when every group, the whole expression included, is logical.
  bool all_groups_logical() const;
  // The value of the logical group `group` with each group inside it taken from
  // `group_values` (indexed like groups(), nonzero for true). Allocates nothing.
  // REQUIRES: all_groups_logical(); group < groups().size(); group_values.size() ==
  // groups().size(), with the values of the groups inside `group` set.
  bool evaluate_logical_group(size_t group, std::span<const Value> values, std::span<const uint8_t> group_values) const;

 private:
  friend class detail::Parser;

  // CompareVariableNumber and CompareVariableText are a Compare of a variable (a) with a
  // literal (b), the usual form of a condition, read without walking the operands.
  enum class Kind : uint8_t {
    Text, Number, Logical, Variable, Compare, Contains, And, Or, Not, Group, CompareVariableNumber, CompareVariableText,
    Call
  };
  enum class Function : uint8_t { Left, Substr, Alltrim, Empty };
  enum class Compare : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

  struct Node {
    Kind kind = Kind::Logical;
    Type type = Type::Logical;          // the node's value
    Compare compare = Compare::Equal;   // Compare
    Type operand_type = Type::Logical;  // Compare: the type of both operands
    uint32_t a = 0, b = 0;              // operands: Compare, Contains, And, Or; Not and Group use a;
                                        // Call: its first two arguments
    uint32_t index = 0;                 // Variable: schema index; Group: group index; Text: offset in
                                        // text_; Call: its third argument
    uint32_t length = 0;                // Text: bytes; Call: the number of arguments
    Function function = Function::Left; // Call
    double number = 0;                  // Number
    bool logical = false;               // Logical
    uint32_t trimmed = 0;               // Text: bytes without the trailing blanks
  };

  template <class Groups>
  class Evaluator;
  struct GroupValues;
  struct LogicalGroupValues;

  std::string text_;
  std::vector<Node> nodes_;
  uint32_t root_ = 0;
  std::vector<Group> groups_;
  std::vector<uint32_t> group_bodies_;  // per group: the node evaluated for it
};

}  // namespace vok::expr
