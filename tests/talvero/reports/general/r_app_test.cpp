// r_app: its rule tables against the lists they stand for, the pairs through the rule test
// runner, and each variant end to end, records of a year table to the written workbook.

#include "talvero/reports/general/r_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "talvero/records/rule_table.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// What a table holds: its rules, the targets in order, the distinct codes of its slot
// predicates, and whether its last rule holds for every record.
struct TableShape {
  // Set against the number of distinct codes, this shows whether rules and codes pair off one to
  // one, as in variant C with 7 of each.
  size_t rules = 0;
  std::vector<std::string> targets;
  // A set, so a code named by two rules is held once here but counted twice in codes_named. The
  // two sizes agree only if no code is repeated.
  std::set<std::string> codes;
  size_t codes_named = 0;
  bool last_holds_always = false;
};

// Parses the rules and flattens them, so a test can compare a whole table with its list without
// going through the predicates itself. The text must hold at least one rule, because the last one
// is read at the end.
TableShape shape_of(std::string_view text) {
  const RuleTable table = RuleTable::parse("r_app", text);
  TableShape shape;
  shape.rules = table.rules.size();
  for (const CountingRule& rule : table.rules) {
    shape.targets.insert(shape.targets.end(), rule.targets.begin(), rule.targets.end());
    for (const RulePredicate& p : rule.predicates) {
      // Other predicate kinds carry conditions that are not part of the activity lists, so they
      // must not enter the code counts.
      if (p.kind != RulePredicate::Kind::SlotCode) continue;
      shape.codes.insert(p.codes.begin(), p.codes.end());
      shape.codes_named += p.codes.size();
    }
  }
  const CountingRule& last = table.rules.back();
  // The True predicate must stand alone: beside a second predicate the rule could still fail, and
  // would be no catch-all.
  shape.last_holds_always = last.predicates.size() == 1 && last.predicates[0].kind == RulePredicate::Kind::True;
  return shape;
}

// For the lists of A and B, of C and of B's rows, equal distinct and named counts prove that no
// code stands in two places, so the order of those rules cannot change which code wins.
TEST(AppRuleTables, HoldTheListsOfTheirVariants) {
  const TableShape ab = shape_of(r_app_pairs_ab_rules());
  EXPECT_EQ(ab.targets, (std::vector<std::string>{"pair1", "pair2", "pair3", "pair4"}));
  EXPECT_EQ(ab.codes.size(), 14u);
  EXPECT_EQ(ab.codes_named, 14u);

  const TableShape c = shape_of(r_app_pairs_c_rules());
  EXPECT_EQ(c.rules, 7u);
  EXPECT_EQ(c.codes.size(), 7u);
  EXPECT_EQ(c.codes_named, 7u);

  const TableShape b = shape_of(r_app_rows_b_rules());
  EXPECT_EQ(b.rules, 18u);
  EXPECT_EQ(b.codes.size(), 29u);
  EXPECT_EQ(b.codes_named, 29u);
  EXPECT_EQ(b.targets.back(), "row18");
  // The catch-all is what sends a record with no known second slot to OTROS, and it has to be last
  // or it would take the records of the rules after it.
  EXPECT_TRUE(b.last_holds_always);

  const TableShape d = shape_of(r_app_rows_d_rules());
  EXPECT_EQ(d.rules, 5u);
  EXPECT_EQ(d.codes, (std::set<std::string>{"U114", "U0040", "U0034", "U0041", "U0042"}));
  const TableShape e = shape_of(r_app_rows_e_rules());
  EXPECT_EQ(e.rules, 5u);
  EXPECT_EQ(e.codes.size(), 5u);
  // Variant E has no catch-all: an activity outside its five codes gets no row at all instead of
  // falling into a remainder row.
  EXPECT_FALSE(e.last_holds_always);
}

// U124 and U1245 both count in pair3 while the shorter U12 does not, and type P counts like type
// D. Each hit adds 1 although the lab value is 3, so these rules count records; participants are
// not part of their totals.
TEST(AppRuleTables, PairsReadTheWholeCodeOfSlotOne) {
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;
  } cases[] = {
      {{"DU124  3  "}, {{"pair3", 1}}},
      {{"PU1245 3  "}, {{"pair3", 1}}},
      {{"DU12   3  "}, {}},
      {{"DC0001 3  ", "DU124  3  "}, {}},  // slot 2 holds no activity
      {{"DC0008    "}, {{"pair4", 1}}},
  };
  // Targets at 0 are dropped before the comparison, so an empty expectation means that no pair was
  // counted.
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_app_pairs_ab_rules(), {rec("", c.slots)})), c.counts)
        << c.slots[0];
}

class AppTest : public AttendanceTest {
 protected:
  void SetUp() override {
    AttendanceTest::SetUp();
    if (IsSkipped()) return;
    // Only APP0001 has a description. Other places, such as APP0009, stay unknown to the catalog
    // so that their blank label can be tested.
    write_indexed(folder.datos() / "tabvar.dbf", field_defs(kTabvar), {"APP0001|LOCAL COMUNAL"}, kTabvar.key);
  }
  // The workbook of `variant` over `records` of establishment 1 in March 2019.
  Listing run(std::string_view variant, const std::vector<fixtures::Line>& records) {
    // A later call in the same test replaces the records of the earlier one: the D totals below
    // hold D's three sheets only. The table must be written before the report runs.
    fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
    r_app(folder.session, variant);
    return Listing(read_back(out()));
  }
  static fixtures::Line sheet(const std::string& fields, std::vector<std::string> slots) {
    return rec("cod_estab=000000001 fecha=2019-03-02 " + fields, std::move(slots));
  }
  static std::vector<std::string> row(const Listing& book, int r, char last) { return book.parsed[0].row(r, last); }
};

// Only the two APP sheets count, though the other three carry the same slots. The first goes to
// pair 1 with 12 participants; the second has no slot 2, so it lands on OTROS, in pair 3 with 4.
TEST_F(AppTest, TargetsOfSlotTwoAndOtherwiseOtros) {
  const Listing book = run("B", {sheet("fichafam=APP0001", {"DC0009 12 ", "DU0097    "}),
                                 sheet("fichafam=APP0002", {"DU1245 4  "}),
                                 sheet("fichafam=HC0001", {"DC0009 12 ", "DU0097    "}),  // a patient
                                 sheet("fichafam=AMS0001", {"DC0009 12 ", "DU0097    "}),
                                 sheet("fichafam=AAA0001", {"DC0009 12 ", "DU0097    "})});
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A3"), "s:'ACTIVIDADES PREVENTIVO PROMOCIONALES'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'DE ACUERDO A QUIEN VA DIRIGIDO'");
  EXPECT_EQ(row(book, 8, 'K'), (std::vector<std::string>{"s:'QUIENES REALIZAN LAS ACTIVIDADES'", "s:'Nro'",
                                                         "s:'PARTICIPANTES'", "s:'Nro'", "s:'PARTICIPANTES'", "s:'Nro'",
                                                         "s:'PARTICIPANTES'", "s:'Nro'", "s:'PARTICIPANTES'", "s:'Nro'",
                                                         "s:'PARTICPANTES'"}));
  EXPECT_EQ(row(book, 10, 'K'), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:1", "n:12", "n:0", "n:0", "n:1",
                                                          "n:4", "n:0", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(row(book, 11, 'C'),
            (std::vector<std::string>{
                "s:'ESN PREVENCIÓN Y CONTROL DE ENFERMEDADES  METAXÉNICAS Y OTRAS TRANSMITIDAS POR VECTORES'", "n:1",
                "n:12"}));
  EXPECT_EQ(row(book, 12, 'G'), (std::vector<std::string>{"s:'OTROS'", "n:0", "n:0", "n:0", "n:0", "n:1", "n:4"}));
}

// DC0001 belongs to no pair, yet its sheet creates the LOCAL COMUNAL row, which is filled with
// zeros. DC0009 at the unknown place is the single activity in the total.
TEST_F(AppTest, PlacesRowsAreMadeByActivitiesOfNoPairAndTheFifthPairStaysEmpty) {
  const Listing book = run("A", {sheet("fichafam=APP0001", {"DC0001 20 "}), sheet("fichafam=APP0009", {"DC0009    "})});
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(row(book, 7, 'K'), (std::vector<std::string>{"blank", "s:'SESION EDUCATIVA'", "", "s:'SESION DEMOSTRATIVA'",
                                                         "", "s:'CAPACITACION'", "", "s:'TALLERES'", "", "blank",
                                                         "blank"}));
  EXPECT_EQ(row(book, 10, 'K'), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:1", "n:0", "n:0", "n:0", "n:0",
                                                          "n:0", "n:0", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(row(book, 11, 'K'), (std::vector<std::string>{"s:'LOCAL COMUNAL'", "n:0", "n:0", "n:0", "n:0", "n:0",
                                                          "n:0", "n:0", "n:0", "n:0", "n:0"}));
  // A place that tabvar lacks: a blank label; a blank lab value adds no participant.
  EXPECT_EQ(row(book, 12, 'C'), (std::vector<std::string>{"blank", "n:1", "n:0"}));
}

TEST_F(AppTest, MeetingsCampaignsAndOtherActivities) {
  // Both sheets are at the same place, so the second could only show up in the counts. DC0009 is
  // no activity of variant C and leaves them unchanged.
  Listing c = run("C", {sheet("fichafam=APP0001", {"DU7533 7  "}), sheet("fichafam=APP0001", {"DC0009 7  "})});
  EXPECT_EQ(c.cells[0].at("H7"), "s:'PARTICIPACION COM.'");
  // Pair k starts at column 2k: H is column 8 and so pair 4, and N is column 14 and so pair 7, the
  // last of the seven.
  EXPECT_EQ(c.cells[0].at("N7"), "s:'EN COMUNIDAD'");
  EXPECT_EQ(row(c, 11, 'I'), (std::vector<std::string>{"s:'LOCAL COMUNAL'", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0",
                                                       "n:1", "n:7"}));
  EXPECT_EQ(c.cells[0].at("A12"), "blank");  // the body frame's last row: no row of the other sheet
  EXPECT_FALSE(c.cells[0].contains("A13"));

  // U114 in slot 1 makes a sheet a campaign and slot 2 picks its row: U0040 the NIÑO row, the
  // unlisted U0066 OTROS. The third sheet has U115 and is dropped, which leaves 2 campaigns and 30
  // + 5 = 35 participants.
  const Listing d = run("D", {sheet("fichafam=APP0001", {"DU114  30 ", "DU0066    "}),
                              sheet("fichafam=APP0001", {"DU114  5  ", "DU0040    "}),
                              sheet("fichafam=APP0001", {"DU115  5  ", "DU0040    "})});
  EXPECT_EQ(d.cells[0].at("B7"), "s:'CAMPAÑAS'");
  EXPECT_EQ(row(d, 10, 'C'), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:35"}));
  EXPECT_EQ(row(d, 11, 'C'), (std::vector<std::string>{"s:'ETAPA DE VIDA NIÑO'", "n:1", "n:5"}));
  EXPECT_EQ(row(d, 12, 'C'), (std::vector<std::string>{"s:'OTROS'", "n:1", "n:30"}));

  // One of the two activities is on E's list. The lab value 5 appears nowhere, because this
  // variant counts activities and has no participants column.
  const Listing e = run("E", {sheet("fichafam=APP0001", {"DC0009 5  "}), sheet("fichafam=APP0001", {"DC0011 5  "})});
  EXPECT_EQ(e.cells[0].at("B7"), "blank");  // no caption
  EXPECT_EQ(row(e, 8, 'C'), (std::vector<std::string>{"s:'ACTIVIDADES'", "s:'Nro'", ""}));
  EXPECT_EQ(row(e, 10, 'B'), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:1"}));
  EXPECT_EQ(row(e, 11, 'B'), (std::vector<std::string>{"s:'VISITA COMUNITARIA'", "n:1"}));
  EXPECT_EQ(e.cells[0].at("A12"), "blank");
  EXPECT_FALSE(e.cells[0].contains("A13"));
}

// Writes the table itself instead of calling run(), which would go on to read a workbook that does
// not exist.
TEST_F(AppTest, AnUnknownVariantWritesNoSheet) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {sheet("fichafam=APP0001", {"DC0009 5  "})});
  r_app(folder.session, "F");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
