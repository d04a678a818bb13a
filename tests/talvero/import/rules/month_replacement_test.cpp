#include "talvero/import/rules/month_replacement.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "rules_folder.h"
#include "tests/support/file_bytes.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// A rule cell of the new month, dated 20 March.
void append_new(MonthReplacement& out) {
  const dbf::Table& t = out.table();
  dbf::RecordBuffer r = t.blank_record();
  r.set_text(t.field("repo_cod"), "NEW");
  r.set_date(t.field("fecha"), dbf::Date::from_ymd(2019, 3, 20));
  out.append(r);
}

void write_year(const RulesFolder& folder) {
  fixtures::write_year_table(folder.march.year_folder, "for", 2019,
                             {rec("fecha=2019-02-28 repo_cod=FEB"), rec("fecha=2019-03-01 repo_cod=OLD"),
                              rec("fecha=2018-03-10 repo_cod=Y18"), rec("fecha=2019-04-01 repo_cod=APR"),
                              rec("fecha=2019-03-31 repo_cod=OLD"), rec("fecha=2019-05-01 repo_cod=GONE")});
  dbf::Table t = dbf::Table::open(folder.for_table(), dbf::Access::Exclusive);
  t.set_deleted(5, true);
}

std::vector<std::string> codes(const RulesFolder& folder) {
  std::vector<std::string> out;
  for (const Cell& c : folder.cells()) out.push_back(c.repo_cod);
  return out;
}

TEST(MonthReplacement, KeepsTheOtherMonthsAndAppendsTheNewRows) {
  RulesFolder folder;
  write_year(folder);
  MonthReplacement out = replace_month(folder.session, folder.march, "for");
  EXPECT_EQ(out.kept_rows(), 3u);
  append_new(out);
  out.commit();
  EXPECT_EQ(codes(folder), (std::vector<std::string>{"FEB", "Y18", "APR", "NEW"}));
  EXPECT_FALSE(fs::exists(folder.for_table().string() + ".~new"));
}

TEST(MonthReplacement, LeavesTheYearAsItWasWithoutCommit) {
  RulesFolder folder;
  write_year(folder);
  const std::string before = file_bytes::read(folder.for_table());
  {
    MonthReplacement out = replace_month(folder.session, folder.march, "for");
    append_new(out);
  }
  EXPECT_EQ(file_bytes::read(folder.for_table()), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.march.year_folder), fs::directory_iterator()), 1);
}

TEST(MonthReplacement, AMonthsFirstImportAppendsWithoutCopyingTheYear) {
  RulesFolder folder;
  fixtures::write_year_table(folder.march.year_folder, "for", 2019,
                             {rec("fecha=2019-02-28 repo_cod=FEB"), rec("fecha=2019-04-01 repo_cod=APR")});
  const std::string before = file_bytes::read(folder.for_table());
  {
    MonthReplacement out = replace_month(folder.session, folder.march, "for");
    EXPECT_EQ(out.kept_rows(), 2u);
    append_new(out);
    EXPECT_FALSE(fs::exists(folder.for_table().string() + ".~new"));
  }  // not committed: the year is as it was
  EXPECT_EQ(codes(folder), (std::vector<std::string>{"FEB", "APR"}));
  EXPECT_EQ(file_bytes::read(folder.for_table()).substr(0, before.size() - 1), before.substr(0, before.size() - 1));

  MonthReplacement out = replace_month(folder.session, folder.march, "for");
  append_new(out);
  EXPECT_EQ(out.rows(), 3u);
  out.commit();
  EXPECT_EQ(codes(folder), (std::vector<std::string>{"FEB", "APR", "NEW"}));
}

TEST(MonthReplacement, StartsAMissingYearFromTheTemplate) {
  RulesFolder folder;
  MonthReplacement out = replace_month(folder.session, folder.march, "for");
  append_new(out);
  out.commit();
  EXPECT_EQ(codes(folder), (std::vector<std::string>{"NEW"}));
  const dbf::Table model = dbf::Table::open(folder.session.state._pathdatos / "for_xxxx.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(dbf::Table::open(folder.for_table(), dbf::Access::ReadOnly).fields(), model.fields());
}

TEST(MonthReplacement, NeedsTheYearTableExclusively) {
  RulesFolder folder;
  write_year(folder);
  const dbf::Table reader = dbf::Table::open(folder.for_table(), dbf::Access::Shared);
  EXPECT_THROW(replace_month(folder.session, folder.march, "for"), dbf::TableError);
}

}  // namespace
}  // namespace vok::talvero::testing
