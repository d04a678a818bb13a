// The supply side of the comparison: the consumption tables summed per key, their medicine
// codes mapped to the master codes, and dataresumen_jux written whole.

#include "talvero/reconciliation/consumption_summary.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// A consumption row: the keys, then venta and sis (the other sixteen outflows 0).
std::string consumption(const std::string& keys, double venta, double sis) {
  // The keys argument is already four values joined by "|", so a row comes to 4 + 2 + 16 = 22
  // values, in the order of consumption_fields().
  std::string row = fmt::format("{}|{}|{}", keys, venta, sis);
  for (int i = 0; i < 16; ++i) row += "|0";
  return row;
}

// Flattens a summary row so that a whole result, its order included, is checked by one vector
// comparison; a whole quantity is expected without decimals, 7 and not 7.0.
std::string line(const ConsumptionRow& r) {
  return fmt::format("{}|{}|{}|{}|{}|{}", r.codigo_pre, r.tipsum, r.annomes, r.codigo_med, r.ccantidad, r.cdofarqon);
}

class ConsumptionSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(jux());
    fs::create_directories(qota("dbfgenerado/jux"));
    fs::create_directories(qota("dbfmaestra"));
    // F1 stands in two rows, under M100 and under M300. The tests expect M100, the earlier of the
    // two, so the order of these rows matters.
    fixtures::write_table(qota("dbfmaestra/medicamento.dbf"), qota_jux::medicamento_fields(),
                          {"01|M100|F1|BCG|1.00|90585|10|0|0|FCO|BCG", "02|M200|F2|HVB|1.00|90744|10|0|0|FCO|HVB",
                           "03|M300|F1|OTRA|1.00||1|0|0|FCO|OTRA"});
  }
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }
  fs::path jux() const { return qota("dbfprocesar/jux"); }
  // Returns {"none"} when summarize_consumption gives no value, which keeps a failed summary apart
  // from one that worked and has no rows. The master table is read again on each call.
  std::vector<std::string> summarized() {
    const std::optional<std::vector<ConsumptionRow>> rows =
        summarize_consumption(folder.session, MedicineMaster::read(folder.session.state));
    std::vector<std::string> out;
    if (!rows) return {"none"};
    for (const ConsumptionRow& r : *rows) out.push_back(line(r));
    return out;
  }

  ProgramFolder folder;
};

TEST_F(ConsumptionSummaryTest, EachTableIsSummedPerKeyAndMappedToTheMasterCodes) {
  // The two F1 rows of 201903 share a key and add venta and sis: 2 + 3 + 1 + 0 = 6. The ZZ row
  // gives 1 + 1 = 2. Upper-case .DBF must be picked up like the lower-case extension below.
  fixtures::write_table(jux() / "detalle_consumo_jux.DBF", qota_jux::consumption_fields(),
                        {consumption("000062080|S|201903|F1", 2, 3), consumption("000062080|S|201903|F1", 1, 0),
                         consumption("000062080|S|201904|M200", 4, 0), consumption("00006|N|201903|ZZ", 1, 1)});
  fixtures::write_table(jux() / "a_mano.dbf", qota_jux::consumption_fields(), {consumption("000062080|S|201903|F1", 7, 0)});
  // The tables are summed apart: key 00006|S|201903|F1 comes out twice, 7 from a_mano and 6 from
  // detalle_consumo_jux, and is not merged into 13. The establishment 000062080 is cut to 00006, N
  // sorts before S within a table, M200 is accepted as already a master code, and the unknown ZZ
  // becomes SINCODIGO.
  EXPECT_EQ(summarized(), (std::vector<std::string>{"00006|S|201903|F1|7|M100", "00006|N|201903|ZZ|2|SINCODIGO",
                                                    "00006|S|201903|F1|6|M100", "00006|S|201904|M200|4|M200"}));
  const std::vector<std::string>& s = folder.ui.statuses;
  ASSERT_FALSE(s.empty());
  // a_mano was written second but is opened first, so tables are taken by name and not by
  // creation.
  EXPECT_EQ(s.front(), " Abriendo Tabla Libre Inmunizaciones " + (jux() / "a_mano.dbf").string());
  // Equals the number of summary rows that got a master code: four rows less the ZZ one.
  EXPECT_EQ(std::count(s.begin(), s.end(), "Reeemplazando"), 3);
  EXPECT_EQ(s.back(), " Termino la carga en la Tabla Matriz con ---->detalle_consumo_jux");
}

TEST_F(ConsumptionSummaryTest, ATableWithoutAFieldIsNamedAndTheSummaryKept) {
  // Puts a one-row summary on disk first, so that the failure below has something it could have
  // destroyed.
  write_consumption_summary(folder.session.state, {{"00006", "S", "201903", "F1", 5, "M100"}});
  fixtures::write_table(jux() / "corto.dbf", {dbf::FieldDef::character("codigo_pre", 11)}, {"00006"});
  EXPECT_EQ(summarized(), std::vector<std::string>{"none"});
  ASSERT_EQ(folder.ui.messages.size(), 1u);
  EXPECT_EQ(folder.ui.messages[0].text, fmt::format("La tabla {} no tiene el campo tipsum", (jux() / "corto.dbf").string()));
  const dbf::Table kept = dbf::Table::open(qota("dbfgenerado/jux/dataresumen_jux.dbf"), dbf::Access::ReadOnly);
  EXPECT_EQ(kept.record_count(), 1u);
}

TEST_F(ConsumptionSummaryTest, AnEmptyFolderGivesAnEmptySummary) {
  write_consumption_summary(folder.session.state, {{"00006", "S", "201903", "F1", 5, "M100"}});
  // No table to read is a valid result with no rows, not the "none" of a failure; the same holds
  // below once the folder itself is gone.
  EXPECT_EQ(summarized(), std::vector<std::string>{});
  fs::remove_all(jux());
  EXPECT_EQ(summarized(), std::vector<std::string>{});
  // Writing no rows must still replace the one-row table from the start of the test, leaving 0
  // records but all six fields.
  write_consumption_summary(folder.session.state, {});
  const dbf::Table empty = dbf::Table::open(qota("dbfgenerado/jux/dataresumen_jux.dbf"), dbf::Access::ReadOnly);
  EXPECT_EQ(empty.record_count(), 0u);
  std::vector<std::string> names;
  for (const dbf::FieldDef& f : empty.fields()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"CODIGO_PRE", "TIPSUM", "ANNOMES", "CODIGO_MED", "CCANTIDAD", "CDOFARQON"}));
}

}  // namespace
}  // namespace vok::talvero::testing
