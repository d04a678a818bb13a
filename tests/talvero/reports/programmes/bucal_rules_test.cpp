// The oral-health results report's rule tables through the rule test runner: the age
// bands, the shared lists, the cell maps of the three layouts, and each era's rows on the
// records of its acceptance cases and traps.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "talvero/reports/programmes/oral_health/r_bucal_ppr.h"
#include "tests/support/rule_runner.h"

namespace vok::talvero {
namespace {

using fixtures::rec;

// Compares four ways of grouping the same age code, where 0 means the age is in no band. The sets
// differ most at the low end: b_edad has a gap from 62 to 100 and none for age 0, nedad and gedad
// put age 0 in band 1, and edad2015 leaves only age 0 out. The era tests below depend on these
// differences.
TEST(BucalBands, EachAgeSetHasTheEdgesOfTheFormat) {
  const RuleTable shared = bucal_shared_table();
  const auto band = [&](const char* set, int64_t age) { return shared.bands.at(set).band_of(age); };
  // Each edge lies between two neighbouring cases, such as 56 and 57 or 111 and 112, so moving an
  // edge by one age breaks a row.
  const struct {
    int64_t age;
    int b_edad, nedad, gedad, edad2015;
  } cases[] = {
      {0, 0, 1, 1, 0},     {1, 1, 1, 1, 1},     {56, 1, 1, 1, 1},    {57, 2, 1, 1, 1},    {61, 2, 1, 1, 1},
      {62, 0, 1, 1, 1},    {100, 0, 1, 1, 1},   {101, 3, 1, 1, 1},   {102, 3, 1, 1, 1},   {103, 4, 2, 1, 1},
      {105, 4, 2, 1, 1},   {106, 5, 3, 1, 1},   {111, 5, 3, 1, 1},   {112, 6, 4, 2, 2},   {117, 6, 4, 2, 2},
      {118, 7, 5, 3, 3},   {129, 7, 5, 3, 3},   {130, 8, 6, 4, 4},   {159, 8, 6, 4, 4},   {160, 9, 7, 5, 5},
      {199, 9, 7, 5, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(band("b_edad", c.age), c.b_edad) << c.age;
    EXPECT_EQ(band("nedad", c.age), c.nedad) << c.age;
    EXPECT_EQ(band("gedad", c.age), c.gedad) << c.age;
    EXPECT_EQ(band("edad2015", c.age), c.edad2015) << c.age;
  }
  // The lists the tables check when they load; the gate of 2016 and of 2017 is one list.
  EXPECT_EQ(shared.lists.at("fila11").size(), 25u);
  EXPECT_EQ(shared.lists.at("fila14").size(), 8u);
  EXPECT_EQ(shared.lists.at("fila15").size(), 21u);
  const std::vector<std::string>& atendidos = shared.lists.at("atendidos");
  ASSERT_EQ(atendidos.size(), 151u);
  // A set as large as the list proves that no code is repeated.
  EXPECT_EQ(std::set<std::string>(atendidos.begin(), atendidos.end()).size(), 151u);
  for (const char* kept : {"DD3322 ", "DD3352 "}) EXPECT_EQ(std::count(atendidos.begin(), atendidos.end(), kept), 1);
  // Type and code are matched together: DD3322 is in the list and DE3322 is not, which the last
  // case of the 2017 test relies on.
  for (const char* left_out : {"DE3322 ", "DD3347 ", "DC0009 ", "DU0004 "})
    EXPECT_EQ(std::count(atendidos.begin(), atendidos.end(), left_out), 0);
}

// The cells an era's rules feed.
std::set<std::pair<BucalArray, std::pair<uint32_t, uint32_t>>> fed_cells(BucalEra era) {
  // A set, because several rules may feed one cell and only the cell matters here.
  std::set<std::pair<BucalArray, std::pair<uint32_t, uint32_t>>> cells;
  for (const CountingRule& rule : bucal_rule_table(era).rules)
    for (const std::string& target : rule.targets) {
      // A target that names no cell of the era is reported and then skipped, so the remaining
      // targets are still gathered.
      const std::optional<BucalCell> c = bucal_cell(era, target);
      EXPECT_TRUE(c) << target;
      if (c) cells.insert({c->array, {c->row, c->column}});
    }
  return cells;
}

// The cells the format leaves at 0 in each era: "row: columns" of the array.
std::map<BucalArray, std::map<uint32_t, std::vector<uint32_t>>> cells_that_stay_zero(BucalEra era) {
  std::map<BucalArray, std::map<uint32_t, std::vector<uint32_t>>> zero;
  // The gaps follow the column blocks of each band. Before 2016, row 16 has four columns per band
  // and leaves the second and third at zero: 2, 3, then 6, 7. In 2016 the even columns are the
  // second of each pair. From 2017, columns 2, 5, 8 and so on are the middle of each block of
  // three, and 16 to 18 are the whole sixth block. A rule that starts feeding one of these cells
  // needs its column removed here.
  switch (era) {
    case BucalEra::Before2016: {
      auto& ppr = zero[BucalArray::bucal_ppr];
      for (const uint32_t r : {11u, 12u}) ppr[r] = {2, 4, 6, 8, 10};
      ppr[16] = {2, 3, 6, 7, 10, 11, 14, 15, 18, 19};
      ppr[19] = {2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20};
      for (const uint32_t r : {18u, 20u, 21u, 22u, 23u, 24u, 25u}) ppr[r] = {4, 8, 12, 16, 20};
      break;
    }
    case BucalEra::Year2016: {
      auto& ppr = zero[BucalArray::bucal_ppr];
      for (const uint32_t r : {11u, 12u}) ppr[r] = {2, 4, 6, 8, 10, 12, 14, 16};
      for (uint32_t r = 18; r <= 25; ++r) ppr[r] = {2, 4, 6, 8, 10, 12};
      for (const uint32_t r : {12u, 13u}) zero[BucalArray::bucal_pse][r] = {2, 4, 6};
      break;
    }
    case BucalEra::From2017: {
      auto& b = zero[BucalArray::bucal_2017];
      for (const uint32_t r : {16u, 19u, 21u, 26u, 27u, 28u, 29u}) b[r] = {2, 5, 8, 11, 14, 17};
      for (const uint32_t r : {17u, 18u, 20u, 22u, 23u, 24u, 25u}) b[r] = {16, 17, 18};
      break;
    }
  }
  return zero;
}

// Ties rules and sheets together: the cells written to the sheets must be the cells fed by rules
// plus the listed zeros, with no overlap between those two groups. Adding a rule target, a sheet
// cell or a zero therefore means keeping the other two in step, as well as the counts per sheet.
TEST(BucalLayouts, EachMapWritesItsCellsOnceAndHoldsExactlyTheFedCellsAndThoseThatStayZero) {
  const struct {
    BucalEra era;
    std::vector<size_t> cells;  // per sheet
  } eras[] = {{BucalEra::Before2016, {458}}, {BucalEra::Year2016, {439, 86}}, {BucalEra::From2017, {608}}};
  for (const auto& e : eras) {
    // Kept for the whole era, since an array cell may appear on one sheet only, while `written`
    // starts afresh for each sheet because sheets have their own coordinates.
    std::set<std::pair<BucalArray, std::pair<uint32_t, uint32_t>>> mapped;
    const auto sheets = bucal_sheets(e.era);
    // Fatal, because the loop uses the sheet's index to read e.cells.
    ASSERT_EQ(sheets.size(), e.cells.size());
    for (size_t s = 0; s < sheets.size(); ++s) {
      std::set<std::pair<uint32_t, uint32_t>> written;
      size_t count = 0;
      for_each_mapped_cell(sheets[s], [&](BucalArray array, uint32_t r, uint32_t c, SheetCell to) {
        ++count;
        EXPECT_TRUE(written.insert({to.row, to.column}).second) << sheets[s].name << " writes a cell twice";
        EXPECT_TRUE(mapped.insert({array, {r, c}}).second) << "array cell written twice";
      });
      EXPECT_EQ(count, e.cells[s]) << sheets[s].name;
      // Period, entity, criteria and, where the layout has one, the run date must not share a cell
      // with a count, or one would overwrite the other.
      std::vector<SheetCell> headings = {sheets[s].period, sheets[s].entity, sheets[s].criteria};
      if (sheets[s].run_date) headings.push_back(*sheets[s].run_date);
      for (const SheetCell& h : headings) EXPECT_FALSE(written.contains({h.row, h.column})) << sheets[s].name;
    }
    // An insert that fails below means a rule now feeds a cell listed as zero, and the message
    // names its row and column.
    auto expected = fed_cells(e.era);
    for (const auto& [array, rows] : cells_that_stay_zero(e.era))
      for (const auto& [row, columns] : rows)
        for (const uint32_t column : columns)
          EXPECT_TRUE(expected.insert({array, {row, column}}).second) << "a rule feeds " << row << ", " << column;
    // Equality works both ways: it catches a fed cell that no sheet shows and a sheet cell that is
    // neither fed nor listed as zero.
    EXPECT_EQ(mapped, expected);
  }
}

TEST(BucalLayouts, ARuleWhoseCellIsNotWrittenDoesNotLoad) {
  // Both numbers may have two digits. The refusals that follow cover a name the era's layout does
  // not have, a row outside it and a stray character after a valid name.
  EXPECT_EQ(bucal_cell(BucalEra::Year2016, "p15c10")->column, 10u);
  EXPECT_FALSE(bucal_cell(BucalEra::From2017, "p1c1"));
  EXPECT_FALSE(bucal_cell(BucalEra::Before2016, "r81c1"));
  EXPECT_FALSE(bucal_cell(BucalEra::Before2016, "r1c1x"));
}

// The non-zero cells of `era`'s table for `records`.
fixtures::RuleTotals counted(BucalEra era, const std::vector<fixtures::Line>& records) {
  // With zeros dropped, an expected list names every cell the record touches; an extra count fails
  // the case, and {} means nothing was counted.
  return fixtures::nonzero(fixtures::run_rules_table(bucal_rule_table(era), records));
}

// Band b takes columns 2b - 1 and 2b in the paired rows: age 114 is band 2 and feeds r2c3 and
// r2c4. Row 16 has four columns per band, so age 140 in band 4 starts at column 13 and its FIN
// lands in 16. Age 0 counts nowhere, as in edad2015.
TEST(BucalBefore2016, RowsCountByTheFiveBandsAndTheActivitySlots) {
  // Labs are added up in this era: 2 + 3 gives 5 in r14c5, and the participants are 8 + 2 = 10
  // because the C0009 of type P is left out. The family sheet may run on after APP140, but APP14
  // is one character short and counts nothing.
  const struct {
    const char* what;
    fixtures::Line record;
    fixtures::RuleTotals cells;
  } cases[] = {
      {"first and second application, band 2", rec("edad=114", {"DD1310 1  ", "DD1310 2  "}),
       {{"r2c3", 1}, {"r2c4", 1}}},
      {"a slot sum and a last application", rec("edad=120", {"DE2395 2  ", "DU525  3  "}), {{"r14c5", 5}, {"r14c6", 1}}},
      {"a pregnant woman of band 3", rec("edad=125 sexo=F", {"DU510  ", "DA000  G  "}), {{"r1c7", 1}}},
      {"the same man", rec("edad=125 sexo=M", {"DU510  ", "DA000  G  "}), {}},
      {"the empty age lies in no band", rec("edad=0", {"DD1310 1  ", "DD3220 1  "}), {}},
      {"a code with FIN in another slot", rec("edad=140", {"DD3220 1  ", "DZ000  FIN"}),
       {{"r16c13", 1}, {"r16c16", 1}}},
      {"participants are the labs of every D slot with the activity",
       rec("fichafam=APP140XY edad=30", {"PC0009 3  ", "DC0009 8  ", "DC0009 2  ", "DU0004    "}),
       {{"r43c1", 1}, {"r43c2", 10}}},
      {"a five-character sheet", rec("fichafam=APP14 edad=30", {"DC0009 8  ", "DU0004    "}), {}},
  };
  // Each record runs alone through the era's table, so no count can come from a neighbouring case.
  for (const auto& c : cases) EXPECT_EQ(counted(BucalEra::Before2016, {c.record}), c.cells) << c.what;
}

// Bands follow nedad, two columns each: age 125 is band 5 and gives column 9, while age 0 is band
// 1 and gives column 1. A pregnant woman counts in her band and again in column 15. The p cells
// belong to the school sheet and need both the unit and the age: 302305 at age 104 counts there,
// but age 102 or unit 303102 leaves only the r cell.
TEST(Bucal2016, RowsCountBySevenBandsWithThePregnantWomenAndTheSchoolUnit) {
  // Participants are no longer a sum: the first C0009 gives its lab 3 even though its type is P.
  // Caries still adds slots, 3 + 2 = 5, without the 4 of the type P slot. The cases with
  // establec=X count nothing in row 37, which keeps their expected lists short.
  const struct {
    const char* what;
    fixtures::Line record;
    fixtures::RuleTotals cells;
  } cases[] = {
      {"a pregnant woman's first application", rec("edad=125 sexo=F", {"DD1310 1  ", "DA000  G  "}),
       {{"r2c9", 1}, {"r2c15", 1}, {"r37c3", 1}, {"r37c6", 1}, {"r37c9", 1}, {"r37c12", 1}}},
      {"her U510", rec("edad=125 sexo=F establec=C", {"DU510  ", "DA000  G  "}),
       {{"r1c9", 1}, {"r37c9", 1}, {"r37c12", 1}}},
      {"the empty age lies in band 1", rec("edad=0 sexo=M establec=X", {"DD1310 1  "}), {{"r2c1", 1}}},
      {"school health, 3-5 years", rec("edad=104 sexo=M establec=X cod_servsa=302305", {"DD0120 1  "}),
       {{"r3c3", 1}, {"p2c1", 1}}},
      {"school health, 2 years", rec("edad=102 sexo=M establec=X cod_servsa=302305", {"DD0120 1  "}), {{"r3c1", 1}}},
      {"another unit", rec("edad=104 sexo=M establec=X cod_servsa=303102", {"DD0120 1  "}), {{"r3c3", 1}}},
      {"participants are the own lab of the first C0009, whatever its type",
       rec("fichafam=APP140 edad=30 sexo=M establec=X", {"PC0009 3  ", "DC0009 8  ", "DU0004    "}),
       {{"r35c1", 1}, {"r35c2", 3}}},
      {"caries by sex, summed", rec("edad=108 sexo=F establec=X cod_servsa=302305", {"DK021  3  ", "DK040  2  ", "PK03   4  "}),
       {{"p15c3", 1}, {"p15c4", 5}}},
  };
  for (const auto& c : cases) EXPECT_EQ(counted(BucalEra::Year2016, {c.record}), c.cells) << c.what;
}

// Paired columns follow b_edad here, so age 108 is band 5 and feeds r5c9 and r5c10, and age 102 is
// band 3 and feeds r5c5. Unlike 2016, a pregnant woman leaves her band: at 120 she counts in r2c19
// and not in r2c13. A man with the same A000 G gets neither of those cells, yet still counts in
// row 40.
TEST(Bucal2017, RowsCountByNineBandsOwnLabsAndTheAttendedGate) {
  // An own lab is one slot's value, not a sum. Which code supplies it does not depend on slot
  // order: D1351 in slot 3 wins over U502 in slot 1 and gives 5. Within one code the first slot
  // wins whatever its type, so PD1351 gives 2 before DD1351 gives 3.
  const struct {
    const char* what;
    // Row 40 is the attended gate. With establec=N the man of 120 feeds columns 3, 6, 9 and 12,
    // with establec=C the woman feeds only 9 and 12, and X feeds none. One excluded lab or code in
    // another slot empties the whole row while row 2 still counts.
    fixtures::Line record;
    fixtures::RuleTotals cells;
  } cases[] = {
      {"row 5's own lab", rec("edad=108 establec=X", {"DD1351 3  "}), {{"r5c9", 3}}},
      {"with FIN in another slot", rec("edad=108 establec=X", {"DD1351 3  ", "DZ000  FIN"}), {{"r5c9", 3}, {"r5c10", 1}}},
      {"the first present code gives the own lab", rec("edad=102 establec=X", {"DU502  2  ", "", "DD1351 5  "}),
       {{"r5c5", 5}}},
      {"the own lab's slot is the first whose code begins so", rec("edad=102 establec=X", {"PD1351 2  ", "DD1351 3  "}),
       {{"r5c5", 2}}},
      {"attended, new", rec("edad=120 sexo=M establec=N", {"DD1310 1  ", "DA000  G  "}),
       {{"r40c3", 1}, {"r40c6", 1}, {"r40c9", 1}, {"r40c12", 1}}},
      {"attention, continuing", rec("edad=120 sexo=F establec=C", {"DD1310 1  ", "DA000  G  "}),
       {{"r2c19", 1}, {"r40c9", 1}, {"r40c12", 1}}},
      {"an excluded lab", rec("edad=120 sexo=F establec=N", {"DD1310 1  ", "DA000  G  ", "DZ000  D1 "}), {{"r2c19", 1}}},
      {"an excluded code anywhere", rec("edad=120 sexo=M establec=N", {"DD1310 1  ", "PXU159 1  "}), {{"r2c13", 1}}},
      {"the empty age: no band, age group 1", rec("edad=0 establec=N", {"DD1310 1  ", "DD3410 1  "}),
       {{"r19c1", 1}, {"r19c3", 1}, {"r40c1", 1}, {"r40c7", 1}}},
      {"row 13's second column takes G without FIG", rec("edad=108 sexo=M establec=X", {"DD7140 2  ", "DA000  FIN", "DA000  G  "}),
       {{"r13c10", 1}}},
      {"the 9-character item leaves the lab's third character", rec("edad=120 establec=X", {"DD3230 1C ", "DA000  IA "}), {}},
      {"group activities", rec("fichafam=APP144 establec=X", {"DC0009 25 ", "DU0004    "}), {{"r36c1", 1}, {"r36c2", 25}}},
      {"small letters", rec("fichafam=app144 establec=X", {"DC0009 25 ", "DU0004    "}), {}},
      {"prostheses of both kinds", rec("establec=X", {"DD5110 IP ", "DD5120 IP "}), {{"r30c1", 1}, {"r30c2", 1}}},
      {"prostheses of one kind count once", rec("establec=X", {"DD5110 IP ", "DD5213 IP "}), {{"r30c1", 1}}},
      {"DE3322 counts in row 23 but passes no gate", rec("edad=120 establec=N", {"DE3322 1  ", "DA000  IA "}),
       {{"r23c7", 1}}},
  };
  // Expected lists are complete here too: DE3322 must give r23c7 and nothing in row 40.
  for (const auto& c : cases) EXPECT_EQ(counted(BucalEra::From2017, {c.record}), c.cells) << c.what;
}

}  // namespace
}  // namespace vok::talvero
