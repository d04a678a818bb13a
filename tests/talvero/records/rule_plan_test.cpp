// Counting through a rule plan, by the rule test runner: each predicate and action, the
// index that keeps a record from rules it can't meet, and the order of the actions.

#include "talvero/records/rule_plan.h"

#include <gtest/gtest.h>

#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::run_rules;
using fixtures::nonzero;

TEST(RulePlan, EachPredicateCountsTheRecordsItHolds) {
  // Slots: "DA970  12A", "PZ2061 G  ", "RU7531    ".
  const std::vector<fixtures::Line> record = {rec("fecha=2019-03-05 edad=125 sexo=M establec=N servicio=C cod_etni=05 "
                                                  "fichafam=APP0012 "
                                                  "cod_fina=02 cod_servsa=301612",
                                                  {"DA970  12A", "PZ2061 G  ", "RU7531    "})};
  const struct {
    const char* condition;
    double count;
  } cases[] = {
      {"\"DA970  \"", 1},        {"\"DA9701\"", 0},              {"\"A970  12A\"", 1},
      {"\"2A;P\"", 1},           // a text may run across slots of the ";" string
      {"untyped \"A970  12A;Z2061 \"", 1}, {"labs \"G  \"", 1},   {"labs \"12A;G\"", 1},
      // Without type letters: a text never begins at a slot's type letter, nor at its code's
      // first character when it lacks that character.
      {"untyped \"Z2061 G\"", 1}, {"untyped \"PZ2061\"", 0}, {"untyped \"RU753\"", 0}, {"untyped \"U7531 \"", 1},
      {"untyped \"A97\"", 1}, {"untyped \"2AP\"", 0},
      {"code \"A970\"", 1},      {"code \"A97\"", 0},            {"code P \"Z2061\"", 1},
      {"code D \"Z2061\"", 0},   {"code in (\"X1\" \"U7531\")", 1}, {"code R in (\"A970\")", 0},
      {"item D \"A970\" \"12A\"", 1}, {"item D \"A970\" \"12\"", 0},
      {"lab of \"A970\" = 12", 1}, {"lab of \"A970\" > 12", 0},   {"lab of \"NONE\" = 0", 1},
      {"age 101-199", 1},        {"age >= 126", 0},              {"age = 125", 1},
      {"sex M", 1},              {"sex F", 0},                   {"establec N R", 1},
      {"servicio N R", 0},       {"true", 1},
      {"lab at \"DA970\" = 12", 1}, {"lab at \"Z2061\" = 0", 1}, {"lab at \"U75\" > 0", 0},
      {"month 3-3", 1},          {"month > 3", 0},               {"ethnicity 1-10", 1},
      {"ethnicity \"80\" \"05\"", 1}, {"ethnicity 80-83", 0},  {"financer \"02\"", 1},
      {"unit \"301612\" \"303203\"", 1}, {"unit \"3016\"", 0},
      {"slot 2 code \"Z2061\"", 1}, {"slot 1 code \"Z2061\"", 0}, {"slot 3 code in (\"U753\" \"U7531\")", 1},
      {"slot 3 code \"U753\"", 0},  {"sheet \"AMS\" \"APP\"", 1},  {"sheet \"APP0013\"", 0},
      {"period end >= 2014-01", 1}, {"period start < 2019-08", 0},
      {"code \"A970\" and not labs \"G  \"", 0}, {"code \"X\" or sex M", 1},
      {"(code \"X\" or \"DA970\") and age < 126", 1},
  };
  const RuleContext period{.period_start = 201908, .period_end = 201912};
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("col001: ") + c.condition, record, period).at("col001"), c.count) << c.condition;
}

TEST(RulePlan, ActionsAddOnceARecordOrOncePerSlotAndSetToZeroInRecordOrder) {
  const std::vector<fixtures::Line> records = {
      rec("", {"DU752  3  ", "PU752  1.5", "DC0001 7  "}),
      rec("", {"DU753  2  "}),
      rec("", {"DZ001     "}),
  };
  const fixtures::RuleTotals totals = run_rules(
      "col001: code in (\"U752\" \"U753\" \"C0001\")\n"          // once per record
      "col002 per slot: code in (\"U752\" \"U753\" \"C0001\") => + lab\n"  // each slot's lab
      "col003 per slot: code \"U752\"\n"                          // once per matching slot
      "col004: code \"U752\" => + lab of \"C0001\"\n"
      "col005: true => + 2\n"
      "col007 per slot: code \"U752\" => + next lab\n"  // slot 1's next is 1.5, slot 2's next 7
      "col008: code \"U753\" => + lab at \"DU753\"\n"
      "col006: code \"U753\" => = 0\n"                            // the first record's 1 goes
      "col006: code \"U752\"\n",
      records);
  EXPECT_EQ(totals.at("col001"), 2);
  EXPECT_EQ(totals.at("col002"), 3 + 1 + 7 + 2);  // whole numbers: "1.5" reads 1
  EXPECT_EQ(totals.at("col003"), 2);
  EXPECT_EQ(totals.at("col004"), 7);
  EXPECT_EQ(totals.at("col005"), 6);
  EXPECT_EQ(totals.at("col006"), 0);
  EXPECT_EQ(totals.at("col007"), 1 + 7);
  EXPECT_EQ(totals.at("col008"), 2);
  const fixtures::RuleTotals decimal =
      run_rules("%lab-number decimal\ncol002 per slot: code \"U752\" => + lab\n", records);
  EXPECT_EQ(decimal.at("col002"), 4.5);
}

TEST(RulePlan, FirstSlotRulesActOnceAndNextCodeReadsTheSlotAfter) {
  const std::vector<fixtures::Line> records = {
      rec("fichafam=APP01", {"DU525  3  ", "DU100  1  ", "PU0109 12 ", "DU525  4  ", "", "DU100     "}),
      rec("fichafam=AAPP1", {"DU100  1  ", "DU0109 5  "}),
      rec("", {"", "", "", "", "", "DU100  2  "}),
  };
  const fixtures::RuleTotals totals = run_rules(
      "first first slot: code \"U525\" => + lab\n"                            // slot 1 only
      "pair first slot: code \"U100\" and next code \"U0109\" => + next lab\n"  // any type after it
      "app first slot: sheet \"APP\" and code \"U100\" and next code in (\"U0109\") => + lab\n"
      "last per slot: code \"U100\" and not next code \"X\"\n",                  // slot 6 has no next
      records);
  EXPECT_EQ(totals.at("first"), 3);
  EXPECT_EQ(totals.at("pair"), 12 + 5);
  EXPECT_EQ(totals.at("app"), 1);
  EXPECT_EQ(totals.at("last"), 4);
}

// A next-slot count adds once for every slot K whose item holds the text and whose next slot
// has one of the labs; a slot's own lab read as a number; texts inside one item.
TEST(RulePlan, NextSlotCountsItemTextsAndTheSlotsOwnLab) {
  const std::vector<fixtures::Line> records = {
      rec("", {"D99173    ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "DZ010  40 "}),
      rec("", {"DZ489  1  ", "DZ488  6  ", "DZ489  7A "}),
      rec("", {"PZ489  9  ", "DZ489  -5 ", "DZ489  4.9", "DH539  8  ", "DZ488     "}),
      rec("", {"", "", "", "", "", "D99173 40 "}),  // slot 6 has no slot after it
  };
  const fixtures::RuleTotals totals = run_rules(
      "%lab-number decimal\n"
      "pairs per slot: item contains \"D99173 \" and next lab in (\"40 \" \"50 \" \"60 \")\n"
      "five per slot: item contains \"Z489  \" and lab >= 5\n"
      "once first slot: (item contains \"DZ489  \" or item contains \"DZ488  \") and lab >= 5\n",
      records);
  EXPECT_EQ(totals.at("pairs"), 5);  // K = 1 to 5 of the first record, slot 6's lab whatever its code
  EXPECT_EQ(totals.at("five"), 2);   // 7A reads 7; P-type 9 counts too (no type letter in the text)
  EXPECT_EQ(totals.at("once"), 1);   // only the second record: -5, 4.9 and another slot's 8 do not pass
}

// Lists and named conditions serve every rule below them, as if written out in place.
TEST(RulePlan, NamedListsAndConditionsStandForWhatTheyName) {
  const std::vector<fixtures::Line> records = {
      rec("", {"D99401 1  ", "PH521     "}),
      rec("", {"D99401 1  ", "R99201X   "}),
      rec("", {"D99401 1  ", "DH60      "}),
      rec("", {"D99401 1  ", "DZ9201    "}),
  };
  const fixtures::RuleTotals totals = run_rules(
      "%list eye 2: \"H5\" \"99201\"\n"
      "%predicate eye_condition: prefix in eye\n"
      "counsel: \"D99401 1  \" and eye_condition\n"
      "listed: code in eye\n",
      records);
  EXPECT_EQ(totals.at("counsel"), 2);  // any type; a code's first characters only
  EXPECT_EQ(totals.at("listed"), 0);   // "in" a list: whole codes
}

// "prefix" reads a slot's code as stored: a leading blank is its first character.
TEST(RulePlan, APrefixReadsTheCodeAsStoredALeadingBlankIncluded) {
  const struct {
    const char* slot;
    const char* condition;
    double count;
  } cases[] = {
      {"DH521     ", "prefix \"H5\"", 1},  {"D H521    ", "prefix \"H5\"", 0},
      {"D H521    ", "prefix \"H\"", 0},   {"DH5       ", "prefix \"H52\"", 0},
      {"DH5210    ", "prefix \"H521\"", 1}, {"PH521     ", "prefix D \"H5\"", 0},
      {"PH521     ", "prefix P \"H5\"", 1}, {"D  H52    ", "prefix in (\"H5\" \"Z\")", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("col001: ") + c.condition, {rec("", {c.slot})}).at("col001"), c.count)
        << c.slot << " " << c.condition;
}

// "last": of the slots holding one of the values, the last decides; types and lab values of
// the other slots play no part.
TEST(RulePlan, LastSlotOfSeveralValuesHoldsTheOneSought) {
  const std::vector<fixtures::Line> record = {rec("", {"DU328  TC ", "RU329    ", "DU329  CR ", "PU328  RF ", "DA970  1  "})};
  const struct {
    const char* condition;
    double count;
  } cases[] = {
      {"last code in (\"U328\" \"U329\") is \"U328\"", 1},    // slot 4, of any type
      {"last code D in (\"U328\" \"U329\") is \"U329\"", 1},  // slot 3
      {"last code D in (\"U328\" \"U329\") is \"U328\"", 0},
      {"last code R in (\"U328\") is \"U328\"", 0},         // no such slot
      {"last lab in (\"TC\" \"RF\" \"CR\") is \"RF\"", 1},
      {"last lab in (\"TC\" \"CR\") is \"CR\"", 1},
      {"last lab in (\"TC\" \"CR\") is \"TC\"", 0},
      {"last lab in (\"1\") is \"1\"", 1},                  // "1" compares as "1  "
      {"not last lab in (\"AE\") is \"AE\"", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(run_rules(std::string("col001: ") + c.condition, record).at("col001"), c.count) << c.condition;
}

// "any in" a list or texts: one of the texts occurs; "lab in" a named list of lab values.
TEST(RulePlan, AnyTextOfAListAndLabsOfAListHold) {
  const std::vector<fixtures::Line> records = {rec("", {"DB7021    ", "DZ000  PRO"}), rec("", {"PB70      "}),
                                               rec("", {"DA071     ", "DE86      "}), rec("", {"DZ000  1  "})};
  const fixtures::RuleTotals t = run_rules(
      "%list worms 3: \"DB70\" \"DA071  \" \"Z000  1\"\n"
      "%list counselling 2: \"PRO\" \"CU \"\n"
      "listed: any in worms\n"
      "written: any in (\"DB70\" \"DE86  \")\n"
      "labs: lab in counselling\n"
      "without: any in worms and not lab in counselling\n",
      records);
  EXPECT_EQ(t.at("listed"), 3);   // a text of type D, a short text; "Z000  1" of any type
  EXPECT_EQ(t.at("written"), 2);  // each record once
  EXPECT_EQ(t.at("labs"), 1);
  EXPECT_EQ(t.at("without"), 2);
  EXPECT_THROW(run_rules("a: any (\"DB70\")\n", records), RuleTableError);
  EXPECT_THROW(run_rules("a: any in nothing\n", records), RuleTableError);
}

// The index by codes and texts must never keep a record from a rule that holds for it.
TEST(RulePlan, TheIndexKeepsEveryRuleThatHolds) {
  const std::vector<fixtures::Line> records = {rec("edad=30", {"DA970  1  "}), rec("edad=5", {"PB01   2  "}),
                                               rec("edad=7"), rec("edad=9", {"DC01   1  ", "PC01   2  "})};
  const fixtures::RuleTotals t = run_rules(
      "a: not code \"A970\"\n"                    // needs no code
      "b: code \"A970\" or age = 5\n"             // one side needs no code
      "c: lab of \"B01\" < 3\n"                   // holds without B01 too
      "d: \"A970\" and code \"A970\" or \"PB01\"\n"
      "e: untyped \"B01   2\"\n"
      "f per slot: lab of \"B01\" > 1 and code \"A970\" or code \"B01\"\n"  // a slot of either code
      "g: code P \"C01\" and item P \"C01\" \"2\" and not item D \"C01\" \"2\"\n",  // the code in two slots
      records);
  EXPECT_EQ(t.at("a"), 3);
  EXPECT_EQ(t.at("b"), 2);
  EXPECT_EQ(t.at("c"), 4);
  EXPECT_EQ(t.at("d"), 2);
  EXPECT_EQ(t.at("e"), 1);
  EXPECT_EQ(t.at("f"), 1);
  EXPECT_EQ(t.at("g"), 1);
}

// A rule that needs several codes or texts is met through one of them, or a pair, and passed
// over when the record lacks another: it still counts every record that holds them all, in
// whichever slots and order, and a code or text under "or", "not" or a lab that may read 0
// is not needed.
TEST(RulePlan, ARuleOfSeveralNeedsCountsEveryRecordThatHoldsThemAll) {
  const std::vector<fixtures::Line> records = {
      rec("", {"DC0009 1  ", "DU0089    "}),
      rec("", {"DU0089    ", "DC0009 1  "}),
      rec("", {"DC0010 LME", "DU0089    "}),
      rec("", {"DC0010 AE ", "DU0089    "}),
      rec("", {"DA970  1  ", "DB01   2  ", "DC01   3  "}),
      rec("", {"DB01   1  ", "DX1       "}),
      rec("", {"DB01   1  ", "DC01   1  "}),
      rec("", {"DC01   2  "}),
      rec("", {"DB01   2  ", "PB01   1  ", "DA970  1  ", "PC01   1  "}),
  };
  const fixtures::RuleTotals t = run_rules(
      "p: slot 1 \"DC0009 \" and slot 2 code \"U0089\"\n"
      "q: code \"U0089\" and \"DC0010 \" and not labs \"AE \"\n"
      "r: code \"C01\" and code \"B01\" and code \"A970\"\n"
      "s: code \"B01\" and (code \"A970\" or code \"X1\")\n"
      "t per slot: code \"B01\" and next code \"C01\"\n"
      "v: lab of \"C01\" > 1 and code \"B01\"\n"
      "w: lab of \"C01\" < 3 and code \"B01\"\n"
      "x: code \"B01\" and \"DA970 \" and code \"C01\"\n",
      records);
  const struct {
    const char* target;
    double count;
  } expected[] = {{"p", 1}, {"q", 1}, {"r", 2}, {"s", 3}, {"t", 2}, {"v", 1}, {"w", 3}, {"x", 2}};
  for (const auto& e : expected) EXPECT_EQ(t.at(e.target), e.count) << e.target;
}

// A few texts are sought one by one, many through one automaton: both find the same texts,
// each where it first occurs (the slot whose lab value "lab at" reads).
TEST(RulePlan, FewTextsAndManyTextsAreFoundAlike) {
  const std::vector<fixtures::Line> records = {
      rec("", {"DU752  3  ", "PU752  1.5", "DC0001 7  ", "", "DX1    4  ", "DAE    9  "}),
      rec("", {"", "", "", "", "", "DZ2061 AE "}),
      rec("", {"DAE    2  ", "RU7531 AE "}),
      rec("", {"D99344 5  "}),
  };
  const std::string rules =
      "a: \"U752  \"\n"
      "b: lab at \"U752\" > 0 => + lab at \"U752\"\n"
      "c: \"AE \" => + lab at \"AE \"\n"
      "d: \"E\" and \"99344 \"\n"
      "e: \"A\"\n"
      "f: \"E \" => + lab at \"E \"\n";
  std::string many = rules;
  for (int i = 0; i < 9; ++i) many += "z: \"Q" + std::to_string(i) + "\"\n";  // more texts than are sought one by one
  fixtures::RuleTotals few = run_rules(rules, records), all = run_rules(many, records);
  all.erase("z");
  EXPECT_EQ(few, all);
  EXPECT_EQ(few.at("a"), 1);
  EXPECT_EQ(few.at("b"), 3);  // slot 1's lab value, not slot 2's
  EXPECT_EQ(few.at("c"), 9 + 0 + 2);
  EXPECT_EQ(few.at("d"), 0);
  EXPECT_EQ(few.at("e"), 3);
  EXPECT_EQ(few.at("f"), 9 + 0 + 2);
}

// A rule is passed over for the ages and the sex its outermost "and" refuses, and only for
// them: an age or a sex under "or" or "not" keeps the rule for every record, and so do the
// ages and sexes that the table of the rules without needs has no entry for.
TEST(RulePlan, OnlyTheOutermostAndKeepsOtherAgesAndSexesFromARule) {
  const std::vector<fixtures::Line> records = {
      rec("edad=5 sexo=F", {"DA01   "}),
      rec("edad=15 sexo=M", {"DA01   "}),
      rec("edad=30 sexo=F", {"DA01   "}),
      rec("edad=30 sexo=M"),
      rec("edad=300 sexo=F", {"DA01   "}),
      rec("edad=7 sexo=X", {"DA01   "}),
  };
  const fixtures::RuleTotals t = run_rules(
      "a: sex F and age 1-10 and code \"A01\"\n"
      "b: code \"A01\" and (age 10-20 and sex M)\n"
      "c: not (sex F and age 1-10)\n"
      "d: sex F or age 10-20\n"
      "e: (sex M or age 1-10) and code \"A01\"\n"
      "f: not sex F and not age 1-20\n"
      "g: age 1-10 and age 5-30 and sex F\n"
      "h: sex F and sex M\n",
      records);
  const fixtures::RuleTotals expected = {{"a", 1}, {"b", 1}, {"c", 5}, {"d", 4},
                                         {"e", 3}, {"f", 1}, {"g", 1}, {"h", 0}};
  EXPECT_EQ(t, expected);
}

// The automaton's findings are kept per item: an item met again, in another slot or another
// record, is found at its own place, and an item in which many texts end is read in full.
TEST(RulePlan, AnItemMetAgainIsFoundAtItsOwnSlot) {
  const std::vector<fixtures::Line> records = {
      rec("", {"DU752  3  ", "DAE    9  "}),
      rec("", {"", "DU752  3  "}),
      rec("", {"DAE    9  ", "DU752  3  "}),
      rec("", {"DAE    2  ", "DABCDE 5  "}),
      rec("", {"DABCDE 5  ", "DAE    2  "}),
  };
  const std::string rules =
      "b: lab at \"U752\" > 0 => + lab at \"U752\"\n"
      "c: \"AE \" => + lab at \"AE \"\n"
      "d: \"AB\" and \"ABC\" and \"BCD\" and \"CDE\" => + lab at \"CDE\"\n"
      "e: \"A\" => + lab at \"A\"\n";
  std::string many = rules;
  for (int i = 0; i < 9; ++i) many += "z: \"Q" + std::to_string(i) + "\"\n";
  fixtures::RuleTotals few = run_rules(rules, records), all = run_rules(many, records);
  all.erase("z");
  EXPECT_EQ(few, all);
  EXPECT_EQ(few.at("b"), 3 + 3 + 3);
  EXPECT_EQ(few.at("c"), 9 + 9 + 2 + 2);
  EXPECT_EQ(few.at("d"), 5 + 5);
  EXPECT_EQ(few.at("e"), 9 + 9 + 2 + 5);  // the slot where "A" first occurs
}

}  // namespace
}  // namespace vok::talvero

namespace vok::talvero {
namespace {

TEST(RulePlan, OwnLabsActivitySheetsAndSlotTextsReadTheSlotsAsWritten) {
  // Slot 1 holds D1351 with type "P"; the own lab is the first slot whose code begins with
  // the search text, whatever its type, never a lab read from inside a code.
  const std::vector<fixtures::Line> record = {rec("fichafam=' APP144X'",
                                                  {"PD1351 2  ", "DD1351 3  ", "DU502  -1 ", "DK021  4  ", "DXD135 9  ",
                                                   "DC0009 1C "})};
  const struct {
    const char* rule;
    double total;
  } cases[] = {
      {"c: lab after \"D1351\" = 2", 1},
      {"c: lab after \"D135\" > 2", 0},
      {"c: lab after \"U502  \" < 0", 1},
      {"c: \"DD1351 \" => + lab after \"D1351\"", 2},
      {"c: true => + lab after \"C0009\"", 1},  // "1C " reads 1
      {"c: true => + lab after \"X9\"", 0},
      {"c: true => + lab after first in (\"DU502  \" \"DD1351 \") at (\"U502  \" \"D1351\")", -1},
      {"c: true => + lab after first in (\"DX9999 \" \"DD1351 \") at (\"X9999\" \"D1351\")", 2},
      {"c: true => + lab after first in (\"DX9999 \") at (\"X9999\")", 0},
      {"c per slot: item contains in (\"DD1351 \" \"DK02\") => + lab", 7},
      {"c per slot: item contains \"D1351\" => + lab", 5},
      {"c per slot: item contains \"DK02\" or code \"U502\" => + lab", 3},
      {"c: trimmed sheet \"APP144\"", 1},
      {"c: trimmed sheet \"APP14X\"", 0},
      {"c: any in (\"DX\" \"DK021  \") with \"4  \"", 1},
      {"c: any in (\"DK021  \" \"DD1351 \") with \"2  \"", 0},  // whole items: type, code and lab
      {"c: any in (\"PD1351 \") with \"1  \" \"2  \"", 1},
      {"c: any labs in (\"3  \" \"FIN\")", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("%lab-number decimal\n") + c.rule, record).at("c"), c.total) << c.rule;
  for (const char* fichafam : {"app144", "APP14", "' APP1'"})
    EXPECT_EQ(run_rules("c: trimmed sheet \"APP144\"", {rec(std::string("fichafam=") + fichafam)}).at("c"), 0) << fichafam;
}

TEST(RulePlan, ABandLoopCountsOnlyInTheRecordsOwnBand) {
  const RuleTable table = RuleTable::parse("t",
                                           "%band g <=111 112-117 118-129 130-159 >=160\n"
                                           "c[3g-2] for g: \"DD1310 \"\n"
                                           "w: band g 2-4 and sex F\n");
  const fixtures::RuleTotals totals =
      fixtures::run_rules_table(table, {rec("edad=0", {"DD1310 1  "}), rec("edad=117 sexo=M", {"DD1310 1  "}), rec("edad=118 sexo=M", {"DD1310 1  "}),
                        rec("edad=160 sexo=F", {"DD1310 1  "}), rec("edad=159 sexo=F")});
  EXPECT_EQ(fixtures::nonzero(totals),
            (fixtures::RuleTotals{{"c1", 1}, {"c4", 1}, {"c7", 1}, {"c13", 1}, {"w", 1}}));
}

TEST(RulePlan, TheAgesOfAPlanTakeInEveryAgeAtWhichARuleCanHold) {
  constexpr int64_t kLowest = INT64_MIN, kHighest = INT64_MAX;
  const struct {
    const char* rules;
    std::pair<int64_t, int64_t> ages;
  } cases[] = {
      {"a: age <= 28 and \"DZ001  1  \"\nb: age 29-61 and \"DZ001  1  \"\n", {kLowest, 61}},
      {"a: age = 56 and \"DZ017  \"\nb: age 101-104 and (\"DZ001  \" or age = 110)\n", {56, 104}},
      {"a: age 101-104 or age >= 120\n", {101, kHighest}},
      // a rule without an age, or one whose age is negated, holds at any
      {"a: age = 56\nb: \"DZ017  \"\n", {kLowest, kHighest}},
      {"a: not age 29-61\n", {kLowest, kHighest}},
      {"a: age 29-61 and not sex M\n", {29, 61}},
      // a band loop's rule holds only in its band
      {"%band g <=111 112-117 118-129\nc[g] for g: \"DD1310 \"\n", {kLowest, 129}},
      {"%band g <=111 112-117 118-129\nc[g] for g: \"DD1310 \" and age >= 115\n", {115, 129}},
      {"a: age <= 28 and age >= 29\n", {29, 28}},  // no age at all
  };
  for (const auto& c : cases) EXPECT_EQ(RulePlan(RuleTable::parse("t", c.rules)).ages(), c.ages) << c.rules;
}

constexpr const char* kClasses =
    "%class rn 1: 1-7 2: 8-14 3: 15-21 4: 22-28\n"
    "%class gedad 1: 1-28 2: 29, 51-61 3: 101 4: 102 5: 103 6: 104 7: 105-111\n"
    "%class micro_edad 1: <= 53 2: 54-55\n";

TEST(RulePlan, AgeClassesSlotTextsAndLabTexts) {
  const struct {
    const char* record;
    std::vector<std::string> slots;
    const char* condition;
    double count;
  } cases[] = {
      {"edad=10", {}, "rn = 2", 1},          {"edad=29", {}, "rn 1-4", 0},
      {"edad=29", {}, "gedad = 2", 1},       {"edad=55", {}, "gedad = 2", 1},
      {"edad=62", {}, "gedad 1-7", 0},       {"edad=0", {}, "micro_edad = 1", 1},
      {"edad=0", {}, "gedad 1-7", 0},        // no band holds: the class is 0
      {"edad=54", {}, "micro_edad = 2", 1},
      {"", {"D99460 12 ", "D80099    "}, "slot 1 \"99460 \"", 1},
      {"", {"D80099    ", "D99460 12 "}, "slot 1 \"99460 \"", 0},
      {"", {"D80099    ", "D99460 12 "}, "slot 2 \"99460 \"", 1},
      {"", {"DZ298  TA "}, "lab of \"Z298\" in (\"TA\")", 1},
      {"", {"PZ298     "}, "lab of \"Z298\" in (\"SF1\" \"\")", 1},  // a blank lab is listed as ""
      {"", {"DZ298  XYZ"}, "lab of \"Z298\" in (\"SF1\" \"\")", 0},
      {"", {"DZ298  XYZ"}, "not lab of \"Z298\" in (\"SF1\" \"\")", 1},
      {"", {}, "lab of \"Z298\" in (\"\")", 0},  // no slot holds the code
      // the lab after a code is that code's own slot, not a longer code that begins with it
      {"", {"DZ0017 IA ", "DZ001  5  "}, "lab of \"Z001\" = 5", 1},
      {"", {"DZ0017 IA ", "DZ001  5  "}, "lab of \"Z001\" in (\"IA\")", 0},
  };
  for (const auto& c : cases) {
    const std::string table = std::string(kClasses) + "x: " + c.condition + "\n";
    EXPECT_EQ(run_rules(table, {rec(c.record, c.slots)}).at("x"), c.count) << c.condition << " on " << c.record;
  }
}

TEST(RulePlan, CellsOfAClassExpandIntoOneRulePerValue) {
  const RuleTable t = RuleTable::parse("t", std::string(kClasses) +
                                                "n(22 + rn, 3), m(1, 1) for rn 1-4: \"DZ001  \"\n"
                                                "n(114, 2 * (gedad - 2) - 1) for gedad 3-7: \"DZ292  \"\n");
  ASSERT_EQ(t.rules.size(), 9u);
  EXPECT_EQ(t.rules[0].targets, (std::vector<std::string>{"n(23,3)", "m(1,1)"}));
  EXPECT_EQ(t.rules[3].targets[0], "n(26,3)");
  EXPECT_EQ(t.rules[4].targets[0], "n(114,1)");
  EXPECT_EQ(t.rules[8].targets[0], "n(114,9)");
  const std::string text = std::string(kClasses) + "n(22 + rn, 3) for rn 1-4: \"DZ001  \"\n";
  EXPECT_EQ(nonzero(run_rules(text, {rec("edad=10", {"DZ001  3  "}), rec("edad=30", {"DZ001  3  "})})),
            (fixtures::RuleTotals{{"n(24,3)", 1}}));
  for (const char* bad : {"n(rn, 1): true", "n(rn * rn, 1) for rn 1-4: true", "n(gedad, 1) for rn 1-4: true",
                          "n(1, 1) for nothing 1-2: true"})
    EXPECT_THROW(RuleTable::parse("t", std::string(kClasses) + bad), RuleTableError) << bad;
}

TEST(RulePlan, OnlyTheFirstRuleOfACaseListThatHoldsActs) {
  const std::string table =
      "%case\n"
      "a: \"DD509  \"\n"
      "b: \"DB829  \"\n"
      "c: true\n"
      "%end\n"
      "d: \"DB829  \"\n"
      "%case\n"
      "e: \"DB829  \"\n"
      "%end\n";
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;
  } cases[] = {
      {{"DD509     ", "DB829     "}, {{"a", 1}, {"d", 1}, {"e", 1}}},
      {{"DB829     "}, {{"b", 1}, {"d", 1}, {"e", 1}}},
      {{}, {{"c", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(nonzero(run_rules(table, {rec("", c.slots)})), c.counts);
  // Two records: each takes its own arm.
  EXPECT_EQ(nonzero(run_rules(table, {rec("", {"DD509     "}), rec("", {"DB829     "})})),
            (fixtures::RuleTotals{{"a", 1}, {"b", 1}, {"d", 1}, {"e", 1}}));
  for (const char* bad : {"%case\na: true\n", "%end\n", "%case\n%case\n%end\n", "%case\na per slot: code \"A\"\n%end\n"})
    EXPECT_THROW(RuleTable::parse("t", bad), RuleTableError) << bad;
}

TEST(RulePlan, ADerivedValueIsThatOfTheFirstLineThatHolds) {
  // Two values by first match, one of them on two lines; the value as a condition, in a
  // cell's row and in a "for" loop.
  const std::string table =
      "%value ter\n"
      "1: \"D97810 \" and not labs \"AUR\"\n"
      "2: \"D97810 \" and labs \"AUR\"\n"
      "1: \"DU900  \"\n"
      "%end\n"
      "one: ter 1\n"
      "none: ter 0\n"
      "any: ter 1-2\n"
      "t(ter, 1) for ter 1-2: \"DM54\"\n"
      "t(ter, 2) for ter 0-2: true\n";
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;
  } cases[] = {
      {{"D97810    "}, {{"one", 1}, {"any", 1}, {"t(1,2)", 1}}},
      {{"D97810    ", "DM545  AUR"}, {{"any", 1}, {"t(2,1)", 1}, {"t(2,2)", 1}}},
      {{"DU900  AUR"}, {{"one", 1}, {"any", 1}, {"t(1,2)", 1}}},
      {{"DU902     ", "DM545     "}, {{"none", 1}, {"t(0,2)", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(nonzero(run_rules(table, {rec("", c.slots)})), c.counts) << c.slots[0];
  for (const char* bad : {"%value v\n1: true\n", "%value v\n%end\n", "%value v\n0: true\n%end\n",
                          "%value v\n1 true\n%end\n", "%case\n%value v\n1: true\n%end\n%end\n",
                          "%value true\n1: true\n%end\n", "%value v\n1: v 1\n%end\n"})
    EXPECT_THROW(RuleTable::parse("t", bad), RuleTableError) << bad;
}

TEST(RulePlan, AStaffCodeSliceReadsTheTrimmedCode) {
  const std::string table = "a: plaza 10-11 \"01\" \"00\"\nb: plaza 10-11 \"\"\nc: plaza 10-11 \"5\"\n";
  const struct {
    const char* plaza;
    fixtures::RuleTotals counts;
  } cases[] = {
      {"00000000000", {{"a", 1}}},
      {"12345678901", {{"a", 1}}},
      {"12345678902", {}},
      {"123456789", {{"b", 1}}},
      {"1234567895", {{"c", 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nonzero(run_rules(table, {rec(std::string("plaza=") + c.plaza)})), c.counts) << c.plaza;
  for (const char* bad : {"a: plaza 0-1 \"0\"", "a: plaza 3-2 \"0\"", "a: plaza 1-2"})
    EXPECT_THROW(RuleTable::parse("t", bad), RuleTableError) << bad;
}

TEST(RulePlan, SlotLabActionAddsThatSlotsLabNumber) {
  EXPECT_EQ(run_rules("x: slot 1 \"99460 \" => + slot 1 lab\ny: true => + slot 2 lab\n",
                      {rec("", {"D99460 25 ", "DU0040 7A "})}),
            (fixtures::RuleTotals{{"x", 25}, {"y", 7}}));
}

// The batch, the trimmed sheet prefix, the lab of the first slot whose code begins with a
// text (as a number or as a text) and a text in one slot.
TEST(RulePlan, BatchTrimmedSheetLabAfterACodeAndTextInOneSlot) {
  // Slots: "RU2664 1  ", "DU266  3  ", "PA200  CE ", "DA201  RP ".
  const std::vector<fixtures::Line> record = {rec("nom_lote=ACT fichafam=' AAA0412'",
                                                  {"RU2664 1  ", "DU266  3  ", "PA200  CE ", "DA201  RP "})};
  const struct {
    const char* condition;
    double count;
  } cases[] = {
      {"batch \"ACT\"", 1},           {"batch \"AC\"", 0},             {"trimmed sheet \"AAA04\"", 1},
      {"sheet \"AAA04\"", 0},         {"trimmed sheet \"AAA041\"", 1}, {"trimmed sheet \"AAA05\" \"AAA0\"", 1},
      // the first slot whose code begins so, whatever its type: slot 1, lab 1
      {"lab after \"U266\" = 1", 1},  {"lab after \"U266  \" = 3", 1}, {"lab after D \"U266\" = 3", 1},
      {"lab after \"X\" = 0", 1},     {"lab after \"U2\" >= 2", 0},
      {"lab after P \"A20\" = \"CE \"", 1}, {"lab after \"A20\" = \"CE\"", 1}, {"lab after D \"A20\" = \"CE \"", 0},
      {"lab after D \"A20\" <> \"CE \"", 1}, {"lab after \"X\" = \"   \"", 0},
      // a code that holds the text further in is no code that begins with it
      {"lab after \"266\" = 1", 0},
      {"slot 3 \"PA200  CE \"", 1}, {"slot 3 \"A20\"", 1}, {"slot 2 \"PA20\"", 0},
      {"lab in (\"DU\" \"RP\")", 1},  {"lab in (\"DU\" \"3\")", 1},  {"lab in (\"R\" \"C\" \"P\")", 0},
      {"lab in (\" \")", 1},  // slots 5 and 6 are blank
      // a lab value of 3 characters in the lab string is a whole lab value
      {"labs \"RP \"", 1}, {"labs \"P ;\"", 1}, {"labs \"CE\"", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("col001: ") + c.condition, record).at("col001"), c.count) << c.condition;

  const fixtures::RuleTotals totals = run_rules(
      "col001: true => + lab after \"U266\"\n"
      "col002: true => + lab after D \"U266\"\n"
      "col003: true => + slot 2 lab\n"
      "col004: true => + slot 5 lab\n"
      "col005: slot 4 \"DA201\" and slot 1 \"RU2664\"\n",
      record);
  EXPECT_EQ(totals, (fixtures::RuleTotals{{"col001", 1}, {"col002", 3}, {"col003", 3}, {"col004", 0}, {"col005", 1}}));
}

// The care unit read as a number, the count of slots holding listed codes, and the
// establishment's type, which the record alone doesn't carry: blank until the counting pass
// sets it from establec, so no type holds.
TEST(RulePlan, CareUnitAsANumberSlotsInAListAndEstablishmentType) {
  const struct {
    const char* servsa;
    const char* condition;
    double count;
  } cases[] = {
      {"303805", "unit number 303805", 1}, {" 30380", "unit number 30380", 1}, {"303805", "unit number 30380", 0},
      {"30380X", "unit number 30380", 1},  {"", "unit number 0", 1},           {"303805", "unit \"303805\"", 1},
      {"303805", "estab type \"1\" \"4\"", 0}, {"303805", "not estab type \"1\"", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("col001: ") + c.condition, {rec(std::string("cod_servsa='") + c.servsa + "'")})
                  .at("col001"),
              c.count)
        << c.servsa << " " << c.condition;
  // "+ slots in": each slot whose code is one of the codes, once, whatever its type and lab.
  const std::vector<fixtures::Line> slots = {rec("", {"DZ501     ", "P97113 3  ", "DZ5011    ", "RZ501  A  "})};
  EXPECT_EQ(run_rules("%list rehab 2: \"Z501\" \"97113\"\ncol001: true => + slots in rehab\n"
                      "col002: true => + slots in (\"Z501\" \"Z501\")\n",
                      slots),
            (fixtures::RuleTotals{{"col001", 3}, {"col002", 2}}));
  for (const char* wrong : {"col001: true => + slots \"Z501\"\n", "col001: true => + slots in\n",
                            "col001: estab type \"14\"\n", "col001: estab \"1\"\n", "col001: unit number\n",
                            "col001: unit number \"303805\"\n"})
    EXPECT_THROW(RuleTable::parse("t", wrong), RuleTableError) << wrong;
}

// A rule "by COLUMNS" stands for one rule per cell, each with its age, sex and pregnancy
// terms; the cells of each scheme for records of one age and sex.
TEST(RulePlan, ARuleByColumnsCountsEachCellOfItsRowOrRowPair) {
  const struct {
    const char* rule;
    const char* fields;  // the record's age, sex and labs
    bool pregnant;
    std::map<std::string, double> counts;  // the cells that are not 0
  } cases[] = {
      {"r by brackets", "edad=0", false, {{"r_1", 1}}},
      {"r by brackets", "edad=112", false, {{"r_2", 1}}},
      {"r by brackets", "edad=160", false, {{"r_5", 1}}},
      {"r by bands", "edad=104 sexo=F", false, {{"r_1", 1}}},
      {"r by bands", "edad=105 sexo=M", false, {{"r_4", 1}}},
      {"r by bands", "edad=199 sexo=M", false, {{"r_16", 1}}},
      {"r by bands", "edad=140 sexo=X", false, {}},
      {"m, f by standard", "edad=0 sexo=M", false, {}},
      {"m, f by standard", "edad=120 sexo=M", true, {{"m_3", 1}, {"m_6", 1}}},
      {"m, f by standard", "edad=160 sexo=F", true, {{"f_5", 1}}},
      {"m, f by standard", "edad=120 sexo=X", true, {}},
      {"m, f by rabies pair", "edad=120 sexo=M", true, {{"m_3", 1}, {"f_6", 1}}},
      {"m, f by rabies pair", "edad=0 sexo=X", true, {{"f_1", 1}}},
      {"m, f by sex pair", "edad=105 sexo=F", true, {{"f_1", 1}, {"f_6", 1}}},
      {"m, f by sex pair", "edad=120 sexo=M", true, {{"m_3", 1}}},
      {"m, f by sex pair", "edad=120 sexo=X", true, {}},
      {"r by bracket rule", "edad=165 sexo=F", true, {{"r_5", 1}, {"r_6", 1}}},
      {"r by bracket rule", "edad=120 sexo=X", true, {{"r_3", 1}}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> slots = {"DA821     ", c.pregnant ? "DZ3A   G  " : "DZ3A      "};
    const fixtures::RuleTotals totals =
        fixtures::nonzero(run_rules(std::string(c.rule) + ": \"DA821  \"", {rec(c.fields, slots)}));
    EXPECT_EQ(totals, c.counts) << c.rule << " / " << c.fields;
  }
  // Each cell is a rule of its own: a table counts them so, and names each cell.
  const RuleTable table = RuleTable::parse("t", "%rules 27\n%targets 27\nr by bands: true\nm, f by rabies pair: true\n"
                                                "%lab-number whole\n");
  EXPECT_EQ(table.rules.size(), 27u);
}

// The schemes of five bands by sex and by the key-population markers among the lab values.
TEST(RulePlan, TheBandAndPopulationSchemesPlaceARecordInTheirCells) {
  const struct {
    const char* rule;
    const char* fields;
    const char* lab;  // of the record's second slot
    std::map<std::string, double> counts;
  } cases[] = {
      {"r by interleaved", "edad=111 sexo=F", "", {{"r_1", 1}}},
      {"r by interleaved", "edad=160 sexo=M", "", {{"r_10", 1}}},
      {"r by case pair", "edad=130 sexo=M", "", {{"r_17", 1}}},
      {"r by treated pair", "edad=118 sexo=F", "", {{"r_6", 1}}},
      {"r by sex block", "edad=117 sexo=M", "", {{"r_7", 1}}},
      {"r by sex block", "edad=117 sexo=X", "", {}},
      {"r by women band", "edad=159 sexo=F", "", {{"r_4", 1}}},
      {"r by women band", "edad=160 sexo=F", "", {}},
      {"r by infant", "edad=53 sexo=M", "", {{"r_6", 1}}},
      {"r by infant", "edad=54 sexo=M", "", {}},
      {"r by pregnancy", "edad=0 sexo=X", "", {{"r_1", 1}}},
      {"a, b by brigade", "edad=112 sexo=F", "TRA", {{"a_5", 1}}},
      {"a, b by brigade", "edad=200 sexo=M", "HTS", {{"b_4", 1}}},
      {"a, b by brigade", "edad=111 sexo=M", "HTS", {}},
      {"r by population", "edad=118 sexo=F", "TS ", {{"r_1", 1}}},
      {"r by population", "edad=160 sexo=F", "TTS", {}},
      {"r by key population", "edad=160 sexo=F", "TTS", {{"r_9", 1}}},
      {"r by key population HTS", "edad=130 sexo=F", "TS ", {}},
      {"r by key population HTS", "edad=130 sexo=M", "HTS", {{"r_5", 1}}},
      {"r by hsh tts", "edad=130 sexo=M", "TTS", {{"r_5", 1}}},
      {"r by hsh tra", "edad=130 sexo=F", "TRA", {{"r_5", 1}}},
      {"r by hsh tra", "edad=117 sexo=M", "HSH", {}},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> slots = {"DA821     ", std::string("DZ3A   ") + c.lab};
    const fixtures::RuleTotals totals =
        fixtures::nonzero(run_rules(std::string(c.rule) + ": \"DA821  \"", {rec(c.fields, slots)}));
    EXPECT_EQ(totals, c.counts) << c.rule << " / " << c.fields << " / " << c.lab;
  }
  for (const char* wrong : {"r by key population XY: true", "r by hsh tra TS: true", "a by brigade: true"})
    EXPECT_THROW(RuleTable::parse("t", wrong), RuleTableError) << wrong;
}

// In a case list each population group takes its first match apart; "any D in" seeks a
// list's codes behind a type letter.
TEST(RulePlan, APopulationGroupTakesItsOwnFirstMatchAndCodesAreSoughtByType) {
  const std::string table =
      "%case\n"
      "r1 by hsh tra: \"DA821  \"\n"
      "r2 by hsh tra HSH: \"DB200  \"\n"
      "r2 by hsh tra TRA: \"DB200  \"\n"
      "%end\n"
      "%list codes 2: \"A51\" \"A528  \"\n"
      "d: any D in codes\nr: any R in codes\nany: any in codes\n";
  const struct {
    const char* fields;
    std::vector<std::string> slots;
    std::map<std::string, double> counts;
  } cases[] = {
      {"edad=120 sexo=M", {"DA821  HSH", "DB200  TRA"}, {{"r1_1", 1}, {"r1_4", 1}}},
      {"edad=120 sexo=M", {"DB200  HSH", "DZ000  TRA"}, {{"r2_1", 1}, {"r2_4", 1}}},
      {"edad=120 sexo=F", {"DA821  HSH", "DB200  TRA"}, {{"r1_4", 1}}},
      {"edad=120 sexo=F", {"RA519     "}, {{"r", 1}, {"any", 1}}},
      {"edad=120 sexo=F", {"DA528     "}, {{"d", 1}, {"any", 1}}},
      {"edad=120 sexo=F", {"DA52      "}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(run_rules(table, {rec(c.fields, c.slots)})), c.counts) << c.fields;
}

TEST(RuleTable, ARuleByColumnsNamesItsRowsAndIsNotCountedPerSlot) {
  for (const char* text : {"r by nothing: true", "r by standard: true", "m, f by brackets: true", "r by: true",
                           "r, s by sex pair per slot: true"})
    EXPECT_THROW(RuleTable::parse("t", text), RuleTableError) << text;
}

}  // namespace
}  // namespace vok::talvero

namespace vok::talvero {
namespace {

TEST(RulePlan, SlotLabsTypedSlotCodesAndIndexedRules) {
  const std::string table =
      "%lab-number decimal\n"
      "%list levels 3: \"IN \" \"TP \" \"TS \"\n"
      "%list metax 3: \"DU0074 \" \"DU0089 \" \"DU0075 \"\n"
      "is: slot 3 lab \"LME\"\n"
      "num: slot 1 lab = 2\n"
      "typed: slot 2 code D \"U0089\"\n"
      "listed: slot 2 code in metax\n"
      "g(16 + i, 2j - 1) for i = slot 1 lab 1-2, j = slot 2 code in metax 1-3: sheet \"APP151\"\n"
      "p(1, 2j) for j = slot 3 lab in levels 2-3: true => + slot 1 lab\n"
      "a(k, 1) for k = lab after \"99401\" 1-4: true\n";
  const struct {
    const char* what;
    std::vector<std::string> slots;
    std::string fields;
    fixtures::RuleTotals totals;
  } cases[] = {
      {"session 2, the second code, an LME lab", {"DC0009 2  ", "DU0089 5  ", "DU0012 LME"}, "fichafam=APP151",
       {{"is", 1}, {"num", 1}, {"typed", 1}, {"listed", 1}, {"g(18,3)", 1}}},
      {"a P slot holds no listed item; 3 is outside 1-2", {"DC0009 3  ", "PU0089 5  "}, "fichafam=APP151", {}},
      {"a decimal lab is no session number", {"DC0009 1.5", "DU0074 "}, "fichafam=APP151", {{"listed", 1}}},
      {"the level's position from 2, the amount of lab 1", {"DC0009 7  ", "DU0012    ", "DU0064 TS "}, "",
       {{"p(1,6)", 7}}},
      {"IN lies before the range", {"DC0009 7  ", "DU0012    ", "DU0064 IN "}, "", {}},
      {"the number after a code, where its first slot begins", {"DZ762     ", "P99401 3  ", "D99401 1  "}, "",
       {{"a(3,1)", 1}}},
      {"... a lab of letters reads 0", {"D99401 TA "}, "", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(run_rules(table, {rec(c.fields, c.slots)})), c.totals) << c.what;
}

TEST(RuleTable, AnIndexedRuleIsOneRuleAndItsOnceActionsNameTheirActivity) {
  const RuleTable t = RuleTable::parse(
      "t.rules",
      "%rules 3\n"
      "%list ppr 2: \"DU0012 \" \"DU0031 \"\n"
      "c(87 + i, j) for i = slot 1 lab 1-3, j = slot 3 code in ppr 1-2: true => once person 800 + 9i - 9 + j\n"
      "e(9, 2j - 1) for j = slot 3 code in ppr 1-2: true => once establishment 101 index j\n"
      "d(1, 2), d(1, 8): true => once person 1\n");
  ASSERT_EQ(t.rules.size(), 6u + 2u + 1u);
  EXPECT_EQ(t.rules[0].targets, std::vector<std::string>{"c(88,1)"});
  EXPECT_EQ(t.rules[0].action.activity, 801);
  EXPECT_EQ(t.rules[5].targets, std::vector<std::string>{"c(90,2)"});
  EXPECT_EQ(t.rules[5].action.activity, 820);
  EXPECT_EQ(t.rules[7].targets, std::vector<std::string>{"e(9,3)"});
  EXPECT_EQ(t.rules[7].action.kind, RuleAction::Kind::OnceEstablishment);
  EXPECT_EQ(t.rules[7].action.index, 2);
  const RulePlan plan(t);
  const RulePlan::OnceCount* without = plan.once(*plan.target_number("d(1,8)"));
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->kind, RulePlan::OnceCount::Kind::PersonWithoutDocument);
  EXPECT_EQ(without->activity, 1);
}

}  // namespace
}  // namespace vok::talvero

namespace vok::talvero {
namespace {

TEST(RulePlan, TargetsWithActionsOfTheirOwnCountTheEventAndAddTheAmountFromOneLine) {
  const std::string table =
      "%rules 2\n"
      "r(9, 2i - 1) + 1, r(9, 2i) + slot 1 lab for i = slot 2 lab 1-2: sheet \"APP166\"\n"
      "s(1, 1), s(1, 2) + slot 2 lab: \"DC0009 \" => + 2\n";
  EXPECT_EQ(RuleTable::parse("t.rules", table).rules.size(), 6u);  // two values of i, two actions each; two
  const std::vector<fixtures::Line> records = {rec("fichafam=APP16601", {"DC0009 25 ", "DU0101 2  "})};
  EXPECT_EQ(fixtures::nonzero(run_rules(table, records)),
            (fixtures::RuleTotals{{"r(9,3)", 1}, {"r(9,4)", 25}, {"s(1,1)", 2}, {"s(1,2)", 2}}));
}

}  // namespace
}  // namespace vok::talvero
