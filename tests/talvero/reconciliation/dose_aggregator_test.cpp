// The built-in doses side of the comparison: the extract's tables summed per year, month and
// establishment into ultimo, a dose column per vaccine group by the mapping table, and the
// registry's district and names.

#include "talvero/reconciliation/dose_aggregator.h"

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

// An infovalidado row: year, month, establishment and the counters given (the others 0).
class DoseAggregatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
    // The first column is the number that dbfqotaigualar refers to, so BCG|01 there leads to the
    // BCG row here.
    fixtures::write_table(qota("dbfmaestra/medicamento.dbf"), qota_jux::medicamento_fields(),
                          {"01|M100|F1|BCG|1.00|90585|10|0|0|FCO|BCG", "02|M200|F2|HVB|1.00|90744|10|0|0|FCO|HVB",
                           "0|M000|F0|CERO|1.00||1|0|0|FCO|CERO"});
    // Holds the cases dose_codes has to drop: BCG a second time, CERO with number 0 although the
    // master has such a row, and OTRA with 99, which the master lacks.
    fixtures::write_table(qota("dbfmaestra/dbfqotaigualar.dbf"), qota_jux::qota_igualar_fields(),
                          {"BCG|01", "HVB|02", "BCG|01", "CERO|0", "OTRA|99"});
    // Each row is first year, last year, group and columns, where co001-co003 is a range. HVB has
    // no row for 2014 to 2016, which the unmapped-year test depends on.
    fixtures::write_table(folder.datos() / "qota_columnas.dbf", qota_jux::qota_columnas_fields(),
                          {"2018|2099|BCG|co001-co003", "2018|2099|HVB|co004", "2014|2016|BCG|co001"});
    // The registry holds the code as 6208 while the extracts mostly write 000006208, so a match
    // needs both in one form. 15, 02 and 01 make the district 150201.
    fixtures::write_table(folder.datos() / "renaes.dbf", qota_jux::renaes_fields(),
                          {"6208|15|02|01|CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA"});
  }
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }
  std::vector<std::string> codes() { return dose_codes(folder.session.state, MedicineMaster::read(folder.session.state)); }
  // Reads the registry first and returns no value when it is missing, so aggregate_doses runs only
  // with a registry in hand.
  std::optional<std::vector<UltimoRow>> aggregated() {
    const std::optional<Registry> registry = Registry::read(folder.session);
    if (!registry) return std::nullopt;
    return aggregate_doses(folder.session, QotaColumns::read(folder.session.state), codes(), *registry);
  }

  ProgramFolder folder;
};

TEST_F(DoseAggregatorTest, TheExtractsAddUpPerYearMonthAndEstablishment) {
  EXPECT_EQ(codes(), (std::vector<std::string>{"BCG", "HVB"}));
  // March of 000006208 gets BCG = co001 2 + co002 1 + co003 4 from the second table = 7, and HVB =
  // co004 5. The 7 in co010 belongs to no mapped column and must not appear anywhere.
  fixtures::write_table(qota("dbfprocesar/qota/infovalidado.dbf"), qota_jux::infovalidado_fields(),
                        {extract_row("2019|03|000006208", {{1, 2}, {2, 1}, {4, 5}, {10, 7}}),
                         extract_row("2019|04|000006208", {{3, 1}})});
  // The unpadded 6208 has to land in the same row as 000006208 of the other table.
  fixtures::write_table(qota("dbfprocesar/qota/otro.dbf"), qota_jux::infovalidado_fields(),
                        {extract_row("2019|03|6208", {{3, 4}}), extract_row("2019|03|000009999", {{4, 1}})});
  const std::optional<std::vector<UltimoRow>> rows = aggregated();
  ASSERT_TRUE(rows);
  write_ultimo(folder.session.state, codes(), *rows);
  const dbf::Table t = dbf::Table::open(qota("dbfgenerado/ultimo/ultimo.dbf"), dbf::Access::ReadOnly);
  std::vector<std::string> names;
  for (const dbf::FieldDef& f : t.fields()) names.push_back(f.name);
  // The dose columns sit between the names and T_DOSIS, one for each entry of codes() and in that
  // order, so their number changes with the mapping table.
  EXPECT_EQ(names, (std::vector<std::string>{"ANO", "MES", "UBIGEO", "COD_2000", "DESC_ESTAB", "DESC_DPTO", "DESC_RED",
                                             "DESC_MRED", "NOMB_DISA", "FCOBCG", "FCOHVB", "T_DOSIS"}));
  // Establishment 000009999 is not in the registry: its row and its dose are kept, with district
  // and names blank. T_DOSIS is expected at 0 even where doses were counted.
  EXPECT_EQ(table_lines(qota("dbfgenerado/ultimo/ultimo.dbf")), (std::vector<std::string>{"2019|3|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|7|5|0",
                                             "2019|3||000009999||||||0|1|0",
                                             "2019|4|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|1|0|0"}));
}

TEST_F(DoseAggregatorTest, AYearWithoutMappingOrAMissingRegistryStopsBeforeWriting) {
  // For 2015 the mapping has BCG but no HVB row, so the error names HVB and the year.
  fixtures::write_table(qota("dbfprocesar/qota/infovalidado.dbf"), qota_jux::infovalidado_fields(),
                        {extract_row("2015|03|000006208", {{1, 2}})});
  try {
    aggregated();
    // Reached only if no exception came, which is itself the failure.
    ADD_FAILURE();
  } catch (const QotaColumnsError& e) {
    EXPECT_STREQ(e.what(), "La tabla qota_columnas no tiene las columnas de HVB para el año 2015");
  }
  // The same 2015 extract is still there, yet no exception comes this time: the missing registry
  // is reported by a message before any dose is added up.
  fs::remove(folder.datos() / "renaes.dbf");
  EXPECT_FALSE(aggregated());
  ASSERT_EQ(folder.ui.messages.size(), 1u);
  EXPECT_EQ(folder.ui.messages[0].text, "No existe la tabla " + (folder.datos() / "renaes.dbf").string());
  EXPECT_FALSE(fs::exists(qota("dbfgenerado/ultimo/ultimo.dbf")));
}

TEST_F(DoseAggregatorTest, AGroupTheEraDoesNotCountKeepsItsDoseColumnAtZero) {
  // Replaces the mapping of SetUp. "ninguna" is an explicit entry with no columns, so 2015 counts
  // as mapped for HVB and does not raise the error of the test above.
  fixtures::write_table(folder.datos() / "qota_columnas.dbf", qota_jux::qota_columnas_fields(),
                        {"2014|2016|BCG|co001", "2014|2016|HVB|ninguna"});
  fixtures::write_table(qota("dbfprocesar/qota/infovalidado.dbf"), qota_jux::infovalidado_fields(),
                        {extract_row("2015|03|000006208", {{1, 2}, {4, 5}})});
  const std::optional<std::vector<UltimoRow>> rows = aggregated();
  ASSERT_TRUE(rows);
  write_ultimo(folder.session.state, codes(), *rows);
  // co001 gives BCG 2. The 5 in co004 is left out because no group claims it in this era, but the
  // HVB column stays, at 0.
  EXPECT_EQ(table_lines(qota("dbfgenerado/ultimo/ultimo.dbf")),
            (std::vector<std::string>{"2015|3|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|2|0|0"}));
}

}  // namespace
}  // namespace vok::talvero::testing
