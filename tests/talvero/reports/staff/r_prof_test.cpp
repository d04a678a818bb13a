// Staff productivity (40a): its rule table checked against the lists it stands for and
// counted case by case through the rule test runner, and the report end to end, records
// of a year table to the written workbook read back by an independent reader.

#include "talvero/reports/staff/r_prof.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "talvero/records/rule_table.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// The codes each rule names, in table order, and whether a rule names one twice.
TEST(StaffProductivityRules, TheListsHoldTheirCodesOnceEach) {
  const RuleTable table = RuleTable::parse("r_prof.rules", r_prof_rules());
  // Each inner vector holds one entry per code list of a rule, so a rule that joins a code and a
  // next-slot code gives two sizes, and a rule without a code predicate gives an empty vector.
  std::vector<std::vector<size_t>> sizes;
  for (const CountingRule& rule : table.rules) {
    std::vector<size_t> of_rule;
    for (const RulePredicate& p : rule.predicates) {
      // Predicates of other kinds are left out of the sizes, which is why the rule for animal
      // sheets stands as {} in the expected table.
      if (p.kind != RulePredicate::Kind::Code && p.kind != RulePredicate::Kind::NextCode) continue;
      // A set drops repeats, so it is smaller than the list when a code is named twice. The check
      // is not fatal: the sizes are still collected, and the message gives the line in the rule
      // table.
      EXPECT_EQ(std::set<std::string>(p.codes.begin(), p.codes.end()).size(), p.codes.size()) << "line " << rule.line;
      of_rule.push_back(p.codes.size());
    }
    sizes.push_back(of_rule);
  }
  // Home visit, the three conditions without it, REL.ATEN, animals, APP, OTROS with the
  // slot's own lab value, with the next slot's, and the two pairs.
  EXPECT_EQ(sizes, (std::vector<std::vector<size_t>>{{1}, {1}, {1}, {1}, {10}, {}, {44}, {29}, {12}, {1, 1}, {1, 4}}));
}

// Each case puts a single record through the whole rule table, so a counter that another rule
// raises by mistake shows up too. Lab values stand in the last three characters of a slot: "DU525
// 3  " carries 3. With U525 at 3 and U521 at 4 in one record, col06 is 3 and not 7, because the
// first match alone adds.
TEST(StaffProductivityRules, EachCounterAddsWhatItsRecordsHold) {
  const struct {
    const char* what;
    const char* fields;
    std::vector<std::string> slots;
    // A counter that is expected to stay 0 is left out here, so {} means that the record counts
    // nowhere. For U4152 with lab value 2 before a slot with 5, col09 is 7: one list adds the
    // slot's own 2 and the other the next slot's 5.
    fixtures::RuleTotals counts;  // the counters that are not 0
  } cases[] = {
      {"new", "servicio=N", {"DZ000     "}, {{"col01", 1}, {"col02", 1}, {"col03", 1}}},
      {"continuing", "servicio=C", {}, {{"col02", 1}, {"col04", 1}}},
      {"re-entry", "servicio=R", {}, {{"col01", 1}, {"col02", 1}, {"col05", 1}}},
      {"another condition", "servicio=X", {"DZ000     "}, {}},
      {"a home visit is only a visit", "servicio=N", {"DZ000     ", "PU153     "}, {{"col07", 1}}},
      {"the first REL.ATEN slot", "", {"DZ000     ", "DU525  3  ", "", "DU521  4  "}, {{"col06", 3}}},
      {"a lab value that is no number", "", {"DU525  A  "}, {}},
      {"an animal sheet", "fichafam=AAA0001", {"DZ000     "}, {{"col10", 1}}},
      {"a pair adds U0109's lab value", "fichafam=APP0001", {"DU100     ", "DU0109 12 "}, {{"col08", 1}, {"col09", 12}}},
      {"APP once per record", "fichafam=APP0001", {"DU124     ", "DU1245    "}, {{"col08", 1}}},
      {"codes compare as whole slots", "fichafam=APP0001", {"DU12      ", "DU4061X 5 "}, {}},
      {"next slot's lab value", "fichafam=APP0001", {"DU404  9  ", "DZ000  7  "}, {{"col09", 7}}},
      {"no slot after slot 6", "fichafam=APP0001", {"DZ000  1  ", "", "", "", "", "DU404  1  "}, {}},
      {"U4152 is in both OTROS lists", "fichafam=APP0001", {"DU4152 2  ", "DZ000  5  "}, {{"col09", 7}}},
      {"the first own-lab slot only", "fichafam=APP0001", {"DU244  2  ", "DU245  3  "}, {{"col09", 2}}},
      {"U233 before U0092 adds its own", "fichafam=APP0001", {"DU233  6  ", "DU0092 8  "}, {{"col09", 6}}},
      {"U233 before another code", "fichafam=APP0001", {"DU233  6  ", "DU0093 8  "}, {}},
      {"no APP or OTROS on a patient record, REL.ATEN and visits on any",
       "fichafam=HC001",
       {"DU100     ", "DU0109 12 ", "DU244  2  ", "DU525  3  ", "DU153     "},
       {{"col06", 3}, {"col07", 1}}},
  };
  // The default servicio=X comes before the case's own fields, so a servicio given by the case
  // takes its place; the first case relies on this to count as new.
  for (const auto& c : cases) {
    // No condition at the service unless the case gives one.
    const fixtures::RuleTotals totals =
        fixtures::run_rules(r_prof_rules(), {rec(std::string("servicio=X ") + c.fields, c.slots)});
    // The runner reports all ten counters, zeros included. This is checked apart because nonzero()
    // drops the zeros, and a counter missing from the rule table would otherwise look like one
    // that stayed 0.
    EXPECT_EQ(totals.size(), 10u);
    EXPECT_EQ(fixtures::nonzero(totals), c.counts) << c.what;
  }
}

// Establishment 1 of sector 1, establishment 2 of sector 0; professions "05" and "07" of
// which profesio lacks "07"; three staff members of whom one has no profession row.
class StaffProductivityTest : public AttendanceTest {
 protected:
  // The catalogs must be in the session's folder before a test runs the report. They list staff
  // 222 before 111, so the order of the report's rows can't come from the order of the catalog.
  void SetUp() override {
    AttendanceTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so this override has to look for
    // it and stop as well.
    if (IsSkipped()) return;
    write_record_catalogs(folder,
                          {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1",
                           "000000002|PS DOS|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|3|0"},
                          {"80|MESTIZO|08"},
                          {"00000000000|CODPSAL EN BLANCO|00", "22222222222|ROJAS ANA|05", "11111111111|PAZ LUIS|05",
                           "33333333333|SOTO EVA|07"});
    // The name is longer than its column: the report shows its first 25 characters, "ENFERMERA (O)
    // CON UN NOMB". With "05" as the single row, a lookup of "07" finds nothing.
    write_indexed(folder.datos() / "profesio.dbf", field_defs(kProfesio),
                  {"05|ENFERMERA (O) CON UN NOMBRE MUY LARGO"}, kProfesio.key);
  }
  // Reads one row of the first sheet up to column M, 13 cells: three texts and the ten counters.
  // Cells covered by a merge come back as empty strings, while unmerged cells without a value read
  // "blank".
  std::vector<std::string> row(const Listing& book, int r) const { return book.parsed[0].row(r, 'M'); }
};

// Covers the order of the rows, the catalog lookups that fail and the sums. The record of
// establishment 2 must stay out: with it the total of visits would be 6 instead of 5.
TEST_F(StaffProductivityTest, StaffRowsByProfessionAndCodeUnderTheirEntitysTotal) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 edad=150 ";
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec(at + "plaza=22222222222 servicio=N"), rec(at + "plaza=11111111111 servicio=C"),
                              rec(at + "plaza=22222222222 servicio=R", {"DU525  3  "}),
                              rec(at + "plaza=44444444444 servicio=N"),  // no staff row
                              rec(at + "plaza=44444444444 servicio=C"),
                              rec(at + "plaza=33333333333 servicio=X"),  // no profession row, nothing counted
                              rec("cod_estab=000000002 fecha=2019-03-02 plaza=11111111111 servicio=N")});
  r_prof(folder.session, "10901");
  const Listing book(read_back(out()));

  // This has to be fatal, since the checks below index the first sheet.
  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  EXPECT_EQ(book.cells[0].at("A3"), "s:'NUMERO DE ATENDIDOS Y ATENCIONES'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'SEGÚN PERSONAL DE SALUD (RESPONSABLE DE LA ATENCION)'");
  EXPECT_EQ(book.merges[0], (std::vector<std::string>{"A3:M3", "A4:M4", "A5:M5", "D7:E7", "F7:H7", "I7:M7"}));
  EXPECT_EQ(row(book, 7), (std::vector<std::string>{"blank", "blank", "blank", "s:'TOTAL'", "", "s:'ACUDEN AL SERVICIO'",
                                                     "", "", "s:'ACTIVIDADES'", "", "", "", ""}));
  EXPECT_EQ(row(book, 8), (std::vector<std::string>{"s:'PROFESIÓN'", "s:'Cod.P.Salud'", "s:'NOMBRE'", "s:'ATEND'",
                                                     "s:'ATENC'", "s:'NUEVO'", "s:'CONTI'", "s:'REING'",
                                                     "s:'REL.ATEN'", "s:'VISITA-D'", "s:'APP'", "s:'OTROS'",
                                                     "s:'ANIMALES'"}));
  const std::vector<std::string> zeros(10, "n:0");
  // Joins the three text cells and the ten counters into one expected row. The arguments are taken
  // by value, so the shared zeros vector is not changed.
  const auto with = [](std::vector<std::string> texts, std::vector<std::string> counts) {
    texts.insert(texts.end(), counts.begin(), counts.end());
    return texts;
  };
  // The total sums the staff rows below it. ATEND is 3 from the two N records and the R record,
  // ATENC is 5 because the two C records join them, and REL.ATEN is the lab value 3 of the single
  // U525 slot.
  EXPECT_EQ(row(book, 10), with({"s:'TOTAL GENERAL ...'", "blank", "blank"},
                                {"n:3", "n:5", "n:2", "n:2", "n:1", "n:3", "n:0", "n:0", "n:0", "n:0"}));
  // The staff code that mstrpers lacks: a blank profession, sorting first; one row.
  EXPECT_EQ(row(book, 11), with({"blank", "s:'44444444444'", "blank"},
                                {"n:1", "n:2", "n:1", "n:1", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0"}));
  // Within a profession the rows go by staff code, so 111 comes before 222. A continuing patient
  // counts under ATENC and CONTI but not under ATEND.
  EXPECT_EQ(row(book, 12), with({"s:'ENFERMERA (O) CON UN NOMB'", "s:'11111111111'", "s:'PAZ LUIS'"},
                                {"n:0", "n:1", "n:0", "n:1", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0"}));
  // Two records of one staff member make one row: N and R give ATEND 2 and ATENC 2, one each under
  // NUEVO and REING, and the lab value 3 comes from the R record.
  EXPECT_EQ(row(book, 13), with({"s:'ENFERMERA (O) CON UN NOMB'", "s:'22222222222'", "s:'ROJAS ANA'"},
                                {"n:2", "n:2", "n:1", "n:0", "n:1", "n:3", "n:0", "n:0", "n:0", "n:0"}));
  // The profession cell is blank, yet the row comes after those of "05", so rows sort by the
  // profession's code "07" and not by the name shown. A record that raises no counter still gives
  // its staff member a row.
  EXPECT_EQ(row(book, 14), with({"blank", "s:'33333333333'", "s:'SOTO EVA'"}, zeros));
}

// Three records differ in their establishment alone: the first is in sector 1, the second in
// sector 0, and the third has no row in the establishment catalog. One of the three may count.
TEST_F(StaffProductivityTest, WithEverySectorOnlySectorsOneToNineCount) {
  folder.session.state.settings._vmnivel = 1;  // the national sheet and the DISA's
  write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"34|LIMA SUR"}, kDisa.key);
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 plaza=22222222222 servicio=N"),
                              rec("cod_estab=000000002 fecha=2019-03-02 plaza=22222222222 servicio=N"),
                              rec("cod_estab=000000009 fecha=2019-03-02 plaza=22222222222 servicio=N")});
  r_prof(folder.session, "");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 2u);
  // Both sheets must agree: D10 is the total and D11 the one staff row, each with a single
  // attended patient.
  for (const auto& cells : book.cells) {
    EXPECT_EQ(cells.at("D10"), "n:1");
    EXPECT_EQ(cells.at("D11"), "n:1");
    EXPECT_EQ(cells.at("B12"), "blank");  // the body frame's last row: no other staff row
    // Row 13 lies below the frame, so the cell must be absent altogether and not merely blank.
    EXPECT_FALSE(cells.contains("B13"));
  }
}

// The counter text is matched with its padding and the dot before "de", so a change in the number
// width fails here as well.
TEST_F(StaffProductivityTest, TheProgressTextCountsWithDotDe) {
  const std::filesystem::path year = fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019, {rec("cod_estab=000000001 fecha=2019-03-02 plaza=22222222222")});
  // The callback names the source row for each new row; by returning 0 it fills the table with
  // 2000 copies of the one record.
  repeat_rows(year, 2000, [](size_t) { return 0; });
  r_prof(folder.session, "10901");
  const std::vector<std::string>& statuses = folder.ui.statuses;
  // Other texts may come before or after this one, so it is searched for in the whole list of
  // statuses.
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "- Contabilizando registros:     2000. de     2000 registros."),
            statuses.end());
}

}  // namespace
}  // namespace vok::talvero::testing
