// The comparison pass: the doses of the extract and the consumption of the supply system
// brought together in dbfmedesta, the consumption converted to doses by each medicine's
// yield, and the stops that leave the last comparison as it was.

#include "talvero/reconciliation/comparison_pass.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/talvero/reconciliation/qota_rows.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// Builds a consumption row from its four key columns (establishment, a flag, year and month,
// medicine), the quantity, and 17 zeros that fill the remaining columns.
std::string consumption(const std::string& keys, double venta) {
  std::string row = fmt::format("{}|{}", keys, venta);
  for (int i = 0; i < 17; ++i) row += "|0";
  return row;
}

class ComparisonPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
    // The medicines differ in yield to cover the conversion: 10 for M100, 1 for M200 and 0 for
    // M300. M500 has G500 in its third column where the others repeat their own code, and its
    // consumption is expected to find no vaccine.
    fixtures::write_table(qota("dbfmaestra/medicamento.dbf"), qota_jux::medicamento_fields(),
                          {"01|M100|M100|BCG|1.00|90585|10|0|0|FCO|BCG", "02|M200|M200|HVB|1.00|90744|1|0|0|FCO|HVB",
                           "03|M300|M300|IPV|1.00|90713|0|0|0|FCO|IPV", "05|M500|G500|OTRA|1.00||10|0|0|FCO|OTRA"});
    fixtures::write_table(qota("dbfmaestra/dbfqotaigualar.dbf"), qota_jux::qota_igualar_fields(), {"BCG|01"});
    // For BCG, doses are the sum of columns co001 to co003 in the years 2018 to 2099.
    fixtures::write_table(folder.datos() / "qota_columnas.dbf", qota_jux::qota_columnas_fields(),
                          {"2018|2099|BCG|co001-co003"});
    fixtures::write_table(folder.datos() / "renaes.dbf", qota_jux::renaes_fields(),
                          {"6208|15|02|01|CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA",
                           "7000|07|01|01|CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO"});
    // Columns 1 and 2 hold 2 and 1, giving the 3 doses expected below. The 9 in column 4 lies
    // outside the BCG range and must not be counted.
    fixtures::write_table(qota("dbfprocesar/qota/infovalidado.dbf"), qota_jux::infovalidado_fields(),
                          {extract_row("2019|03|000006208", {{1, 2}, {2, 1}, {4, 9}})});
  }
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }

  // Reads the opening again on each call, so a pass sees the tables as the test has just left
  // them.
  bool pass() { return procesar_comparativo_qota_jux(folder.session, read_comparison_opening(folder.session.state)); }

  ProgramFolder folder;
};

TEST_F(ComparisonPassTest, DosesAndConsumptionMeetPerEstablishmentMonthAndMedicine) {
  // Each row tests one rule. " 062080000" must meet the extract's 000006208 despite its other
  // form. The row flagged N, the code ABCDE and the unknown medicine ZZZ must not reach the
  // comparison.
  fixtures::write_table(qota("dbfprocesar/jux/detalle_consumo_jux.DBF"), qota_jux::consumption_fields(),
                        {consumption(" 062080000|S|201903|M100", 5), consumption("07000|S|201903|M200", 4),
                         consumption("07000|S|201903|M300", 2), consumption("07000|S|201903|M500", 3),
                         consumption("07000|S|201903|ZZZ", 8), consumption("07000|N|201903|M100", 8),
                         consumption("ABCDE|S|201903|M100", 8), consumption("07000|S|201904|M100", 1)});
  // A second file, with a lower-case extension, repeats a key of the first. Both must be read and
  // added: 1 + 1 = 2, and 2 × 10 = 20 doses.
  fixtures::write_table(qota("dbfprocesar/jux/a_mano.dbf"), qota_jux::consumption_fields(),
                        {consumption("07000|S|201904|M100", 1)});
  ASSERT_TRUE(pass());
  EXPECT_EQ(folder.ui.messages.back().text, "Termino de Relacionar QOTA y JUX");
  EXPECT_EQ(table_lines(qota("dbfgenerado/ultimo/ultimo.dbf")),
            std::vector<std::string>{"2019|3|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|3|3"});
  const std::string lima = "CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA";
  const std::string callao = "CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO";
  // Converted doses are quantity times yield: 5 × 10 = 50 for M100 and 4 × 1 = 4 for M200. With a
  // yield of 0 the quantity stands unchanged, so M300 keeps 2. M500 gets "NO" as its vaccine, yet
  // its 3 are kept.
  EXPECT_EQ(table_lines(qota("dbfmaestra/dbfmedesta.dbf")),
            (std::vector<std::string>{
                "000006208|2019|3|150201|M100|BCG|1.00|10|3|5.00|50.00|" + lima,
                "000007000|2019|4|070101|M100|BCG|1.00|10|0|2.00|20.00|" + callao,
                "000007000|2019|3|070101|M200|HVB|1.00|1|0|4.00|4.00|" + callao,
                "000007000|2019|3|070101|M300|IPV|1.00|0|0|2.00|2.00|" + callao,
                "000007000|2019|3|070101|M500|NO|0.00|0|0|3.00|3.00|" + callao,
            }));
  // All nine input rows, eight and one, are kept here, including those left out of the comparison.
  EXPECT_EQ(table_lines(qota("dbfgenerado/jux/dataresumen_jux.dbf")).size(), 9u);
}

TEST_F(ComparisonPassTest, AnEmptyExtractEmptiesTheTablesAndAMissingInputRewritesNothing) {
  // No consumption file exists yet, so the pass succeeds with doses alone.
  ASSERT_TRUE(pass());
  const std::vector<std::string> compared = table_lines(qota("dbfmaestra/dbfmedesta.dbf"));
  ASSERT_EQ(compared.size(), 1u);  // the doses without consumption
  // 52 characters reach the end of the second 0.00, which leaves the establishment's names out of
  // the check.
  EXPECT_EQ(compared[0].substr(0, 52), "000006208|2019|3|150201|M100|BCG|1.00|10|3|0.00|0.00");
  fs::remove(folder.datos() / "renaes.dbf");
  EXPECT_FALSE(pass());
  EXPECT_EQ(folder.ui.messages.back().text, "No existe la tabla " + (folder.datos() / "renaes.dbf").string());
  // Restored, though empty, so that the next refusal can only come from the column co245.
  fixtures::write_table(folder.datos() / "renaes.dbf", qota_jux::renaes_fields(), {});
  fixtures::write_table(folder.datos() / "qota_columnas.dbf", qota_jux::qota_columnas_fields(), {"2018|2099|BCG|co245"});
  EXPECT_FALSE(pass());
  EXPECT_EQ(folder.ui.messages.back().text, "La tabla qota_columnas, fila 1: la columna co245 no está entre co001 y co244");
  // Checked after both refusals: neither may have touched the result of the first pass.
  EXPECT_EQ(table_lines(qota("dbfmaestra/dbfmedesta.dbf")), compared);

  fixtures::write_table(qota("dbfprocesar/qota/infovalidado.dbf"), qota_jux::infovalidado_fields(), {});
  const ComparisonOpening opening = read_comparison_opening(folder.session.state);
  // With no rows to take months from, the range falls back to the full year, while the vaccine
  // list still comes from the medicine table.
  EXPECT_EQ(opening.tcantidad, 0u);
  EXPECT_EQ(opening.mes_min, 1);
  EXPECT_EQ(opening.mes_max, 12);
  EXPECT_EQ(opening.vaccines, (std::vector<std::string>{"BCG", "HVB", "IPV", "OTRA"}));
  // An empty extract counts as success, unlike a missing table, so true does not mean that rows
  // were written.
  ASSERT_TRUE(procesar_comparativo_qota_jux(folder.session, opening));
  EXPECT_EQ(folder.ui.messages.back().text, "En el archivo QOTA, no cuenta con registro");
  EXPECT_TRUE(table_lines(qota("dbfmaestra/dbfmedesta.dbf")).empty());
  EXPECT_TRUE(table_lines(qota("dbfgenerado/ultimo/ultimo.dbf")).empty());
}

}  // namespace
}  // namespace vok::talvero::testing
