// Counting through a rule plan, by the rule test runner: each predicate and action, the
// index that keeps a record from rules it can't meet, and the order of the actions.

#include "talvero/records/rule_plan.h"

#include <gtest/gtest.h>

#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;
using fixtures::run_rules;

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
      {"c: own lab of \"D1351\" = 2", 1},
      {"c: own lab of \"D135\" > 2", 0},
      {"c: own lab of \"U502  \" < 0", 1},
      {"c: \"DD1351 \" => + own lab of \"D1351\"", 2},
      {"c: true => + own lab of \"C0009\"", 1},  // "1C " reads 1
      {"c: true => + own lab of \"X9\"", 0},
      {"c: true => + own lab of first in (\"DU502  \" \"DD1351 \") at (\"U502  \" \"D1351\")", -1},
      {"c: true => + own lab of first in (\"DX9999 \" \"DD1351 \") at (\"X9999\" \"D1351\")", 2},
      {"c: true => + own lab of first in (\"DX9999 \") at (\"X9999\")", 0},
      {"c per slot: item contains in (\"DD1351 \" \"DK02\") => + lab", 7},
      {"c per slot: item contains \"D1351\" => + lab", 5},
      {"c per slot: item contains \"DK02\" or code \"U502\" => + lab", 3},
      {"c: activity \"APP144\"", 1},
      {"c: activity \"APP14X\"", 0},
      {"c: any in (\"DX\" \"DK021  \") with \"4  \"", 1},
      {"c: any in (\"DK021  \" \"DD1351 \") with \"2  \"", 0},  // whole items: type, code and lab
      {"c: any in (\"PD1351 \") with \"1  \" \"2  \"", 1},
      {"c: any labs in (\"3  \" \"FIN\")", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_rules(std::string("%lab-number decimal\n") + c.rule, record).at("c"), c.total) << c.rule;
  for (const char* fichafam : {"app144", "APP14", "' APP1'"})
    EXPECT_EQ(run_rules("c: activity \"APP144\"", {rec(std::string("fichafam=") + fichafam)}).at("c"), 0) << fichafam;
}

TEST(RulePlan, ABandLoopCountsOnlyInTheRecordsOwnBand) {
  const RuleTable table = RuleTable::parse("t",
                                           "%band g <=111 112-117 118-129 130-159 >=160\n"
                                           "c[3g-2] for g: \"DD1310 \"\n"
                                           "w: band g 2-4 and sex F\n");
  const fixtures::RuleTotals totals =
      run_rules(table, {rec("edad=0", {"DD1310 1  "}), rec("edad=117 sexo=M", {"DD1310 1  "}), rec("edad=118 sexo=M", {"DD1310 1  "}),
                        rec("edad=160 sexo=F", {"DD1310 1  "}), rec("edad=159 sexo=F")});
  EXPECT_EQ(fixtures::nonzero(totals),
            (fixtures::RuleTotals{{"c1", 1}, {"c4", 1}, {"c7", 1}, {"c13", 1}, {"w", 1}}));
}

}  // namespace
}  // namespace vok::talvero
