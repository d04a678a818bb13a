// Stages 2 and 3 over small months: the working record table they build and the flags its
// rows carry.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "quilmaro/checks/consistencia.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/checks/working_table.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/localizacion.h"
#include "tests/quilmaro/checks/check_fixture.h"

namespace vok::quilmaro::testing {
namespace {

using fixtures::rec;

// The family number goes in unquoted, so it must hold no blanks; an empty one is allowed.
// kSheetFields comes after it and replaces the person's values: with it an AMS04 sheet carries
// flag 4 alone, without it also 7, 9, 11, 13, 35, 37 and 39.
std::string sheet(std::string_view fichafam) { return "fichafam=" + std::string(fichafam) + " " + std::string(kSheetFields); }

// The full layout must exist even without records.
TEST_F(CheckStageTest, AnEmptyMonthGivesAnEmptyTableWithEveryField) {
  write_vok_inic({});
  run_both_stages();
  const dbf::Table work = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  EXPECT_EQ(work.record_count(), 0u);
  EXPECT_EQ(work.format(), dbf::Format::FoxPro);
  std::vector<std::string> names;
  for (const auto& f : work.fields()) names.push_back(f.name);
  // After the input fields come the two taken from Final, then SW, the hundred flags and MODIFIED.
  // The offsets below follow: +2 is SW, +3 the first flag and +102 the hundredth. The field with
  // the null flags isn't part of this list.
  ASSERT_EQ(names.size(), vok_inic_fields().size() + 2 + 1 + 100 + 1);
  EXPECT_EQ(names[vok_inic_fields().size() - 1], "DIST_EESS");
  EXPECT_EQ(names[vok_inic_fields().size()], "CAT_ESTAB");
  EXPECT_EQ(names[vok_inic_fields().size() + 2], "SW");
  EXPECT_EQ(names[vok_inic_fields().size() + 3], "T_ERROR001");
  EXPECT_EQ(names[vok_inic_fields().size() + 102], "T_ERROR100");
  EXPECT_EQ(names.back(), "MODIFIED");
}

// Three records go in and two rows come out, because the first two are equal in each field. The
// third differs only in num_reg, which is enough to keep it.
TEST_F(CheckStageTest, EqualRecordsBecomeOneRowAndASoundRecordCarriesNoFlag) {
  write_vok_inic({rec(""), rec(""), rec("num_reg=2")});
  run_both_stages();
  EXPECT_EQ(flags_by_row(), (std::vector<std::set<int>>{{}, {}}));
  const dbf::Table work = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  const dbf::Row row = work.row(0);
  EXPECT_EQ(row.text(work.field("cat_estab")), "I-1  ");
  EXPECT_EQ(row.integer(work.field("ambito")), 1);
  EXPECT_EQ(row.integer(work.field("modified")), 0);
  // The text is read besides the number to make sure that the digit 0 is stored and the field
  // isn't left blank.
  EXPECT_EQ(row.text(work.field("modified")), "0");
}

// Two of the Final lines are equal and count once, and the third differs in category and ambito.
// The first record therefore gives two rows, and the second, which Final doesn't list, gives one
// with nulls: three in all.
TEST_F(CheckStageTest, FinalGivesEachRecordOncePerDistinctRowAndNullWhenItHasNone) {
  write_final({"34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1",
               "34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1",
               "34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-2|PS LIMA|NULL"});
  write_vok_inic({rec(""), rec("cod_2000=000000777")});
  run_both_stages();
  const dbf::Table work = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  ASSERT_EQ(work.record_count(), 3u);
  const dbf::Field cat = work.field("cat_estab"), ambito = work.field("ambito");
  const auto& nulls = work.null_flags_field();
  EXPECT_EQ(work.row(0).text(cat), "I-1  ");
  EXPECT_EQ(work.row(1).text(cat), "I-2  ");
  // The word NULL in a Final line becomes a real null in ambito, while the category of the same
  // row keeps its value.
  EXPECT_TRUE(work.row(1).is_null(ambito, nulls));
  EXPECT_FALSE(work.row(1).is_null(cat, nulls));
  EXPECT_TRUE(work.row(2).is_null(cat, nulls));
  EXPECT_TRUE(work.row(2).is_null(ambito, nulls));
  EXPECT_EQ(flags_by_row()[2], (std::set<int>{1}));  // 000000777 is not in Establec
}

// flags is the complete set the record must carry, so an unexpected flag fails a case just as a
// missing one does.
struct FlagCase {
  const char* what;
  std::string fields;
  std::vector<std::string> slots;
  std::set<int> flags;
};

// The cases share one month and are matched to rows by position, which works because the stages
// keep the input order and each case gives exactly one row.
TEST_F(CheckStageTest, EachRecordCarriesExactlyTheFlagsItFails) {
  // Several cases mark the edge of a rule: 83 passes as ethnicity and 84 gives flag 38, and 29
  // February fails in 2019, which isn't a leap year. In the sheet cases a lab in slot 3 fits shape
  // 3, while one in slot 5 fits no shape and gives 88 and 91.
  const std::vector<FlagCase> cases = {
      // slots
      {"slot 1 entirely blank", "", {"          "}, {16}},
      {"slot 3 entirely blank", "", {"DZ001", "DZ001", "", "DZ001"}, {}},
      {"slot 2 with a code and a blank type", "", {"DZ001", " Z001"}, {18, 19}},
      {"an inactive code in slot 4", "", {"DZ001", "", "", "DJ00X"}, {26, 50}},
      {"a code whose est is blank", "", {"DX00X"}, {}},
      {"a code TABDIAG lacks", "", {"DQ999"}, {17}},
      // activity sheets
      {"AMS04 sheet, well filled", sheet("AMS04123"), {}, {4}},
      {"AMS04 sheet with a person's fields", "fichafam=AMS04123", {}, {4, 7, 9, 11, 13, 35, 37, 39}},
      {"blank family number: activity sheet for 006 only", "fichafam= edad=0 tip_edad=", {}, {4}},
      {"blank family number: a person for 007 to 014 and 036 to 039", sheet(""), {}, {4, 8, 10, 12, 34, 36, 38}},
      {"lower-case app: a person for stage 2, an APP sheet for 088", "fichafam=app123", {}, {88}},
      // financer, ethnicity, identity, conditions
      {"financer 12", "fi=12", {}, {}},
      {"financer 1A", "fi=1A", {}, {}},
      {"financer 0", "fi=0", {}, {36}},
      {"ethnicity 010", "et=010", {}, {}},
      {"ethnicity 83", "et=83", {}, {}},
      {"ethnicity 1", "et=1", {}, {38}},
      {"ethnicity 001", "et=001", {}, {38}},
      {"ethnicity 84", "et=84", {}, {38}},
      {"identity below one thousand", "dni=PER100000999", {}, {34}},
      {"identity without PER1", "dni=PER212345678", {}, {34}},
      {"conditions C, N", "establec=C servicio=N", {}, {}},
      {"conditions N, C", "establec=N servicio=C", {}, {14}},
      // dates
      {"11 January 2019", "mes=1 dia=11", {}, {}},
      {"1 November 2019", "mes=11 dia=1", {}, {}},
      {"32 January 2019", "mes=1 dia=32", {}, {2}},
      {"29 February 2019", "mes=2 dia=29", {}, {2}},
      {"month 13", "mes=13 dia=1", {}, {2}},
      // logic checks
      {"B04X of type R", "", {"RB04X"}, {53, 59}},
      {"two-lab code in slot 1 with lab 2 blank", "", {"DL200  1  ", "DZ001"}, {83}},
      {"two-lab code in slot 6", "", {"DZ001", "DZ001", "DZ001", "DZ001", "DZ001", "DL200  1  "}, {}},
      {"activity sheet with N40", sheet("AAA1"), {"DN40X"}, {65}},
      {"APP sheet of shape 3 with a lab in slot 3", sheet("APP1"), {"DZ001  1  ", "DZ001", "       5  "}, {}},
      {"APP sheet of no shape with a lab in slot 5", sheet("APP1"), {"DZ001", "", "", "", "       5  "}, {88, 91}},
      {"APP100X sheet of shape 2", sheet("APP100X"), {"DU4152 2  ", "       3  "}, {}},
      {"APP sheet of shape 1", sheet("APP1"), {"DU1171", "DZ001"}, {}},
  };
  std::vector<fixtures::Line> lines;
  // Without its own number, a case equal to another in all fields would merge with it into one row
  // and shift the rows after it.
  for (size_t i = 0; i < cases.size(); ++i)
    lines.push_back(rec(cases[i].fields + " num_reg=" + std::to_string(i + 1), cases[i].slots));
  write_vok_inic(lines);
  run_both_stages();
  const auto rows = flags_by_row();
  // The count is asserted first because the loop below indexes rows by case.
  ASSERT_EQ(rows.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(rows[i], cases[i].flags) << cases[i].what;
}

// Where a test reads a text with its blanks removed, blanks inside the text go too: a
// one-record month with the blanks gives the flags that the same text without them gives.
TEST_F(CheckStageTest, TextsReadWithoutBlanksLoseTheBlanksInsideThemToo) {
  // The text with blanks is held to the exact flags of its row, the text without them only to the
  // watched ones. That is because other rules may read the two texts differently: the joined AMS1
  // can bring further flags of a person's fields, which say nothing about the blanks.
  const struct {
    const char* what;
    std::string with_blanks, without_blanks;
    std::vector<std::string> slots;
    std::set<int> watched, flags;
  } cases[] = {
      {"AM S1 is an AMS family number", "fichafam='AM S1'", "fichafam=AMS1", {}, {4}, {4}},
      {"A PP1 is an APP sheet and takes no shape", "fichafam='A PP1'", "fichafam=APP1", {},
       {88, 89, 90, 91, 92}, {88}},
      {"A PP1 of shape 3 passes", "fichafam='A PP1'", "fichafam=APP1", {"DZ001  1  ", "DZ001"},
       {88, 89, 90, 91, 92}, {}},
      {"ethnicity 8 3 reads 83", "et='8 3'", "et=83", {}, {38}, {}},
      {"ethnicity 0 1 reads 01", "et='0 1'", "et=01", {}, {38}, {}},
      {"ethnicity 8 4 reads 84", "et='8 4'", "et=84", {}, {38}, {38}},
      {"financer  1 reads 1", "fi=' 1'", "fi=1", {}, {36}, {}},
      {"financer  0 reads 0", "fi=' 0'", "fi=0", {}, {36}, {36}},
  };
  // This reads the flags of the first row and keeps those the case watches.
  const auto watched_flags = [this](const std::set<int>& watched) {
    const auto rows = flags_by_row();
    EXPECT_EQ(rows.size(), 1u);
    std::set<int> seen;
    // When no row came out, an empty set is walked instead of rows[0], so the failed expectation
    // above is reported without reading past the end. The conditional yields a copy that lives
    // until the loop ends.
    for (const int flag : rows.empty() ? std::set<int>{} : rows[0])
      if (watched.contains(flag)) seen.insert(flag);
    return seen;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_vok_inic({rec(c.with_blanks, c.slots)});
    run_both_stages();
    EXPECT_EQ(flags_by_row(), (std::vector<std::set<int>>{c.flags}));
    // This replaces the month just checked, and the stages build the working table anew. The flags
    // of the first text must therefore be compared before this step.
    write_vok_inic({rec(c.without_blanks, c.slots)});
    run_both_stages();
    EXPECT_EQ(watched_flags(c.watched), c.flags);
  }
}

// An establishment that Final lists twice: its record is checked once per listing, and
// both rows fail and reach Generales.
TEST_F(CheckStageTest, AnEstablishmentListedTwiceGivesTwoFlaggedRowsInGenerales) {
  // The two listings differ in category and ambito. Two equal lines would count as one, and the
  // record would give a single row.
  write_final({"34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-3|PS LIMA|1",
               "34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-4|PS LIMA|2"});
  // A blank ethnicity raises flag 38, which sends both rows on to Generales.
  write_vok_inic({rec("et=")});
  run_both_stages();
  EXPECT_EQ(flags_by_row(), (std::vector<std::set<int>>{{38}, {38}}));
  // write_generales takes its rows from the working table, so both stages have to run first.
  write_generales(session);
  const dbf::Table generales = dbf::Table::open(result_folder() / "Generales.dbf", dbf::Access::ReadOnly);
  const dbf::Field estab = generales.field("cod_2000"), cat = generales.field("cat_estab"),
                   flag = generales.field("t_error038");
  std::vector<std::string> rows;
  generales.scan([&](const dbf::Row& r) {
    rows.push_back(std::string(r.text(estab)) + "|" + std::string(dbf::trim_right(r.text(cat))) + "|" +
                   std::to_string(r.integer(flag)));
  });
  EXPECT_EQ(rows, (std::vector<std::string>{"000006208|I-3|1", "000006208|I-4|1"}));
}

// The whole list is compared, so a status that is added, dropped or moved fails the test.
TEST_F(CheckStageTest, StatusTextsComeInStageOrderWithTheirPercentages) {
  write_vok_inic({rec("")});
  run_both_stages();
  const std::string c = "Revisando la consistencia del VOK....Por favor, dejar que termine el proceso.";
  const std::string l = "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";
  std::vector<std::string> expected = {c};
  // The texts of the first stage end in a blank after the bracket and those of the second don't.
  // The 70 stands twice because the stage reports it twice.
  for (const char* n : {"20", "30", "40", "50", "60", "70", "70", "85", "95", "100"}) expected.push_back(c + " (" + n + "%) ");
  expected.push_back(l);
  for (const char* n : {"10", "20", "30", "40", "50", "60", "70", "80", "85", "90", "95"}) expected.push_back(l + " (" + n + "%)");
  // This text comes between 95 and 97 and carries no percentage.
  expected.push_back("Realizando validacion VOK1 vs VOKA...");
  for (const char* n : {"97", "100"}) expected.push_back(l + " (" + n + "%)");
  EXPECT_EQ(ui.statuses, expected);
}

// Only the first stage is called here. It must find the gap before it creates the working table.
TEST_F(CheckStageTest, AMissingCatalogStopsTheStageBeforeAnythingIsWritten) {
  write_vok_inic({rec("")});
  remove("vok_/Tablas Ubigeo_tiempo/parafecha.dbf");
  // The exception is caught by hand, since the test also looks at the file name it carries. If
  // nothing is thrown, FAIL ends the test at that point.
  try {
    Ejecutar_Consistencia(session);
    FAIL() << "no MissingFile";
  } catch (const MissingFile& missing) {
    EXPECT_EQ(missing.name, "parafecha.dbf");
  }
  EXPECT_FALSE(std::filesystem::exists(working_table()));
}

}  // namespace
}  // namespace vok::quilmaro::testing
