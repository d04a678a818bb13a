// A synthetic month through quilmaro's stages: the checks of stage 4 find their cases in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/checks/thematic_rules.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// The thematic tables that stay empty on any register: their shipped code lists hold no code
// (II, IV, no_vok), or only D509, which every record types D, P or R (V).
const std::set<std::string> kEmptyByTheirLists = {"Evaluacion_Codigos_II", "Evaluacion_Codigos_IV",
                                                  "Evaluacion_Codigos_V", "Codigos_no_vok"};

class QuilmaroSynthMonth : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fixtures::TempFolder;
    synth::write_register(*folder / "reg",
                          {.year = 2019, .first_month = 9, .last_month = 9, .records = 20000, .seed = 1, .disa = "01"});
    const fixtures::ProcessResult r =
        fixtures::run_program({VOK_QUILMARO_BATCH, "--root", (*folder / "root").string(), "--register",
                               (*folder / "reg").string(), "evaluate", "2019", "09", "01"});
    ASSERT_EQ(r.status, 0) << r.out;
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static dbf::Table result(std::string_view name) {
    return dbf::Table::open(*folder / "root/Tablas Calidad/Setiembre2019" / (std::string(name) + ".dbf"),
                            dbf::Access::ReadOnly);
  }
  static std::set<int64_t> error_numbers(std::string_view table) {
    const dbf::Table t = result(table);
    const dbf::Field num_error = t.field("num_error");
    std::set<int64_t> out;
    t.scan([&](const dbf::Row& r) { out.insert(r.integer(num_error)); });
    return out;
  }
  static inline fixtures::TempFolder* folder = nullptr;
};

TEST_F(QuilmaroSynthMonth, EveryThematicTableButThoseOfEmptyListsHasRows) {
  std::vector<std::string> empty;
  for (const quilmaro::ThematicRule& rule : quilmaro::thematic_rules()) {
    if (result(rule.name).record_count() == 0) empty.emplace_back(rule.name);
  }
  EXPECT_EQ(std::set<std::string>(empty.begin(), empty.end()), kEmptyByTheirLists);
}

TEST_F(QuilmaroSynthMonth, TheVaccineFamilyPlanningAndEyeHealthChecksFindEachKindOfError) {
  // Vaccines: age, lab, age against lab, a code not to record, type, comorbidity, a dose
  // marker without condition C, outside the schedule.
  EXPECT_EQ(error_numbers("QOTA_Errores"), (std::set<int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::set<int64_t> pf = error_numbers("Errores_PF");
  for (const int64_t n : {1, 2, 4, 6, 8, 15, 18, 19}) EXPECT_TRUE(pf.contains(n)) << "Errores_PF num_error " << n;
  const std::set<int64_t> eye = error_numbers("Errores_Ocular");
  for (const int64_t n : {3, 4, 6, 8, 21}) EXPECT_TRUE(eye.contains(n)) << "Errores_Ocular num_error " << n;
}

}  // namespace
}  // namespace vok
