// The diagnosis rows and rule cells worked out as each care record is laid out give the
// tables the passes over the stored care table give, in the same order.

#include "talvero/import/monthly/care_passes.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/file_ops.h"
#include "register/tables.h"
#include "talvero/import/monthly/genera_cod.h"
#include "talvero/import/rules/rule_engine.h"
#include "talvero/state/journal_file.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/import/rules/rules_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;
using testing::RulesFolder;

// Care records of March and of other months: codes with and without rules, repeated
// slots, lab values read by the rules, and records the diagnosis pass passes over.
std::vector<fixtures::Line> care_records() {
  const std::vector<std::vector<std::string>> slots = {
      {"DA01   5  ", "DB00   7  "}, {"PA01      ", "DA01   2  ", "DA01   2  "}, {"DC00      "},
      {"RA01   9  ", "", "DB00      "}, {"DA02   3  ", "DA01      ", "PA02      "}};
  std::vector<fixtures::Line> lines;
  for (int i = 0; i < 40; ++i) {
    const std::string fecha = i % 7 == 3 ? "fecha=2019-02-11" : "fecha=2019-03-15";
    const std::string extra = i % 9 == 4 ? " edad=0" : i % 11 == 5 ? " sexo=" : "";
    lines.push_back(rec(fecha + extra, slots[static_cast<size_t>(i) % slots.size()]));
  }
  return lines;
}

TEST(CarePasses, GiveTheTablesOfThePassesOverTheStoredCareRecords) {
  RulesFolder f;
  f.write_bypass({"A01|F01|1|2|.T.||1|1", "A01|F01|1|3|.T.||0|2", "B00|F02|2|2|.T.||1|0",
                  "A02|F03|1|1|DX=\" A02 \"||0|1"});
  f.write_care(care_records());
  const fs::path care_path = f.march.year_folder / reg::year_table_file_name("vok", 2019);
  const fs::path cod_path = f.march.year_folder / reg::year_table_file_name("cod", 2019);

  const dbf::Table care = dbf::Table::open(care_path, dbf::Access::Shared);
  {
    dbf::Transaction tx(journal_file(f.session.state));
    const MonthReplacement cod = GeneraCod(f.session, f.march, care, {0, care.record_count()}, tx);
    tx.commit();
  }
  GeneraFor(f.session, f.march);
  const std::string cod_rows = file_bytes::read(cod_path).substr(dbf::Table::open(cod_path).header_length());
  const std::vector<testing::Cell> cells = f.cells();
  ASSERT_GT(cod_rows.size(), 1u);  // more than the end-of-file mark
  ASSERT_FALSE(cells.empty());
  fs::remove(cod_path);
  fs::remove(f.for_table());

  // March's records in three parts over two blocks, as the care pass hands them over.
  std::vector<dbf::Row> march;
  care.scan([&](const dbf::Row& row) {
    if (row.date(care.field("fecha")).month() == 3) march.push_back(row);
  });
  f.ui.statuses.clear();
  {
    dbf::Transaction tx(journal_file(f.session.state));
    CarePasses passes(f.session, f.march, care, tx);
    passes.begin(3);
    const size_t half = march.size() / 2;
    for (const auto& [first, last] : {std::pair{size_t{0}, half}, std::pair{half, march.size()}}) {
      for (size_t i = first; i < last; ++i) passes.follow((i - first) * 3 / (last - first), march[i]);
      passes.hand_over();
    }
    passes.finish();
    tx.commit();
  }
  EXPECT_EQ(file_bytes::read(cod_path).substr(dbf::Table::open(cod_path).header_length()), cod_rows);
  EXPECT_EQ(f.cells(), cells);
  EXPECT_EQ(f.ui.statuses, (std::vector<std::string>{"Preparando los archivos de trabajo",
                                                     "Procesando los archivos de origen", "Generando el Cod",
                                                     "Procesando los archivos de origen"}));
}

}  // namespace
}  // namespace vok::talvero
