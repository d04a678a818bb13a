// The report commands that every family adds under its modules' names.

#include "talvero/reports/report_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

TEST(ReportCommands, EveryFamilyAddsItsModulesAndTheSingleCodeReportIsLeftToTheFrontEnds) {
  ProgramFolder folder;
  menu::CommandRegistry commands;
  add_report_commands(commands, folder.session);
  for (const char* module : {"r_gene11", "r_gene12", "r_form", "r_bucal_fto", "r_prof_40b"})
    EXPECT_TRUE(commands.contains(module)) << module;
  EXPECT_FALSE(commands.contains("especifico"));
  EXPECT_THROW(commands.run("r_prof_40b", "A"), std::invalid_argument);  // it takes no argument
}

}  // namespace
}  // namespace vok::talvero::testing
