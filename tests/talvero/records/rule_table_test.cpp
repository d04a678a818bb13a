// Parsing counting-rule tables: what each line becomes, and the mistakes named by line.

#include "talvero/records/rule_table.h"

#include <optional>

#include "talvero/records/code_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::talvero {
namespace {

// A table's text and the start of the message that its mistake is named with.
struct Mistake {
  // The whole table as parsed. A leading or inner \n moves the mistake to a later line, which the
  // number in the message has to follow.
  const char* text;
  // Only the start of the message is given, so a case may stop before the rest of the wording. It
  // still has to begin with the table's name and the line number.
  const char* message;
};

// N is taken from the array, so a new case needs no count kept beside it. An exception of another
// type is not caught here and ends the test as failed.
template <size_t N>
void expect_mistakes(const Mistake (&cases)[N]) {
  for (const Mistake& c : cases) {
    try {
      // The name given here is what the expected messages begin with, so changing it means
      // changing each case.
      RuleTable::parse("t.rules", c.text);
      // Reached only when parse accepts the text. ADD_FAILURE does not leave the function, so the
      // cases after this one still run.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const RuleTableError& e) {
      // Position 0 means that the message starts with the expected text. The same words further
      // inside it would give another position and fail.
      EXPECT_EQ(std::string(e.what()).find(c.message), 0u) << e.what();
    }
  }
}

TEST(RuleTable, ReadsTargetsConditionsActionsAndDirectives) {
  // Comment, directive and blank lines take line numbers but give no rules, so %rules 3 matches
  // the last three lines alone.
  const RuleTable t = RuleTable::parse("t.rules",
                                       "# staff activities\n"
                                       "%rules 3\n"
                                       "%lab-number decimal\n"
                                       "\n"
                                       "col001, col020 : code in (\"U752\" \"U753\") and not \"RZ2061    \"  # two cells\n"
                                       "col002 per slot: code D \"U752\" => + lab\n"
                                       "col009: true => = 0\n");
  // Fatal on purpose, since the checks below index rules 0 to 2.
  ASSERT_EQ(t.rules.size(), 3u);
  EXPECT_TRUE(t.decimal_labs);
  const CountingRule& first = t.rules[0];
  EXPECT_EQ(first.line, 5);
  EXPECT_EQ(first.targets, (std::vector<std::string>{"col001", "col020"}));
  // A whole "code in (...)" is one predicate however many codes it holds. The bare text behind
  // "not" is the second one, and the negation lives in the condition.
  ASSERT_EQ(first.predicates.size(), 2u);
  EXPECT_EQ(first.predicates[0].codes, (std::vector<std::string>{"U752", "U753"}));
  EXPECT_EQ(first.predicates[1].text, "RZ2061    ");  // blanks kept
  EXPECT_EQ(first.condition.size(), 4u);             // a, b, not, and
  EXPECT_EQ(t.rules[1].action.kind, RuleAction::Kind::AddSlotLab);
  EXPECT_TRUE(t.rules[1].per_slot);
  // The letter between "code" and the quoted code is kept apart from the code as the slot type
  // that must match.
  EXPECT_EQ(t.rules[1].predicates[0].type, 'D');
  EXPECT_EQ(t.rules[2].action.kind, RuleAction::Kind::SetZero);
}

TEST(RuleTable, AMistakeIsNamedWithItsTableAndLine) {
  const Mistake cases[] = {
      {"col001 \"DA970  \"", "t.rules:1: \":\" expected"},
      {"col001: \"DA970  ", "t.rules:1: a text is not closed"},
      {"\ncol001: code \"TOOLONG\"", "t.rules:2: \"TOOLONG\" is no code"},
      {"col001: age 61-52", "t.rules:1: the band's ends are the wrong way round"},
      {"col001: \"A\" and", "t.rules:1: a condition expected"},
      {"col001: (\"A\" or \"B\"", "t.rules:1: \")\" expected"},
      {"col001: code \"A\" => + lab", "t.rules:1: \"+ lab\" adds the slot's lab value"},
      {"col001: true => = 1", "t.rules:1: a counter can only be set to 0"},
      {"%rules 2\ncol001: true", "t.rules:1: the table says 2 rules and holds 1"},
      {"%targets 2\ncol001: true\ncol001: sex F", "t.rules:1: the table says 2 targets and names 1"},
      {"%ruler 2", "t.rules:1: no directive \"%ruler\""},
      {"col001: sexo F", "t.rules:1: a condition expected, found \"sexo\""},
      {"col001: slot 7 code \"A\"", "t.rules:1: there is no slot 7"},
      {"col001: slot 1 sex F", "t.rules:1: \"slot K\" goes with \"code\""},
      {"col001: code \"A\" and next code \"B\"", "t.rules:1: \"next code\" speaks of the slot after"},
      {"col001 first: true", "t.rules:1: \"first\" goes with \"slot\""},
      {"col001: last code in (\"U328\") is \"U329\"", "t.rules:1: \"U329\" is not among the values"},
      {"col001: last lab in (\"TCXX\") is \"TCXX\"", "t.rules:1: \"TCXX\" is no lab value"},
      {"col001: last code D \"U328\"", "t.rules:1: \"last\" takes the values in parentheses"},
      {"col001: item contains \"D99173 \"", "t.rules:1: \"item contains\" speaks of the slot tested"},
      {"col001 per slot: item contains \"A;B\"", "t.rules:1: \"A;B\" can't lie inside one item"},
      {"col001: code \"A\" and next lab in (\"20 \")", "t.rules:1: \"next lab\" speaks of the slot after"},
      {"col001: lab >= 5", "t.rules:1: \"lab\" goes with \"of\", \"at\", \"after\" or \"in\""},
      {"%list eye 3: \"H0\" \"H1\"", "t.rules:1: the list \"eye\" says 3 texts and holds 2"},
      {"col001: code in eye", "t.rules:1: no list \"eye\" above this line"},
      {"%list code 1: \"A\"", "t.rules:1: \"code\" is a word of the rules"},
      {"%class band 1: 1-5", "t.rules:1: \"band\" is a word of the rules"},
      {"%band age 1-5", "t.rules:1: \"age\" is a word of the rules"},
      {"%list a 1: \"A\"\n%predicate a: true", "t.rules:2: \"a\" is named twice"},
      {"\n%predicate p: code \"A\" and", "t.rules:2: a condition expected"},
      {"%predicate p: next lab in (\"1\")\ncol001: p", "t.rules:1: \"next lab\" speaks of the slot after"},
  };
  expect_mistakes(cases);
}

TEST(RuleTable, ABandLoopIsOneRuleABandWithTheBandsCellsAndAges) {
  // Bands and lists may come from another table, handed to parse as its third argument. The
  // backslash joins the list's second line to its first, and the count 2 covers the texts of both.
  const RuleTable shared = RuleTable::parse("shared.rules",
                                            "%band b <=111 112-117 118-129   # three bands\n"
                                            "%list two 2: \"DD1310 \" \\\n"
                                            "            \"DU510  \"\n");
  // %rules counts the rules as written, 2, though the loops make 5 of them. %targets counts the
  // different cells after the loops: r1c1, r1c3, r1c5, r1t, r2c10 and r2c11 make 6.
  const RuleTable t = RuleTable::parse("t.rules",
                                       "%rules 2\n"
                                       "%targets 6\n"
                                       "r1c[2i-1], r1t for b: any in two with \"1  \" \"2  \"\n"
                                       "r2c[8 + b] for b 2-3 per slot: item contains in (\"DK02\") => + lab after \"K02\"\n",
                                       shared);
  // Bands are numbered from 1 and include their upper end. The first is open below, so 0 falls in
  // it; 117 still belongs to the second; 130 lies past 129 and gives 0, meaning no band.
  EXPECT_EQ(shared.bands.at("b").band_of(0), 1);
  EXPECT_EQ(shared.bands.at("b").band_of(117), 2);
  EXPECT_EQ(shared.bands.at("b").band_of(130), 0);
  // The first line runs over all three bands and the second over bands 2 and 3, so 3 + 2 rules
  // result, in the order of the lines and then of the bands.
  ASSERT_EQ(t.rules.size(), 5u);
  const auto targets = [&](size_t r) { return t.rules[r].targets; };
  // The index is the band number: 2i-1 gives 1 for band 1 and 5 for band 3. r1t has no index, so
  // the three rules share it.
  EXPECT_EQ(targets(0), (std::vector<std::string>{"r1c1", "r1t"}));
  EXPECT_EQ(targets(2), (std::vector<std::string>{"r1c5", "r1t"}));
  // With b as the index, 8 + 2 gives r2c10 and 8 + 3 gives r2c11. "for b 2-3" leaves band 1
  // without a rule.
  EXPECT_EQ(targets(3), (std::vector<std::string>{"r2c10"}));
  EXPECT_EQ(targets(4), (std::vector<std::string>{"r2c11"}));
  // The list's texts with each lab as one predicate; the band's ages tested first.
  const CountingRule& first = t.rules[0];
  // Two seven-character texts joined with two three-character labs give four full slot texts, text
  // by text with the labs running inside. The missing blanks of a shorter text would shift the
  // lab.
  ASSERT_EQ(first.predicates.size(), 2u);
  EXPECT_EQ(first.predicates[0].codes,
            (std::vector<std::string>{"DD1310 1  ", "DD1310 2  ", "DU510  1  ", "DU510  2  "}));
  EXPECT_EQ(first.predicates[1].kind, RulePredicate::Kind::Age);
  EXPECT_EQ(first.predicates[1].to, 111);
  // This is an index into predicates, not an order. The age predicate is stored second, but the
  // condition starts with it.
  EXPECT_EQ(first.condition[0].predicate, 1u);
  EXPECT_EQ(t.rules[1].predicates[1].from, 112);
  EXPECT_EQ(first.line, 3);
  // Rule 4 is the second line's band 3, so its ages start at 118 although its loop began at band
  // 2.
  EXPECT_EQ(t.rules[4].predicates[1].from, 118);
  EXPECT_EQ(t.rules[4].action.kind, RuleAction::Kind::AddLabAfter);
}

TEST(RuleTable, MistakesOfBandsListsAndOwnLabsAreNamedWithTheirLine) {
  // A list broken by a backslash is named at the line where it starts. "%band b 1-5" holds a
  // single band, so both 2 and 0 fall outside "1 to 1". In "lab after first in (...) at (...)" the
  // two lists go in pairs, so 2 texts with 1 search are refused.
  const Mistake cases[] = {
      {"%list l 3: \"A\" \\\n \"B\"", "t.rules:1: the list \"l\" says 3 texts and holds 2"},
      {"%band b 1-5\n%band b 6-7", "t.rules:2: the band table \"b\" is defined twice"},
      {"c[i] for x: true", "t.rules:1: no band table, value nor age class \"x\""},
      {"c[i]: true", "t.rules:1: \"c[...]\" names a band's cell"},
      {"%band b 1-5\nc[2j + kk] for b: true", "t.rules:2: \"kk\" is not"},
      {"%band b 1-5\nc for b 2: true", "t.rules:2: the bands are 1 to 1"},
      {"%band b 1-5\nc: band b 0", "t.rules:2: the bands are 1 to 1"},
      {"c: any in nolist", "t.rules:1: no list \"nolist\""},
      {"c: item contains \"DK02\"", "t.rules:1: \"item contains\" speaks of the slot tested"},
      {"c: trimmed sheet", "t.rules:1: texts in quotes expected"},
      {"c: lab after \"\" > 0", "t.rules:1: \"\" is no code of 1 to 6 characters"},
      {"c: true => + lab after first in (\"DD1351 \" \"DU502  \") at (\"D1351\")", "t.rules:1: 2 texts and 1 search"},
  };
  expect_mistakes(cases);
}

TEST(RuleTable, MistakesOfIndicesAndCountingOnceAreNamedWithTheirLine) {
  // An index is checked against the values it takes: with labs 1-2, i - 2 reaches row -1 at i = 1.
  // A cell counted once per person must be counted the same way by each rule that names it, so the
  // later rule gets the error and the message points to the earlier line.
  const Mistake cases[] = {
      {"c(i, 1): true", "t.rules:1: \"i\" is no index of the rule"},
      {"c(i, 1) for i = slot 1 lab 3-1: true", "t.rules:1: the index's values are the wrong way round"},
      {"%list l 2: \"IN \" \"TP \"\nc(i, 1) for i = slot 1 lab in l 1-3: true", "t.rules:2: the list has positions 1 to 2"},
      {"c(i, 1) for i = slot 1 lab 1-2, i = slot 2 lab 1-2: true", "t.rules:1: the index \"i\" is bound twice"},
      {"c(i - 2, 1) for i = slot 1 lab 1-2: true", "t.rules:1: \"c\" reaches row -1"},
      {"c(1, 1) for ii = slot 1 lab 1-2: true", "t.rules:1: an index is one small letter"},
      {"c(1,1): true => once person 1\nc(1,1): true", "t.rules:2: \"c(1,1)\" is counted otherwise at line 1"},
      {"c(1,1): true => once person 1\nc(1,1): true => once person 2", "t.rules:2: \"c(1,1)\" is counted otherwise"},
      {"a, b, c: true => once person 1", "t.rules:1: a person counted once has two cells at most"},
      {"a per slot: code \"A00\" => once person 1", "t.rules:1: a rule that counts once is not counted per slot"},
      {"a: slot 2 code in (\"DU0012 \" \"PU0031 \")", "t.rules:1: \"PU0031 \" is no item of one type letter"},
  };
  expect_mistakes(cases);
}

}  // namespace
}  // namespace vok::talvero

namespace vok::talvero {
namespace {

TEST(CodeRules, TheFirstRuleHoldingForTheTrimmedCodeGivesItsTarget) {
  // The result is the rule's position: a is 0, b is 1 and c is 2. Without its "not", rule a would
  // take B059 and B0591 before rule b is reached.
  const CodeRules rules(RuleTable::parse("t", "a: prefix \"B05\" and not prefix \"B059\"\nb: prefix \"B059\"\n"
                                              "c: code \"A58\" or prefix \"Z21X1\"\n"));
  const struct {
    // " B059 " matches only because blanks are cut on both sides. "A58X" fails since code compares
    // the whole code, and "Z21X" fails since it is shorter than the prefix Z21X1.
    const char* code;
    std::optional<uint32_t> target;
  } cases[] = {{"B052", 0}, {" B059 ", 1}, {"B0591", 1}, {"A58", 2}, {"A58X", std::nullopt}, {"Z21X", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(rules.first_target(c.code), c.target) << c.code;
}

TEST(CodeRules, RejectsRulesThatSpeakOfMoreThanTheCode) {
  // One text for each thing a bare code can't answer: the person's sex, a count per slot, a second
  // target and a slot's type letter.
  for (const char* text : {"a: prefix \"B05\" and sex F\n", "a per slot: prefix \"B05\"\n", "a, b: prefix \"B05\"\n",
                           "a: prefix D \"B05\"\n"})
    EXPECT_THROW(CodeRules(RuleTable::parse("t", text)), RuleTableError) << text;
  // An empty prefix would hold for any code, so it is refused by the parser itself, before a
  // CodeRules is built.
  EXPECT_THROW(RuleTable::parse("t", "a: prefix \"\"\n"), RuleTableError);
}

}  // namespace
}  // namespace vok::talvero
