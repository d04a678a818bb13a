// The report commands that every family adds under its modules' names.

#include "talvero/reports/report_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/menu/bar_view.h"
#include "talvero/menu/vok_menu.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

TEST(ReportCommands, EveryFamilyAddsItsModulesAndTheSingleCodeReportIsLeftToTheFrontEnds) {
  ProgramFolder folder;
  menu::CommandRegistry commands;
  add_report_commands(commands, folder.session);
  for (const char* module : {"r_gene11", "r_gene12", "r_gene13", "r_gene16", "r_form", "r_bucal_fto", "r_prof_40b",
                             "r_prof", "r_inmun_fto", "r_inmun_ve_fto", "r_inmun_fto_a1_a2",
                             "r_inmun_seguimiento_fto",
                             "r_tbc_fto", "r_zoonosis_rabia", "r_bucal_ppr", "r_planif_fto", "r_matern_fto", "r_parto_fto"})
    EXPECT_TRUE(commands.contains(module)) << module;
  EXPECT_FALSE(commands.contains("especifico"));
  EXPECT_THROW(commands.run("r_prof_40b", "A"), std::invalid_argument);  // it takes no argument
}

// The entries that start `module` and can be chosen, as "popup argument", in order.
std::vector<std::string> choosable_entries(std::string_view module) {
  ProgramFolder folder;
  menu::CommandRegistry commands;
  add_report_commands(commands, folder.session);
  std::vector<std::string> choosable;
  for (const menu::Popup& popup : menu::vok_menu().popups)
    for (const menu::Bar& bar : popup.bars)
      if (bar.command.name == module && menu::can_choose(bar, commands))
        choosable.push_back(std::string(popup.name) + " " + std::string(bar.command.argument));
  std::sort(choosable.begin(), choosable.end());
  return choosable;
}

// The entries of r_gene13 "A" to "C" can be chosen; no entry of any popup passes "D".
TEST(ReportCommands, TheAttendanceByAgeGroupEntriesAreEnabledAndNoneReachesFamilyPlans) {
  EXPECT_EQ(choosable_entries("r_gene13"), (std::vector<std::string>{"atenciones A", "atenciones B", "servicios C"}));
}

// "Salud Bucal" of the strategies and the first entry of the popup that nothing opens run
// the oral-health results report.
TEST(ReportCommands, TheOralHealthResultsEntriesAreEnabled) {
  EXPECT_EQ(choosable_entries("r_bucal_ppr"), (std::vector<std::string>{"bucal ", "estrategia "}));
}

// "Prevención y Control de Infecciones VIH/SIDA" of the strategies runs the HIV report.
TEST(ReportCommands, TheHivEntryIsEnabled) {
  EXPECT_EQ(choosable_entries("r_vih_fto"), (std::vector<std::string>{"estrategia "}));
}

// The three entries of r_gene16 can be chosen.
TEST(ReportCommands, TheServiceAttendanceEntriesAreEnabled) {
  EXPECT_EQ(choosable_entries("r_gene16"), (std::vector<std::string>{"servicios A", "servicios B", "servicios C"}));
}

// The morbidity, code-class, disease and category entries can be chosen with the arguments
// their bars carry; no entry passes the classes 2, 3, 5 or 6, and none starts r_app or r_gene17.
TEST(ReportCommands, TheMorbidityClassDiseaseAndCategoryEntriesAreEnabled) {
  const struct {
    const char* module;
    std::vector<std::string> arguments;  // the choosable entries' arguments, sorted
  } cases[] = {
      {"r_morb", {"10301", "10302", "10303", "10304"}},
      {"r_clas", {"4", "7"}},
      {"r_tran", {""}},
      {"r_gene15", {"A"}},
      {"r_app", {}},
      {"r_gene17", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments;
    for (const std::string& entry : choosable_entries(c.module)) arguments.push_back(entry.substr(entry.rfind(' ') + 1));
    std::sort(arguments.begin(), arguments.end());
    EXPECT_EQ(arguments, c.arguments) << c.module;
  }
}

// The staff productivity entry can be chosen, with its argument.
TEST(ReportCommands, TheStaffProductivityEntryIsEnabled) {
  EXPECT_EQ(choosable_entries("r_prof"), std::vector<std::string>{"profesiona 10901"});
}

// The tuberculosis and zoonosis entries of the strategies popup can be chosen.
TEST(ReportCommands, TheTuberculosisAndZoonosisEntriesAreEnabled) {
  EXPECT_EQ(choosable_entries("r_tbc_fto"), std::vector<std::string>{"estrategia "});
  EXPECT_EQ(choosable_entries("r_zoonosis_rabia"), std::vector<std::string>{"estrategia "});
}

// The family-planning entry of the pf popup and the maternal and delivery entries of matern
// can be chosen.
TEST(ReportCommands, TheSexualAndReproductiveHealthEntriesAreEnabled) {
  EXPECT_EQ(choosable_entries("r_planif_fto"), std::vector<std::string>{"pf "});
  EXPECT_EQ(choosable_entries("r_matern_fto"), std::vector<std::string>{"matern "});
  EXPECT_EQ(choosable_entries("r_parto_fto"), std::vector<std::string>{"matern "});
}

// The register's and the verification listing's entries under the immunization popup can be chosen.
TEST(ReportCommands, TheNominalRegisterEntriesAreEnabled) {
  EXPECT_EQ(choosable_entries("r_inmun_fto_a1_a2"), (std::vector<std::string>{"inmunizaci "}));
  EXPECT_EQ(choosable_entries("r_inmun_seguimiento_fto"), (std::vector<std::string>{"inmunizaci "}));
}

}  // namespace
}  // namespace vok::talvero::testing
