/*
 * Exercises an expression language from text to result. Expression::parse() checks names and types
 * against a Schema, and evaluation then takes the variables' values from an array in schema order.
 * Parsing also divides the text into groups, one for each parenthesised part and a last one for
 * the whole, and a single group can be evaluated from results supplied for its inner groups. Inner
 * groups have lower indexes than the group around them, so a caller going up the indexes has their
 * results ready. Text that doesn't parse raises ParseError with a position and a Spanish message.
 */
#include "platform/expr/expression.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace vok::expr {
namespace {

struct Fixture {
  Fixture() {
    schema.add("ed", Type::Number);
    schema.add("sx", Type::Text);
    schema.add("ok", Type::Logical);
  }
  Schema schema;
  // In the order of the add() calls above, because a variable is looked up by its index: sx is
  // variable 1 and reads the second value.
  std::array<Value, 3> values = {Value::of_number(130), Value::of_text(" F "), Value::of_logical(true)};
};

struct Case {
  const char* text;
  bool expected;
};

TEST(Expression, EvaluatesTheLanguage) {
  const Fixture f;
  // Text comparison ignores trailing blanks but not leading ones, so " F" equals sx and "F"
  // doesn't. The $ operator looks for its left text inside the right one, blanks included. .AND.
  // binds tighter than .OR.: .T. .OR. .F. .AND. .F. is true, and parentheses around the .OR. make
  // it false.
  const Case cases[] = {
      {"ed > 100", true},           {"ed>=130", true},          {"ed < 130", false},
      {"ed <= 129.5", false},       {"ed = 130", true},         {"ed <> 130", false},
      {"ed # 5", true},             {"ed != 5", true},          {"ED > -1", true},
      {"ed > .5", true},            {"sx = \" F \"", true},     {"sx = \" F\"", true},
      {"sx == ' F   '", true},      {"sx = [ F ]", true},       {"sx = \"F\"", false},
      {"sx = \" F X\"", false},     {"\" F \" $ sx", true},     {"\"F\" $ \" M F \"", true},
      {"sx $ \" M F \"", true},     {"\" FM \" $ \" F M \"", false}, {"\"\" $ sx", false},
      {"\"AB\" < \"ABC\"", true},   {"\"B\" > \"A\"", true},    {"\"AB \" >= \"AB\"", true},
      {".T. .AND. .F.", false},     {".t. .or. .f.", true},     {".NOT. .F.", true},
      {"NOT .F.", true},            {"!.F.", true},             {"not ed > 200", true},
      {".T. .OR. .F. .AND. .F.", true}, {"(.T. .OR. .F.) .AND. .F.", false},
      {"ok", true},                 {"ok = .T.", true},         {"ok <> .F.", true},
      {"ed>5.AND.sx=\" F \"", true}, {"((ed > 5))", true},
      {"5 < ed", true},             {"\" F \" = sx", true},     {"\" F\" <> sx", false},
      {"sx < \" G\"", true},        {"sx >= \" F  \"", true},    {"ed <> 130.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Expression e = Expression::parse(c.text, f.schema);
    // Stops here on another type, since the next line reads only the logical member of the result.
    ASSERT_EQ(e.type(), Type::Logical);
    EXPECT_EQ(e.evaluate(f.values).logical, c.expected);
  }
}

TEST(Expression, ValuesOfOtherTypes) {
  const Fixture f;
  EXPECT_EQ(Expression::parse("sx", f.schema).evaluate(f.values).text, " F ");
  EXPECT_EQ(Expression::parse("(\"abc\")", f.schema).evaluate(f.values).text, "abc");
  const Expression n = Expression::parse("-2.5", f.schema);
  EXPECT_EQ(n.type(), Type::Number);
  EXPECT_EQ(n.evaluate(f.values).number, -2.5);
}

TEST(Expression, ReportsWhatDoesNotParse) {
  const Fixture f;
  struct Bad {
    const char* text;
    size_t position;
    const char* message;
  };
  // One level more than is accepted: the parenthesis refused is the 101st, at position 100.
  const std::string deep = std::string(101, '(') + ".T." + std::string(101, ')');
  // Positions count from 0. A type error points at the operator, as in ed = "5" where the = stands
  // at 3, and an unclosed parenthesis or quote points at where it opened. Where the text ends too
  // early, the position is its length.
  const Bad cases[] = {
      {"", 0, "expresión vacía"},
      {"ed >", 4, "se esperaba un valor y se encontró el final de la expresión"},
      {"xx = 1", 0, "nombre desconocido 'xx'"},
      {"ed = \"5\"", 3, "no se puede comparar un número con un texto"},
      {"sx $ ed", 3, "$ necesita dos textos"},
      {"ed .AND. .T.", 3, ".AND. necesita valores lógicos, no un número"},
      {".NOT. sx", 0, ".NOT. necesita valores lógicos, no un texto"},
      {".T. < .F.", 4, "los valores lógicos solo se comparan por igualdad"},
      {"(ed > 5", 0, "'(' sin su ')'"},
      {"ed > 5)", 6, "no se esperaba ')'"},
      {"ed(1)", 2, "no se esperaba '('"},
      {"ed > 5 ed", 7, "no se esperaba 'ed'"},
      {"sx = \"F", 5, "texto sin su cierre \""},
      {".X. = .T.", 0, "palabra desconocida después de '.'"},
      {"sx = &var", 5, "carácter inesperado '&'"},
      {"ed > 5; ok", 6, "carácter inesperado ';'"},
      {"ed = 1 = 1", 7, "no se esperaba '='"},
      {deep.c_str(), 100, "demasiados paréntesis anidados"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Expression::parse(c.text, f.schema);
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.position(), c.position);
      // Only the start of the message is compared, so it may go on with further detail.
      EXPECT_EQ(e.message().substr(0, std::string(c.message).size()), c.message);
    }
  }
}

TEST(Expression, GroupsInnermostFirstThenTheWhole) {
  const Fixture f;
  //                 0         1         2         3
  //                 0123456789012345678901234567890123456
  const char* text = "(ok) .AND. ((ed > 5) .OR. sx = \" F \")";
  const Expression e = Expression::parse(text, f.schema);
  const auto& g = e.groups();
  ASSERT_EQ(g.size(), 4u);
  // Cuts a group's text out of the expression; end is one past its last character.
  const auto span = [&](size_t i) { return e.text().substr(g[i].begin, g[i].end - g[i].begin); };
  EXPECT_EQ(span(0), "(ok)");
  EXPECT_EQ(span(1), "(ed > 5)");
  EXPECT_EQ(span(2), "((ed > 5) .OR. sx = \" F \")");
  EXPECT_EQ(span(3), text);
  EXPECT_FALSE(g[3].parenthesised);
  EXPECT_EQ(g[2].inner, (std::vector<size_t>{1}));
  // Only direct inner groups are listed: group 1 lies inside group 2, so the whole expression
  // doesn't name it.
  EXPECT_EQ(g[3].inner, (std::vector<size_t>{0, 2}));
  // Variables a group reads itself, not those of its inner groups.
  ASSERT_EQ(g[2].variables.size(), 1u);
  EXPECT_EQ(g[2].variables[0].variable, 1u);
  // Counted from the start of the whole expression, not of the group.
  EXPECT_EQ(g[2].variables[0].position, 26u);
  EXPECT_TRUE(g[3].variables.empty());
  // Inner groups the group is false without: those its top .AND. chain joins.
  EXPECT_EQ(g[3].conjoined, (std::vector<size_t>{0, 2}));
  EXPECT_TRUE(g[2].conjoined.empty());
  // Of the five groups here, 1 is left out because it is negated and 2 because it lies inside 3.
  // The comparison ed > 1 has no parentheses and so is no group.
  EXPECT_EQ(Expression::parse("(ok) .AND. .NOT. (ok) .AND. ed > 1 .AND. ((ok))", f.schema).groups().back().conjoined,
            (std::vector<size_t>{0, 3}));

  // Inner groups are read from the given values, not evaluated.
  std::array<Value, 4> groups = {Value::of_logical(true), Value::of_logical(false), Value{}, Value{}};
  std::array<Value, 3> values = f.values;
  // With this text sx = " F " is false, so the results below depend on the supplied groups alone.
  // ed > 5 would be true if evaluated, yet group 1 is given as false and group 2 must follow it.
  values[1] = Value::of_text(" M ");
  EXPECT_FALSE(e.evaluate_group(2, values, groups).logical);  // .F. .OR. sx = " F "
  groups[2] = Value::of_logical(true);
  EXPECT_TRUE(e.evaluate_group(3, values, groups).logical);
  groups[0] = Value::of_logical(false);
  EXPECT_FALSE(e.evaluate_group(3, values, groups).logical);
}

TEST(Expression, LogicalGroupsReadTheirInnerGroupsAsFlags) {
  const Fixture f;
  const Expression e = Expression::parse("(ok) .AND. ((ed > 5) .OR. sx = \" F \")", f.schema);
  ASSERT_TRUE(e.all_groups_logical());
  // The parenthesised "F" is a text group, which a flag can't represent, although the whole
  // expression is logical.
  EXPECT_FALSE(Expression::parse("(\"F\") $ sx", f.schema).all_groups_logical());
  std::array<Value, 3> values = f.values;
  values[1] = Value::of_text(" M ");
  // Every combination of the inner groups' flags gives what evaluate_group() gives.
  for (int bits = 0; bits < 8; ++bits) {
    // Bit i becomes the flag of group i: bits = 5 gives 1, 0, 1. The fourth flag stays 0 because
    // it belongs to the whole expression, which is inner to no group.
    const std::array<uint8_t, 4> flags = {uint8_t(bits & 1), uint8_t(bits >> 1 & 1), uint8_t(bits >> 2 & 1), 0};
    std::array<Value, 4> groups;
    for (size_t i = 0; i < groups.size(); ++i) groups[i] = Value::of_logical(flags[i] != 0);
    for (size_t g = 0; g < 4; ++g)
      EXPECT_EQ(e.evaluate_logical_group(g, values, flags), e.evaluate_group(g, values, groups).logical) << bits << g;
  }
}

}  // namespace
}  // namespace vok::expr
