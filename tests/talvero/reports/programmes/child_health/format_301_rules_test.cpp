// The shipped rules of report group "301" against the sheet of the child-health format to
// 2014: every key of its map has a rule and no rule counts where the sheet shows nothing;
// a few care records go through the import's rule engine with those rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "talvero/import/rules/rule_engine.h"
#include "talvero/reports/programmes/child_health/format_301.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Checks the rules the program ships with, first as a table against the sheet's keys and then at
// work in an import. Both tests share one generated program folder and only read from it; the
// import writes to a folder of its own for each case. keys_of() brings the rule table and the
// import's result into the same form, a map by cell key.
class Group301Rules : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new fixtures::TempFolder();
    // program() is a path inside folder_, so the temporary folder has to be created first.
    datagen::build_program_folder(VOK_DATA_DIR, program());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static fs::path program() { return folder_->path() / "program"; }

  // The cell keys of the rule-cell rows of group "301" in a for_<yyyy>-shaped table or
  // ByPass, with the sum of repo_valor when `valor` is given.
  static std::map<std::string, double> keys_of(const fs::path& table_path, bool valor) {
    const dbf::Table table = dbf::Table::open(table_path, dbf::Access::ReadOnly);
    const dbf::Field cod = table.field("repo_cod"), row = table.field("repo_row"), col = table.field("repo_col");
    std::map<std::string, double> keys;
    table.scan([&](const dbf::Row& r) {
      const std::string code(dbf::trim(r.text(cod)));
      if (!code.starts_with("301")) return;
      // Rows with the same key add up: for the rule table each row adds 1, for an import result
      // its repo_valor. That field is looked up only when asked for, so a table without it can be
      // read too. Code, row and column form the key, the last two in three places each: "30101  2
      // 4".
      keys[format_301_key(code, r.integer(row), r.integer(col))] += valor ? r.number(table.field("repo_valor")) : 1;
    });
    return keys;
  }

  static fixtures::TempFolder* folder_;
};
fixtures::TempFolder* Group301Rules::folder_ = nullptr;

// Looks for gaps in both directions, collecting the keys instead of stopping at the first, so a
// failure prints the full list of keys to mend.
TEST_F(Group301Rules, EveryKeyOfTheSheetHasARuleAndNoRuleCountsOutsideIt) {
  std::set<std::string> sheet;
  for (const Format301Cell& cell : format_301_cells()) sheet.insert(cell.key);
  const std::map<std::string, double> ruled = keys_of(program() / "Datos" / "ByPass.dbf", false);
  std::vector<std::string> without_rule, outside;
  for (const std::string& key : sheet) {
    if (!ruled.contains(key)) without_rule.push_back(key);
  }
  for (const auto& [key, rules] : ruled) {
    if (!sheet.contains(key)) outside.push_back(key);
  }
  EXPECT_EQ(without_rule, std::vector<std::string>());
  EXPECT_EQ(outside, std::vector<std::string>());
}

// The expected maps hold every key of group 301 the record reaches. Adding R571 moves the
// dehydration count from row 3 to row 4 of 30116 and leaves 30110 as it was. The activity sheet
// with lab 15 gives 1 session and 15 participants.
TEST_F(Group301Rules, TheImportCountsChildRecordsIntoTheKeysOfTheSheet) {
  const struct {
    const char* name;
    fixtures::Line record;
    std::map<std::string, double> keys;
  } cases[] = {
      {"a control at 5 months by its number",
       rec("edad=55", {"DZ001  3  "}), {{"30101  2  4", 1}}},
      {"watery diarrhoea with dehydration at 2 years: the plain row of 30110 and the dehydration row of 30116",
       rec("edad=102", {"DA090     ", "DE86X     "}), {{"30110  7  3", 1}, {"30116  3  3", 1}}},
      {"with shock as well it counts in the shock row instead",
       rec("edad=102", {"DA090     ", "DE86X     ", "DR571     "}), {{"30110  7  3", 1}, {"30116  4  3", 1}}},
      {"a second home visit that follows an iron supplement at 6 months",
       rec("edad=56", {"D99344 2  ", "DZ298     "}), {{"30112  2  3", 1}, {"30118  3  4", 1}}},
      {"a demonstration session of an activity sheet adds its participants",
       rec("fichafam=APP140 edad=0", {"DC0008 15 "}), {{"30120  1  2", 1}, {"30120  2  3", 15}}},
      {"asthma at 7 years in the column of 5 to 11 years",
       rec("edad=107", {"DJ459     "}), {{"30115  7  6", 1}}},
      {"an adult's record counts in no key of the group",
       rec("edad=135", {"DA090     ", "DZ298  VA1"}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one record's totals out of the next.
    fixtures::TempFolder dir;
    fixtures::RecordingUi ui;
    Session s(ui, files::DriveMap());
    s.state._pathraiz = dir.path();
    // The rules come from the shared program folder, while the root and the year folder belong to
    // the case.
    s.state._pathdatos = program() / "Datos";
    const ImportMonth march{"2014", "03", 2014, 3, dir.path() / "2014", 1};
    fs::create_directories(march.year_folder);
    fixtures::Line line = c.record;
    // The cases carry no date of their own; this one puts them in March 2014, the month being
    // imported. It goes into a copy because the cases are constant.
    line.fields = "fecha=2014-03-10 " + line.fields;
    fixtures::write_year_table(march.year_folder, "vok", 2014, {line});
    GeneraFor(s, march);
    // Other groups may count the same record in this table, and keys_of() leaves them out. The
    // adult's record must therefore leave no row of group 301, not even one with value 0.
    EXPECT_EQ(keys_of(march.year_folder / "for_2014.dbf", true), c.keys);
  }
}

}  // namespace
}  // namespace vok::talvero
