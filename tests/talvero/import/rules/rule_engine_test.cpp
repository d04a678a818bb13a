/*
 * Runs GeneraFor on small rule and care tables and compares the cells it writes to the year's for
 * table. For each care record of the month, the codes in its slots pick the rules, a rule's
 * formula and exception decide whether it counts, and its valor column says what number the cell
 * gets. Further tests cover the fields copied from the care record, repeated runs, the progress
 * messages and a month of many records. Faulty rules must be reported before the table is touched.
 */
#include "talvero/import/rules/rule_engine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "register/tables.h"
#include "rules_folder.h"
#include "talvero/state/journal_file.h"
#include "tests/support/file_bytes.h"

namespace vok::talvero::testing {
namespace {

using fixtures::Line;
using fixtures::rec;

// The closing space matters, because march() appends further fields directly to this text.
constexpr const char* kMarch = "fecha=2019-03-15 ";

Line march(std::string fields, std::vector<std::string> slots) { return rec(kMarch + fields, std::move(slots)); }

// An expected cell with the date that kMarch gives its care records, in the stored form of year,
// month and day.
Cell cell(const char* cod, int row, int col, double valor) { return {cod, row, col, valor, "20190315"}; }

struct EngineCase {
  const char* name;
  std::vector<std::string> bypass;  // codigo|repo_cod|repo_row|repo_col|formula1|excepcion|n_dxs|valor
  std::vector<Line> care;
  // In the order they are written: the comparison covers the sequence as well as the contents.
  std::vector<Cell> expected;
};

// Slot groups look at the whole record, not just at the slot whose code picked the rule. In the
// last case A01 has type D, yet TD=" R " holds through RZ99 in the second slot, so the second
// record alone gets the cell in row 2.
TEST(GeneraFor, AppliesTheRulesOfEachSlotCode) {
  // A slot's text is its type, its code and, in the last three characters, its lab value. With
  // valor 0 a cell counts 1, with 1 it takes the slot's own lab value, with 2 the next slot's.
  // Where A01 and A02 name one cell, A02 comes first in the table but A01 sits in the first slot,
  // so its lab value 5 is written and A02 adds nothing.
  const EngineCase cases[] = {
      {"n_dxs 1 counts the code in each slot",
       {"A01|F01|1|2|.T.||1|0"},
       {march("", {"DA01      ", "DA01      "})},
       {cell("F01", 1, 2, 1), cell("F01", 1, 2, 1)}},
      {"another n_dxs counts its cell once per record; the cell is code, row and column",
       {"A01|F01|1|2|.T.||0|0", "A01|F01|1|3|.T.||0|0"},
       {march("", {"DA01      ", "DA01      "})},
       {cell("F01", 1, 2, 1), cell("F01", 1, 3, 1)}},
      {"of two codes naming one cell the first to hold counts, in slot order",
       {"A02|F01|1|2|.T.||0|0", "A01|F01|1|2|.T.||0|1"},
       {march("", {"DA01   5  ", "DA02      "})},
       {cell("F01", 1, 2, 5)}},
      {"rules of one code count in table order",
       {"A01|F01|1|2|.T.||0|1", "A01|F01|1|2|.T.||0|0"},
       {march("", {"DA01   5  "})},
       {cell("F01", 1, 2, 5)}},
      {"valor 2 reads the next slot's lab value, 0 after slot 6",
       {"A01|F02|1|2|.T.||1|2"},
       {march("", {"DA01      ", "DB00   7  ", "", "", "", "DA01   9  "})},
       {cell("F02", 1, 2, 7), cell("F02", 1, 2, 0)}},
      {"valor 1 reads the slot's own lab value",
       {"A01|F03|1|2|.T.||1|1"},
       {march("", {"DA01   DU ", "DA01   12 "})},
       {cell("F03", 1, 2, 0), cell("F03", 1, 2, 12)}},
      {"an exception that holds suppresses only its rule",
       {"A01|F04|1|2|.T.|sx=\" F \"|0|0", "A01|F04|1|2|.T.||0|1"},
       {march("sexo=F", {"DA01   3  "}), march("sexo=M", {"DA01   3  "})},
       {cell("F04", 1, 2, 3), cell("F04", 1, 2, 1)}},
      {"a formula that fails leaves the cell open",
       {"A01|F05|1|2|ed < 10||0|0", "A01|F05|1|2|ed > 100||0|1"},
       {march("edad=130", {"DA01   4  "})},
       {cell("F05", 1, 2, 4)}},
      {"a blank code runs no rule",
       {"|F06|1|2|.T.||1|0"},
       {march("", {}), march("", {"D         "})},
       {}},
      {"slot groups hold for any slot of the record; other months are not read",
       {"A01|F07|1|2|.T.||1|0", "A01|F07|2|2|TD=\" R \"||1|0"},
       {march("", {"DA01      "}), march("", {"DA01      ", "RZ99      "}),
        rec("fecha=2019-04-15", {"RA01      "})},
       {cell("F07", 1, 2, 1), cell("F07", 1, 2, 1), cell("F07", 2, 2, 1)}},
  };
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, since cells left from an earlier one would mix with the
    // expected list.
    RulesFolder folder;
    folder.write_bypass(c.bypass);
    folder.write_care(c.care);
    GeneraFor(folder.session, folder.march);
    EXPECT_EQ(folder.cells(), c.expected);
  }
}

TEST(GeneraFor, CarriesTheRecordsFilterFields) {
  RulesFolder folder;
  folder.write_bypass({"A01|F01|3|4|.T.||1|0"});
  folder.write_care({march("cod_estab=000006208 plaza=12345678901 sexo=M edad=105 cod_servsa=301203 cod_fina=02 "
                           "cod_etni=80",
                           {"DA01      "})});
  GeneraFor(folder.session, folder.march);
  const dbf::Table t = dbf::Table::open(folder.for_table(), dbf::Access::ReadOnly);
  ASSERT_EQ(t.record_count(), 1u);
  const dbf::Row r = t.row(0);
  // Reads the stored characters with their padding, which is why repo_cod is expected as F01
  // followed by three blanks.
  const auto text = [&](const char* name) { return std::string(r.raw(t.field(name))); };
  EXPECT_EQ(text("cod_estab"), "000006208");
  EXPECT_EQ(text("plaza"), "12345678901");
  EXPECT_EQ(text("fecha"), "20190315");
  EXPECT_EQ(text("sexo"), "M");
  EXPECT_EQ(r.integer(t.field("edad")), 105);
  EXPECT_EQ(text("cod_servsa"), "301203");
  EXPECT_EQ(text("cod_fina"), "02");
  EXPECT_EQ(text("cod_etni"), "80");
  EXPECT_EQ(text("repo_cod"), "F01   ");
}

TEST(GeneraFor, ReplacesTheMonthOnEveryRun) {
  RulesFolder folder;
  // OLD lies in the month and has to go at the first run, while FEB has to outlast both.
  fixtures::write_year_table(folder.march.year_folder, "for", 2019,
                             {rec("fecha=2019-02-10 repo_cod=FEB repo_row=1 repo_col=2"),
                              rec("fecha=2019-03-02 repo_cod=OLD repo_row=1 repo_col=2")});
  folder.write_bypass({"A01|F01|1|2|.T.||1|0"});
  // The February care record carries a code that has a rule. If it were read, a second F01 cell
  // would appear.
  folder.write_care({march("", {"DA01      "}), rec("fecha=2019-02-10", {"DA01      "})});
  // FEB's valor of 1 is not set in the row above; it comes from the fixture's own default.
  const std::vector<Cell> expected = {{"FEB", 1, 2, 1, "20190210"}, cell("F01", 1, 2, 1)};
  GeneraFor(folder.session, folder.march);
  EXPECT_EQ(folder.cells(), expected);
  // The second run finds the cells of the first and must replace them, not add to them.
  GeneraFor(folder.session, folder.march);
  EXPECT_EQ(folder.cells(), expected);
}

TEST(GeneraFor, ShowsItsProgressEveryHundredRecords) {
  RulesFolder folder;
  folder.write_bypass({"A01|F01|1|2|.T.||1|0"});
  {
    // More lines than the fixture builder numbers: the care table is written here.
    dbf::Table care = dbf::Table::create(folder.march.year_folder / "vok_2019.dbf", reg::vok_year_fields());
    // The records have a date and no code, so no rule applies to them, yet they still count
    // towards the progress shown.
    dbf::RecordBuffer r = care.blank_record();
    r.set_date(care.field("fecha"), dbf::Date::from_ymd(2019, 3, 15));
    care.append_all(std::vector<dbf::RecordBuffer>(250, r));
  }
  GeneraFor(folder.session, folder.march);
  // An opening message, then one for each full hundred: 250 records give 100 and 200, and the last
  // 50 pass without a message.
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"Procesando los archivos de origen",
                                                          "- Procesando ITM3:      100. de      250 registros.",
                                                          "- Procesando ITM3:      200. de      250 registros."}));
}

TEST(GeneraFor, CountsOnThroughMonthsOfManyRecords) {
  // More records than the engine holds in memory at once, each with a code.
  constexpr int kRecords = 140'050;
  RulesFolder folder;
  // The one rule counts once in each record, so the number of cells at the end must equal the
  // number of records.
  folder.write_bypass({"A01|F01|1|2|.T.||1|0"});
  {
    dbf::Table care = dbf::Table::create(folder.march.year_folder / "vok_2019.dbf", reg::vok_year_fields());
    dbf::RecordBuffer r = care.blank_record();
    r.set_date(care.field("fecha"), dbf::Date::from_ymd(2019, 3, 15));
    r.set_text(care.field("diagnost1"), "D");
    r.set_text(care.field("codigo1"), "A01");
    care.append_all(std::vector<dbf::RecordBuffer>(kRecords, r));
  }
  GeneraFor(folder.session, folder.march);
  // The opening message plus 140050 / 100 = 1400 full hundreds, 1401 in all. The count must be
  // right before the loop compares each text.
  ASSERT_EQ(folder.ui.statuses.size(), 1u + kRecords / 100);
  // Starts at 1 because entry 0 is the opening message. Entry i then reports i * 100 records.
  for (size_t i = 1; i < folder.ui.statuses.size(); ++i)
    ASSERT_EQ(folder.ui.statuses[i], fmt::format("- Procesando ITM3: {:8}. de {:8} registros.", i * 100, kRecords));
  // A record dropped or counted twice where the engine passes from one load of records to the next
  // would change this count.
  EXPECT_EQ(dbf::Table::open(folder.for_table(), dbf::Access::ReadOnly).record_count(), uint32_t{kRecords});
}

TEST(GeneraFor, ReportsABadRuleBeforeWritingAnything) {
  // The messages number the rule rows from 1: in the first case a valid B01 rule stands in front,
  // so the faulty one is row 2.
  const struct {
    std::vector<std::string> bypass;
    std::vector<std::string> message_parts;
  } cases[] = {
      {{"B01|F01|1|2|.T.||1|0", "A01|F01|1|2|DX=\" A01 \" .AND. (ed >||1|0"},
       {"ByPass.dbf: fila 2: la fórmula formula1 \"DX=\" A01 \" .AND. (ed >\" no es válida: se esperaba un valor"}},
      {{"A01|F01|1|2|.T.|zz = 1|1|0"}, {"ByPass.dbf: fila 1: la fórmula excepcion \"zz = 1\" no es válida: nombre desconocido 'zz'"}},
      {{"A01|F01|1|2|.T.||1|3"}, {"ByPass.dbf: fila 1: valor 3 no es 0, 1 ni 2"}},
  };
  for (const auto& c : cases) {
    RulesFolder folder;
    // The OLD row falls in the month being generated, so starting the replacement before checking
    // the rules could not leave this file unchanged.
    fixtures::write_year_table(folder.march.year_folder, "for", 2019, {rec("fecha=2019-03-02 repo_cod=OLD")});
    const std::string before = file_bytes::read(folder.for_table());
    folder.write_bypass(c.bypass);
    folder.write_care({march("", {"DA01      "})});
    try {
      GeneraFor(folder.session, folder.march);
      // Reached when no error comes, which would otherwise let the case pass without its message
      // being looked at.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      for (const std::string& part : c.message_parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(file_bytes::read(folder.for_table()), before);
  }
}

}  // namespace
}  // namespace vok::talvero::testing
