// The counting rules of the analytic immunization reports: their totals, the extramural
// derivation, the classifier's values, and the counts of single records against the cells
// they reach; the compiled plans against a plain reading of each rule over the three strings.

#include "talvero/reports/immunization/analytic_rules.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "platform/dbf/table.h"
#include "talvero/reports/immunization/immunization_record.h"
#include "tests/support/rule_runner.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

using fixtures::Line;
using fixtures::rec;
using Kind = RulePredicate::Kind;

// Tests the counting rules in three ways: the sizes of the tables and cell maps, single records
// against the cells they should reach, and random records against a second evaluator. A record
// goes through a compiled plan chosen by era and by regular or extramural counting; cells_of then
// carries the counter totals to the sheet cells. The era comes from the year in which the period
// ends, so the period passed in decides the rules. PlainReading evaluates the parsed rules
// directly on the record's strings, and its totals must equal the plan's.
constexpr AnalyticEra kEras[] = {AnalyticEra::Before2017, AnalyticEra::Y2017, AnalyticEra::From2018};

// Both ends are packed as year * 100 + month, so August 2017 is 201708. Packed values compare in
// calendar order, and dividing by 100 gives the year back.
RuleContext period(int y1, int m1, int y2, int m2) { return {y1 * 100 + m1, y2 * 100 + m2}; }
RuleContext year(int y) { return period(y, 1, y, 12); }

// The cells of the era's map with the values the records give them.
std::map<std::string, double> cells_of(const std::vector<Line>& records, const RuleContext& context, bool extramural) {
  const AnalyticEra era = analytic_era(context.period_end / 100);
  const fixtures::RuleTotals totals = fixtures::run_rules(analytic_plan(era, extramural), records, context);
  std::map<std::string, double> out;
  const AnalyticCellMap& map = analytic_cell_map(era);
  // One counter may fill several cells, and the empty names in its list are skipped. Counter 7 is
  // looked up as col007; at() throws when the plan has no such target, so a map and a plan that
  // disagree about a counter with cells make the test fail.
  for (const CounterCells& c : map.counters)
    for (const std::string_view cell : c.cells)
      if (!cell.empty()) out[std::string(cell)] = totals.at(fmt::format("col{:03}", c.counter));
  // These cells have no counter behind them. They are entered as 0 so that the result holds them
  // too and a lookup by cell name finds them.
  for (const std::string_view cell : map.zeros) out[std::string(cell)] = 0;
  return out;
}

std::map<std::string, double> nonzero_cells(const std::vector<Line>& records, const RuleContext& context,
                                            bool extramural = false) {
  // Dropping the zeros lets a case name just the cells it expects to be raised; a count that lands
  // anywhere else then shows up as an extra entry.
  std::map<std::string, double> out;
  for (const auto& [cell, value] : cells_of(records, context, extramural))
    if (value != 0) out[cell] = value;
  return out;
}

using Cells = std::map<std::string, double>;

TEST(AnalyticRules, TablesAndCellMapsHoldTheirTotals) {
  const struct {
    size_t rules, counters, writes;
  } totals[] = {{288, 191, 256}, {332, 223, 291}, {340, 232, 304}};
  for (const AnalyticEra era : kEras) {
    // The era's numeric value is the index, so the rows of totals must stand in the order of the
    // enum: before 2017, 2017, from 2018.
    const auto& want = totals[static_cast<size_t>(era)];
    for (const bool extramural : {false, true}) {
      const RulePlan& plan = analytic_plan(era, extramural);  // checks the totals as it loads
      EXPECT_EQ(plan.rule_count(), want.rules);
      EXPECT_EQ(plan.target_count(), want.counters);
    }
    const AnalyticCellMap& map = analytic_cell_map(era);
    // The set starts with the constant zero cells, so a counter that writes to one of them is
    // caught as a duplicate as well.
    std::set<std::string_view> cells(map.zeros.begin(), map.zeros.end());
    size_t writes = map.zeros.size();
    // Counts the writes beside the distinct names. Before 2017, 256 writes are 8 zeros and 248
    // counter cells; a cell named twice would leave the set smaller than the count.
    for (const CounterCells& c : map.counters)
      for (const std::string_view cell : c.cells)
        if (!cell.empty()) cells.insert(cell), ++writes;
    EXPECT_EQ(writes, want.writes);
    EXPECT_EQ(cells.size(), writes);  // no cell twice
    EXPECT_EQ(map.zeros.size(), 8u);
    EXPECT_EQ(map.counters.size(), want.counters);
  }
  // Counters no era counts stay out of every map.
  for (const AnalyticEra era : kEras)
    for (const CounterCells& c : analytic_cell_map(era).counters)
      for (const uint16_t never : {110, 111, 112, 224, 225, 238})
        if (era != AnalyticEra::Before2017 || never > 191) {
          // Before 2017 just 224, 225 and 238 get here; the condition above lets 110, 111 and 112
          // pass unchecked in that era.
          EXPECT_NE(c.counter, never);
        }
}

TEST(AnalyticRules, ExtramuralRulesFollowTheRegularOnesCounterByCounter) {
  for (const AnalyticEra era : kEras) {
    const RuleTable& regular = regular_analytic_rules(era);
    const RuleTable extramural = extramural_rules(regular, era);
    ASSERT_EQ(extramural.rules.size(), regular.rules.size());
    for (size_t r = 0; r < regular.rules.size(); ++r) {
      const CountingRule& a = regular.rules[r];
      const CountingRule& b = extramural.rules[r];
      // Rules are compared by position: the derivation may change a condition, but neither the
      // order of the rules nor their targets and kind of action.
      EXPECT_EQ(a.targets, b.targets);
      EXPECT_EQ(a.action.kind, b.action.kind);
      // Before 2017 every rule loses an alternative; no rule of any era gains one.
      size_t items_a = 0, items_b = 0;
      // Adds 1 for an item predicate and 0 for another kind, since the comparison converts to a
      // number.
      for (const RulePredicate& p : a.predicates) items_a += p.kind == Kind::Typed;
      for (const RulePredicate& p : b.predicates) items_b += p.kind == Kind::Typed;
      if (era == AnalyticEra::Before2017) {
        EXPECT_LT(b.predicates.size(), a.predicates.size()) << "line " << a.line;
      }
      EXPECT_LE(b.predicates.size(), a.predicates.size()) << "line " << a.line;
      // A derived rule must keep at least one item to look for; with none left it would no longer
      // depend on any dose.
      EXPECT_GT(items_b, 0u) << "line " << a.line;
    }
  }
  // A rule whose every dose is plain keeps nothing: the derivation refuses it.
  const RuleTable plain = RuleTable::parse("plain", "col001: age = 1 and (\"D90585 1  \" or \"D90585    \")\n");
  EXPECT_THROW(extramural_rules(plain, AnalyticEra::From2018), std::logic_error);
}

TEST(ImmunizationClassifier, ValuesOfARecord) {
  const struct {
    Line record;
    int64_t et;
    char lcomorb;
  } cases[] = {
      {rec("cod_etni=80", {"RE501     "}), 80, 'T'},         // list 3, first three characters
      {rec("cod_etni=56", {"RD5081    "}), 56, 'F'},         // list 10 compares whole codes
      {rec("cod_etni=' 7'", {"RD508     "}), 7, 'T'},        // leading blanks skipped
      {rec("cod_etni=X1", {"R9999     "}), 0, 'T'},          // no digit first
      {rec("cod_etni=", {"DI10      ", "PJ45X     "}), 0, 'F'},  // only type R slots take part
      {rec("cod_etni=84", {"DZ001     ", "", "RK769 1  "}), 84, 'T'},
  };
  fixtures::TempFolder tmp;
  std::vector<Line> records;
  for (const auto& c : cases) records.push_back(c.record);
  // The table is read through the same loading step as real records, so the cases also cover how
  // the fields and slots are turned into the strings.
  const dbf::Table table = dbf::Table::open(fixtures::write_year_table(tmp.path(), "vok", 2019, records), dbf::Access::ReadOnly);
  RecordItems items(table);
  // Rows come back in the order they were written, so a running index is enough to pair each one
  // with its case.
  size_t i = 0;
  table.scan([&](const dbf::Row& row) {
    // One RecordItems serves all rows, so it has to be loaded with the current row before the
    // record is built on it.
    items.load(row);
    const ImmunizationRecord record(items);
    EXPECT_EQ(record.et(), cases[i].et) << i;
    EXPECT_EQ(record.lcomorb(), cases[i].lcomorb) << i;
    // Both lengths hold however few slots a record fills. They fit six slots with one character
    // between neighbours: 6 * 3 + 5 = 23 here and 6 * 10 + 5 = 65 for the coded items.
    EXPECT_EQ(record.slabconft().size(), 23u);
    EXPECT_EQ(record.lcodigost().size(), 65u);
    ++i;
  });
  // The variants: without 9999, and the nine lists over types R and D without E50.
  const auto flag = [&](std::vector<std::string> slots, reg::ComorbidityFlag f) {
    // Turns the flag into the wording of a one-line rule and runs it on one record, so the answer
    // is 1 when the flag is set and 0 when it is not. It thereby tests the rule words along with
    // the classifier.
    return fixtures::run_rules(fmt::format("col001: {}\n", f == reg::ComorbidityFlag::NineLists ? "comorb nine lists"
                                                           : f == reg::ComorbidityFlag::ElevenWithout9999 ? "comorb without 9999"
                                                                                                           : "comorb"),
                               {rec("", std::move(slots))})
        .at("col001");
  };
  EXPECT_EQ(flag({"R9999     "}, reg::ComorbidityFlag::Eleven), 1);
  EXPECT_EQ(flag({"R9999     "}, reg::ComorbidityFlag::ElevenWithout9999), 0);
  // The type D item that left lcomorb at F above counts here, because this variant takes types R
  // and D.
  EXPECT_EQ(flag({"DI10      "}, reg::ComorbidityFlag::NineLists), 1);
  EXPECT_EQ(flag({"RE501     "}, reg::ComorbidityFlag::NineLists), 0);
  // RD508 sets the flag among the eleven lists, as the record with ethnicity 7 shows, but is in
  // none of the nine.
  EXPECT_EQ(flag({"RD508     "}, reg::ComorbidityFlag::NineLists), 0);
  EXPECT_EQ(flag({"RE110     "}, reg::ComorbidityFlag::NineLists), 1);
}

TEST(ImmunizationClassifier, RuleVocabularyHoldsExactlyAsSubstrings) {
  // Runs one condition on one record and returns 1 or 0. The default age keeps a case that is
  // about slots from depending on an empty age.
  const auto count = [](std::string_view rule, std::vector<std::string> slots, std::string_view fields = "edad=1") {
    return fixtures::run_rules(fmt::format("col001: {}\n", rule), {rec(fields, std::move(slots))}).at("col001");
  };
  // The group may be the lab value of the dose itself or, beside a DU dose, the lab value of some
  // other slot.
  const std::string group = R"(("D90657 G  " or ("D90657 DU " and labs "G  ")))";
  EXPECT_EQ(count(group, {"D90657 DU ", "", "", "DA000  G  "}), 1);  // the group on another slot
  EXPECT_EQ(count(group, {"D90657 G  "}), 1);
  // DU without a G in any lab value satisfies neither alternative.
  EXPECT_EQ(count(group, {"D90657 DU "}), 0);
  EXPECT_EQ(count(R"("DZ251  2  ")", {"DZ2511 2  "}), 0);  // Z251 is no Z2511
  EXPECT_EQ(count(R"("D90657 ")", {"R90657 DU "}), 0);     // the type counts
  EXPECT_EQ(count(R"("D90657 ")", {"D90657 G  "}), 1);
  EXPECT_EQ(count(R"(not "Z2061 ")", {"RZ2061 1  "}), 0);   // any type, any lab value
  EXPECT_EQ(count(R"("RZ2061    ")", {"RZ2061 1  ", "DZ2061    "}), 0);
  EXPECT_EQ(count(R"("G  ")", {"DAG    1  "}), 1);           // the coded-item string across a slot
  // The same record as above, but the lab values alone are searched: the G belongs to the code and
  // the lab value is 1.
  EXPECT_EQ(count(R"(labs "G  ")", {"DAG    1  "}), 0);
  // An empty ethnicity reads as 0, which lies outside 80 to 83, so the negated range holds for it.
  EXPECT_EQ(count(R"(not et 80-83)", {}, "cod_etni="), 1);
  EXPECT_EQ(count(R"(not et 80-83)", {}, "cod_etni=80"), 0);
  EXPECT_EQ(count(R"(not et 56-60)", {}, "cod_etni=80"), 1);
  EXPECT_EQ(count(R"(not et 56-60)", {}, "cod_etni=56"), 0);
  EXPECT_EQ(count(R"(not et 56-60 and not et 80-83)", {}, "cod_etni=84"), 1);
  // The start month alone matters: a period from July to December fails although it covers August
  // and later, and August by itself passes.
  EXPECT_EQ(fixtures::run_rules("col001: start month 8-12\n", {rec("")}, period(2017, 7, 2017, 12)).at("col001"), 0);
  EXPECT_EQ(fixtures::run_rules("col001: start month 8-12\n", {rec("")}, period(2017, 8, 2017, 8)).at("col001"), 1);
  // An empty age counts nowhere.
  for (const AnalyticEra era : kEras)
    for (const bool extramural : {false, true})
      EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(analytic_plan(era, extramural),
                                                      {rec("edad=0", {"D90585 DU ", "D90744 D1 ", "D90657 DU ", "D90708 DU "})},
                                                      year(era == AnalyticEra::Before2017 ? 2015 : 2019))),
                fixtures::RuleTotals{});
}

TEST(AnalyticRules, RecordsReachTheirCells) {
  const struct {
    const char* what;
    std::vector<Line> records;
    // The period picks the rules. The same OPV booster reaches no cell for the whole of 2017,
    // which starts in January, and reaches H78 and K78 for a period of August alone.
    RuleContext context;
    // All the cells the records raise, not a selection. The BCG pair gives 2 because two rules
    // match, the hepatitis B pair 1 because a single rule covers both codes.
    Cells want;
  } cases[] = {
      {"BCG pair, one rule per code", {rec("edad=1", {"D90585    ", "DZ232     "})}, year(2015), {{"H10", 2}, {"M10", 2}}},
      {"hepatitis B pair, one rule", {rec("edad=1", {"D90744    ", "DZ246     "})}, year(2015), {{"H13", 1}, {"M13", 1}}},
      {"DU counts in two counters", {rec("edad=1", {"D90744 DU "})}, year(2015), {{"H13", 1}, {"M13", 1}, {"H14", 1}, {"M14", 1}}},
      {"dose 1", {rec("edad=1", {"D90744 1  "})}, year(2015), {{"H14", 1}, {"M14", 1}}},
      {"OPV 3 up to 2013", {rec("edad=55", {"D90712 3  "})}, year(2013), {}},
      {"OPV 3 from 2014", {rec("edad=55", {"D90712 3  "})}, year(2015), {{"J16", 1}, {"M16", 1}}},
      {"MMR blank up to 2013", {rec("edad=101", {"D90707    "})}, year(2013), {{"H30", 1}}},
      {"MMR blank from 2014", {rec("edad=101", {"D90707    "})}, year(2015), {}},
      {"MMR 1 up to 2013", {rec("edad=101", {"D90707 1  "})}, year(2013), {}},
      {"MMR 1 from 2014", {rec("edad=101", {"D90707 1  "})}, year(2015), {{"H30", 1}}},
      {"MMR D1 up to 2013", {rec("edad=101", {"D90707 D1 "})}, year(2013), {{"H30", 1}}},
      {"MMR D1 from 2014", {rec("edad=101", {"D90707 D1 "})}, year(2015), {{"H30", 1}}},
      {"OPV booster at 4", {rec("edad=104", {"D90712 DA "})}, year(2015), {{"S38", 1}}},
      {"OPV booster, whole 2017", {rec("edad=104", {"D90712 DA "})}, year(2017), {}},
      {"OPV booster, August 2017", {rec("fecha=2017-08-10 edad=104", {"D90712 DA "})}, period(2017, 8, 2017, 8), {{"H78", 1}, {"K78", 1}}},
      {"varicella DU at 1", {rec("edad=101", {"D90716 DU "})}, year(2019), {{"H31", 1}, {"L31", 1}}},
      {"varicella DU at 2", {rec("edad=102", {"D90716 DU "})}, year(2019), {}},
      {"varicella BU at 2", {rec("edad=102", {"D90716 BU "})}, year(2019), {{"G62", 1}, {"K62", 1}}},
      {"hepatitis B with a group", {rec("edad=130", {"D90744 1  ", "DZ3491 ST "})}, year(2019), {{"K110", 1}, {"K112", 1}}},
  };
  for (const auto& c : cases) {
    Cells got = nonzero_cells(c.records, c.context);
    EXPECT_EQ(got, c.want) << c.what;
  }
  // Dates of the records do not matter to the rules; the period does.
  EXPECT_EQ(cells_of({rec("edad=130", {"D90744 1  ", "DZ3491 ST "})}, year(2019), false).at("K113"), 0);
}

TEST(AnalyticRules, ExtramuralRecordsReachTheirCells) {
  // Per case the cells checked, each with its regular and its extramural value.
  struct Check {
    const char* cell;
    double regular, extramural;
  };
  // Unlike the table of the test before, a case lists just the cells it cares about. The pairs
  // show what the derivation drops, as 1 and 0 for a blank BCG, and what it keeps, as 1 and 1 for
  // BCG with DU.
  const struct {
    const char* what;
    Line record;
    RuleContext context;
    std::vector<Check> checks;
  } cases[] = {
      {"blank BCG", rec("edad=1", {"D90585    "}), year(2019), {{"H10", 1, 0}}},
      {"BCG DU", rec("edad=1", {"D90585 DU "}), year(2019), {{"H10", 1, 1}}},
      {"group as the lab value", rec("edad=110", {"D90657 G  "}), year(2019), {{"F98", 1, 0}}},
      {"DU beside the group", rec("edad=110", {"D90657 DU ", "DZ3491 G  "}), year(2019), {{"F98", 1, 1}}},
      {"group as the lab value before 2017", rec("edad=110", {"D90657 G  "}), year(2015), {{"F88", 1, 0}}},
      {"DU beside the group before 2017", rec("edad=110", {"D90657 DU ", "DA000  G  "}), year(2015), {{"F88", 1, 1}}},
      {"group as the lab value in 2017", rec("edad=110", {"D90657 G  "}), year(2017), {{"F95", 1, 0}}},
      // Before 2017 a single marker beside a dose is sought in the coded-item string.
      {"marker inside an item", rec("sexo=F edad=120", {"DZ2781 D1 ", "DAG    1  "}), year(2015),
       {{"O67", 1, 0}, {"O75", 0, 1}}},
      {"plain Z2781 dose", rec("sexo=F edad=120", {"DZ2781 1  ", "DA000  G  "}), year(2015), {{"O75", 1, 0}}},
      {"booster DA", rec("edad=101", {"D90701 DA "}), year(2015), {{"H36", 1, 0}}},
      {"booster DDA", rec("edad=101", {"D90701 DDA"}), year(2015), {{"H36", 1, 1}}},
      {"MMR 1 up to 2013", rec("edad=101", {"D90707 D1 "}), year(2013), {{"H30", 1, 1}}},
      {"any influenza dose, no ethnicity", rec("edad=110 cod_etni=", {"D90657 1  "}), year(2019), {{"F112", 1, 1}}},
      {"any influenza dose, ethnicity 57", rec("edad=110 cod_etni=57", {"D90657 1  "}), year(2019), {{"F112", 0, 0}}},
      {"OPV booster from August 2017", rec("edad=104", {"D90712 DDA"}), period(2017, 8, 2017, 12), {{"H78", 1, 1}}},
      {"OPV booster up to July 2017", rec("edad=104", {"D90712 DDA"}), period(2017, 1, 2017, 7), {{"H78", 0, 0}}},
      {"varicella BU at 2", rec("edad=102", {"D90716 BU "}), year(2019), {{"G62", 1, 1}}},
      {"varicella blank at 1", rec("edad=101", {"D90716    "}), year(2019), {{"H31", 1, 0}}},
      {"IPV with the risk item", rec("edad=55", {"D90713 D1 ", "RZ2061    "}), year(2019), {{"H24", 1, 1}, {"H15", 0, 0}}},
      {"plain IPV with the risk item", rec("edad=55", {"D90713 1  ", "RZ2061    "}), year(2019), {{"H24", 1, 0}}},
  };
  // The same record and period go through both plans, so a difference between the two columns
  // comes from the derivation alone.
  for (const auto& c : cases) {
    const Cells regular = cells_of({c.record}, c.context, false);
    const Cells extramural = cells_of({c.record}, c.context, true);
    for (const Check& check : c.checks) {
      EXPECT_EQ(regular.at(check.cell), check.regular) << c.what << ", regular " << check.cell;
      EXPECT_EQ(extramural.at(check.cell), check.extramural) << c.what << ", extramural " << check.cell;
    }
  }
}

// A plain reading of a rule table over the three strings, as the rules are written.
class PlainReading {
 public:
  PlainReading(const RuleTable& table, const RuleContext& context) : table_(table), context_(context) {}

  // Adds one record to totals that live across calls. The rules are applied in table order, which
  // matters once a rule sets its counter to zero.
  void count(const RecordItems& items, std::map<std::string, double>& totals) const {
    const ImmunizationRecord record(items);
    for (const CountingRule& rule : table_.rules) {
      std::vector<bool> stack;
      // The condition is stored with operators after their operands. For "a and not b" the steps
      // push a, push b, flip the top, then join the two, which leaves one value on the stack.
      for (const RuleStep& step : rule.condition) {
        if (step.op == RuleStep::Op::Predicate) {
          stack.push_back(holds(rule.predicates[step.predicate], record));
          continue;
        }
        if (step.op == RuleStep::Op::Not) {
          stack.back() = !stack.back();
          continue;
        }
        // The right operand was pushed last, so it is taken off first; the result then replaces
        // the left one in place.
        const bool right = stack.back();
        stack.pop_back();
        stack.back() = step.op == RuleStep::Op::And ? stack.back() && right : stack.back() || right;
      }
      // Looked up before the condition is tested, because operator[] creates the entry with 0.
      // Without that, a counter no record raises would be absent here but present in the runner's
      // totals, and the maps would differ.
      double& total = totals[rule.targets[0]];
      if (!stack.back()) continue;
      // Setting to zero discards all that the counter has gathered so far, earlier records
      // included, so it is no mere skipping of the current record.
      if (rule.action.kind == RuleAction::Kind::SetZero) total = 0;
      else total += rule.action.amount;
    }
  }

 private:
  bool holds(const RulePredicate& p, const ImmunizationRecord& r) const {
    // A comparison other than LessEqual is read as "at least". Both sides are packed year and
    // month, as in 201708.
    const auto period = [](int value, const RulePredicate& q) {
      return q.compare == RulePredicate::Compare::LessEqual ? value <= q.number : value >= q.number;
    };
    switch (p.kind) {
      // The text may match anywhere in the string, so "D90657 " accepts any lab value after the
      // code and "Z2061 " any type before it.
      case Kind::Typed: return r.lcodigost().find(p.text) != std::string_view::npos;
      case Kind::Labs: return r.slabconft().find(p.text) != std::string_view::npos;
      case Kind::Age: return p.from <= r.ledad() && r.ledad() <= p.to;
      case Kind::Sex: return r.lsexo() == p.letters[0];
      case Kind::Comorbidity: return r.lcomorb() == 'T';
      case Kind::Et: return p.from <= r.et() && r.et() <= p.to;
      case Kind::PeriodEnd: return period(context_.period_end, p);
      case Kind::PeriodStart: return period(context_.period_start, p);
      // ADD_FAILURE marks the test as failed without stopping it; false is returned so that the
      // evaluation can go on.
      default: ADD_FAILURE() << "a predicate the analytic rules do not use"; return false;
    }
  }

  // Held by reference, so the table must outlive the reader; the caller below keeps the derived
  // table in a local for that time.
  const RuleTable& table_;
  RuleContext context_;
};

TEST(AnalyticRules, CompiledPlansAgreeWithThePlainReading) {
  // Slots drawn from the tables' own items and markers, near misses and strays.
  const std::vector<std::string> slots = {
      "D90585    ", "D90585 DU ", "D90585 1  ", "D90585 D1 ", "DZ232  D1 ", "D90744 DU ", "DZ246     ", "D90744 2  ",
      "D90713 D1 ", "D90712 3  ", "D90712 DA ", "DZ240  DDA", "RZ2061    ", "RZ2061 1  ", "DZ2061    ", "D90723 D2 ",
      "DZ276  3  ", "DZ2781 D1 ", "DZ2781 DA ", "DZ2781 2  ", "D90657 DU ", "D90657 G  ", "DZ2511 D2 ", "D90657    ",
      "D90657 IN ", "D90708 DU ", "D90708 FRO", "D90708 ST ", "D90716 BU ", "D90716 DU ", "D90717    ", "DZ243  DU ",
      "D90707 1  ", "D90707 D2 ", "DZ274     ", "D90701 DDA", "DZ271  DA ", "D90681 D1 ", "DZ268  2  ", "D90669 D3 ",
      "DZ238  DU ", "DZ251  2  ", "DZ2511 2  ", "RE501     ", "RD5081    ", "R9999     ", "DI10      ", "DA000  G  ",
      "DA000  ST ", "DA000  CE ", "DA000  P  ", "DA000  TS ", "DA000  RSA", "DAG    1  ", "PD90657   ", "R90585 DU ",
      "          ", "DJ069     "};
  // Neighbours such as 28 and 29, 51 and 52 or 129 and 130 are both present, so a limit that is
  // off by one between the two readings can show up.
  const int ages[] = {0, 1, 2, 28, 29, 51, 52, 56, 57, 61, 101, 102, 103, 104, 105, 110, 111, 112, 115, 117, 118,
                      120, 129, 130, 149, 150, 159, 160, 164, 165};
  // Values at the ends of the ranges 56-60 and 80-83, 84 just outside, and forms that need
  // parsing: the empty one and X1 read as 0, and the leading blank of the next to last is skipped.
  const char* ethnicities[] = {"", "56", "57", "60", "80", "83", "84", " 8", "X1"};
  // The seed is fixed, so a failure comes back with the same records when the test is run again.
  std::mt19937 random(22);
  std::vector<Line> records;
  for (int i = 0; i < 4000; ++i) {
    std::vector<std::string> s;
    // Gives 1 to 6 slots. They are drawn with repetition, so a record can hold the same item
    // twice, and a blank slot is among the choices.
    const int filled = 1 + static_cast<int>(random() % 6);
    for (int k = 0; k < filled; ++k) s.push_back(slots[random() % slots.size()]);
    // The sex is F, M or blank, picked by indexing the three-character literal; the quotes around
    // cod_etni keep a leading blank in the value.
    records.push_back(rec(fmt::format("edad={} sexo={} cod_etni='{}'", ages[random() % std::size(ages)],
                                      "FM "[random() % 3], ethnicities[random() % std::size(ethnicities)]),
                          s));
  }
  // A year table numbers at most 99 records: the records go through in tables of 99.
  fixtures::TempFolder tmp;
  for (size_t first = 0; first < records.size(); first += 99) {
    // The end is capped by the number of records: 4000 make 40 tables of 99 and a last one of 40.
    const std::vector<Line> part(records.begin() + static_cast<long>(first),
                                 records.begin() + static_cast<long>(std::min(records.size(), first + 99)));
    const dbf::Table table = dbf::Table::open(fixtures::write_year_table(tmp.path(), "vok", 2019, part), dbf::Access::ReadOnly);
    // The periods lie on both sides of the rule changes: 2013 and 2015 share an era but differ
    // from 2014 on, 2017 is taken before and from August, and 2019 stands for the last era.
    for (const RuleContext context : {year(2013), year(2015), period(2017, 3, 2017, 7), period(2017, 8, 2017, 9), year(2019)}) {
      const AnalyticEra era = analytic_era(context.period_end / 100);
      for (const bool extramural : {false, true}) {
        const RuleTable derived = extramural_rules(regular_analytic_rules(era), era);
        const PlainReading plain(extramural ? derived : regular_analytic_rules(era), context);
        // Starts empty for each combination of period and plan, since count adds to whatever the
        // map holds.
        std::map<std::string, double> want;
        RecordItems items(table);
        table.scan([&](const dbf::Row& row) {
          items.load(row);
          plain.count(items, want);
        });
        // Both sides cover the same records, one from the file and one through the runner. The
        // whole maps are compared, so a counter missing on either side fails as well as a wrong
        // count.
        EXPECT_EQ(fixtures::run_rules(analytic_plan(era, extramural), part, context),
                  fixtures::RuleTotals(want.begin(), want.end()))
            << context.period_end << (extramural ? " extramural" : " regular") << ", records from " << first;
      }
    }
  }
}

}  // namespace
}  // namespace vok::talvero
