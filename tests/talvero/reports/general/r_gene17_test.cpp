// r_gene17: its rule tables through the rule test runner, and both variants end to end,
// records of a year table to the written workbook: the rows an entity's first counted record
// makes, their order by descending total, and a column for every age group of the set.

#include "talvero/reports/general/r_gene17.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

TEST(Gene17RuleTables, VisitsByTheFirstTypeDSlotOf99344) {
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;
  } cases[] = {
      {{"D99344 2  ", "", "D99344 1  "}, {{"row2", 1}}},  // visit 2: not a first visit
      {{"", "P99344 1  "}, {}},
      {{"D99344 1  "}, {{"row1", 1}, {"row2", 1}}},
      {{"D99344  1 "}, {{"row1", 1}, {"row2", 1}}},  // leading blanks of the lab value ignored
      {{"D99344    ", "D99344 1  "}, {}},              // the visit slot reads 0
      {{"D99344 X1 "}, {}},
      {{"D993441 3 "}, {}},
      {{"D99344 3  "}, {{"row2", 1}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_gene17_a_rules(), {rec("", c.slots)})), c.counts)
        << c.slots.back();
}

TEST(Gene17RuleTables, ReferralsByTheLastCodeElseTheLastValueAndOnce) {
  const struct {
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;
  } cases[] = {
      {{"", "DA970  TC ", "", "", "PZ000  CR "}, {{"row5", 1}}},  // CONTRAREFERENCIA
      {{"DU328    ", "", "DU329    "}, {{"row2", 1}}},              // TRANSFERIDO
      {{"DU329    ", "DU328    "}, {{"row1", 1}}},
      {{"RU328    "}, {}},
      {{"RU328  RF "}, {{"row4", 1}}},                  // the value of a slot of any type
      {{"DU328    ", "DA970  CR "}, {{"row1", 1}}},    // a code and a value: the code's row alone
      {{"DU329  TC "}, {{"row2", 1}}},
      {{"DA970  TCX"}, {}},                            // values compare whole
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixtures::nonzero(fixtures::run_rules(r_gene17_b_rules(), {rec("", c.slots)})), c.counts)
        << c.slots.back();
}

class Gene17Test : public AttendanceTest {
 protected:
  // The workbook of `variant` over `records` of establishment 1 in March 2019.
  Listing run(std::string_view variant, const std::vector<fixtures::Line>& records) {
    fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
    r_gene17(folder.session, variant);
    return Listing(read_back(out()));
  }
  static fixtures::Line visit(int edad, std::vector<std::string> slots) {
    return rec("cod_estab=000000001 fecha=2019-03-02 edad=" + std::to_string(edad), std::move(slots));
  }
  static std::vector<std::string> row(const Listing& book, int r) { return book.parsed[0].row(r, 'D'); }
};

TEST_F(Gene17Test, VisitsTotalFirstWhenSomeVisitIsNoFirstVisit) {
  const Listing book =
      run("A", {visit(5, {"D99344 1  "}), visit(150, {"D99344 3  "}), visit(150, {"D99344 1  "}),
                visit(150, {"", "P99344 1  "})});
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A3"), "blank");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'VISITA FAMILIAR INTEGRAL'");
  EXPECT_EQ(row(book, 7), (std::vector<std::string>{"blank", "blank", "blank", "blank"}));
  EXPECT_EQ(row(book, 8), (std::vector<std::string>{"s:'DESCRIPCIÓN'", "s:'TOTAL'", "s:'MEN'", "s:'MAY'"}));
  EXPECT_EQ(row(book, 10), (std::vector<std::string>{"s:'TOTAL VISITAS'", "n:3", "n:1", "n:2"}));
  EXPECT_EQ(row(book, 11), (std::vector<std::string>{"s:'PRIMERA VISITA'", "n:2", "n:1", "n:1"}));

  // Only first visits: the two rows are equal and keep the order they are made in.
  const Listing first = run("A", {visit(5, {"D99344 1  "})});
  EXPECT_EQ(row(first, 10), (std::vector<std::string>{"s:'PRIMERA VISITA'", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(row(first, 11), (std::vector<std::string>{"s:'TOTAL VISITAS'", "n:1", "n:1", "n:0"}));
}

TEST_F(Gene17Test, ReferralsMakeAllSixRowsAndRankThem) {
  const Listing book = run("B", {visit(5, {"", "DA970  TC ", "", "", "PZ000  CR "}), visit(150, {"DA970  CR "}),
                                 visit(150, {"DU328    ", "", "DU329    "}), visit(5, {"DU328    ", "DA970  CR "}),
                                 visit(5, {"RU328    "})});
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A4"), "s:'REFERENCIA Y CONTRAREFERENCIA'");
  const std::vector<std::vector<std::string>> rows = {
      {"s:'TOTAL GENERAL ...'", "n:4", "n:2", "n:2"},
      {"s:'CONTRAREFERENCIA'", "n:2", "n:1", "n:1"},
      {"s:'DERIVADO'", "n:1", "n:1", "n:0"},  // equal counts in the order of their codes
      {"s:'TRANSFERIDO'", "n:1", "n:0", "n:1"},
      {"s:'REFERENCIA'", "n:0", "n:0", "n:0"},
      {"s:'TRANSFERENCIA CONFIRMADA'", "n:0", "n:0", "n:0"},
  };
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(row(book, static_cast<int>(10 + r)), rows[r]) << r;

  // A record whose age lies in no group still makes the entity's rows, all zeros.
  const Listing outside = run("B", {visit(0, {"DU328    "})});
  EXPECT_EQ(row(outside, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(row(outside, 15), (std::vector<std::string>{"s:'TRANSFERIDO'", "n:0", "n:0", "n:0"}));
}

TEST_F(Gene17Test, EveryGroupOfTheSetGetsItsColumn) {
  std::vector<std::string> etareo;
  for (int g = 1; g <= 5; ++g) etareo.push_back(fmt::format("905|{}|G{}|G{}|{}|{}", g, g, g, g * 10 - 9, g * 10));
  for (int g = 1; g <= 12; ++g) etareo.push_back(fmt::format("912|{}|H{}|H{}|{}|{}", g, g, g, g, g));
  write_indexed(folder.datos() / "etareo.dbf", kEtareoFields, etareo, "eta_cod");
  folder.session.state.settings._vmgrupoetareo = "905";
  const Listing five = run("A", {visit(45, {"D99344 2  "})});
  EXPECT_EQ(five.parsed[0].row(8, 'H'), (std::vector<std::string>{"s:'DESCRIPCIÓN'", "s:'TOTAL'", "s:'G1'", "s:'G2'",
                                                                   "s:'G3'", "s:'G4'", "s:'G5'", ""}));
  EXPECT_EQ(five.parsed[0].row(10, 'G'),
            (std::vector<std::string>{"s:'TOTAL VISITAS'", "n:1", "n:0", "n:0", "n:0", "n:0", "n:1"}));

  folder.session.state.settings._vmgrupoetareo = "912";
  const Listing twelve = run("A", {visit(12, {"D99344 2  "})});
  EXPECT_EQ(twelve.cells[0].at("N8"), "s:'H12'");
  EXPECT_EQ(twelve.cells[0].at("N10"), "n:1");
  EXPECT_EQ(twelve.cells[0].at("B10"), "n:1");
}

// Activity sheets count like any record; the visits' progress text has ". de " where the
// referrals' has " de ".
TEST_F(Gene17Test, ActivitySheetsCountAndEachVariantHasItsProgressText) {
  const std::vector<fixtures::Line> records = {
      visit(5, {"DA970     "}),
      rec("cod_estab=000000001 fecha=2019-03-02 edad=5 fichafam=APP0001", {"D99344 1  ", "DA970  RF "})};
  const struct {
    const char* variant;
    const char* of;
    const char* counted;
  } cases[] = {{"A", ". de ", "s:'PRIMERA VISITA'"}, {"B", " de ", "s:'TOTAL GENERAL ...'"}};
  for (const auto& c : cases) {
    folder.ui.statuses.clear();
    const std::filesystem::path year = fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
    repeat_rows(year, 2001, [](size_t i) { return i == 2000 ? 1 : 0; });
    r_gene17(folder.session, c.variant);
    const Listing book(read_back(out()));
    EXPECT_EQ(row(book, 10), (std::vector<std::string>{c.counted, "n:1", "n:1", "n:0"})) << c.variant;
    const std::string progress = fmt::format("- Contabilizando registros:     2000{}    2001 registros.", c.of);
    EXPECT_NE(std::find(folder.ui.statuses.begin(), folder.ui.statuses.end(), progress), folder.ui.statuses.end())
        << c.variant;
  }
}

TEST_F(Gene17Test, AnUnknownVariantWritesNoSheet) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {visit(5, {"D99344 1  "})});
  r_gene17(folder.session, "C");
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
