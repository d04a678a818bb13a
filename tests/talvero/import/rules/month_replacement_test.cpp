/*
 * Checks how a month's rows in a year table are exchanged for new ones inside a transaction.
 * replace_month settles which rows stay, append and append_rows add the new ones behind them,
 * finish() completes the replacement and the commit makes it visible. Depending on the year table,
 * the month is rewritten, appended to the year, or started from a template. Without a commit the
 * year must be byte for byte what it was, with no extra file left in its folder.
 */
#include "talvero/import/rules/month_replacement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules_folder.h"
#include "talvero/state/journal_file.h"
#include "tests/support/file_bytes.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

void append_new(MonthReplacement& out) { out.append(march_cell(out.table(), "NEW")); }

// Counts the entries of a folder. A result of 1 for the year folder means that it holds the year
// table and no working copy beside it.
size_t files_in(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

void write_year(const RulesFolder& folder) {
  // OLD stands on the first and last day of March 2019 to test both ends of the month. Y18 is a
  // March row of another year and has to stay.
  fixtures::write_year_table(folder.march.year_folder, "for", 2019,
                             {rec("fecha=2019-02-28 repo_cod=FEB"), rec("fecha=2019-03-01 repo_cod=OLD"),
                              rec("fecha=2018-03-10 repo_cod=Y18"), rec("fecha=2019-04-01 repo_cod=APR"),
                              rec("fecha=2019-03-31 repo_cod=OLD"), rec("fecha=2019-05-01 repo_cod=GONE")});
  dbf::Table t = dbf::Table::open(folder.for_table(), dbf::Access::Exclusive);
  // Records count from 0, so this marks GONE, the sixth row, as deleted.
  t.set_deleted(5, true);
}

TEST(MonthReplacement, KeepsTheOtherMonthsAndAppendsTheNewRows) {
  RulesFolder folder;
  write_year(folder);
  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  // Of six rows, the two OLD ones fall in the month and GONE is deleted, which leaves FEB, Y18 and
  // APR.
  EXPECT_EQ(out.kept_rows(), 3u);
  append_new(out);
  out.finish();
  EXPECT_EQ(folder.codes().size(), 5u);  // nothing changes before the commit
  tx.commit();
  EXPECT_EQ(folder.codes(), (std::vector<std::string>{"FEB", "Y18", "APR", "NEW"}));
  // The commit must also clear away whatever the rewrite had put beside the year table.
  EXPECT_EQ(files_in(folder.march.year_folder), 1u);
}

TEST(MonthReplacement, LeavesTheYearAsItWasWithoutCommit) {
  RulesFolder folder;
  write_year(folder);
  const std::string before = file_bytes::read(folder.for_table());
  {
    // Even a finished replacement is undone when the transaction goes out of scope uncommitted.
    // The inner block makes that happen before the checks, which also expect the journal to be
    // gone.
    dbf::Transaction tx(journal_file(folder.session.state));
    MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
    append_new(out);
    out.finish();
  }
  EXPECT_EQ(file_bytes::read(folder.for_table()), before);
  EXPECT_EQ(files_in(folder.march.year_folder), 1u);
  EXPECT_FALSE(fs::exists(journal_file(folder.session.state)));
}

TEST(MonthReplacement, AMonthsFirstImportAppendsWithoutCopyingTheYear) {
  RulesFolder folder;
  fixtures::write_year_table(folder.march.year_folder, "for", 2019,
                             {rec("fecha=2019-02-28 repo_cod=FEB"), rec("fecha=2019-04-01 repo_cod=APR")});
  const std::string before = file_bytes::read(folder.for_table());
  {
    dbf::Transaction tx(journal_file(folder.session.state));
    MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
    EXPECT_EQ(out.kept_rows(), 2u);
    append_new(out);
    out.finish();
    // Checked while the transaction is still open: a rewritten copy of the year would show here as
    // a second file.
    EXPECT_EQ(files_in(folder.march.year_folder), 1u);
  }  // not committed: the year is as it was, end-of-file marker included
  EXPECT_EQ(file_bytes::read(folder.for_table()), before);

  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  append_new(out);
  // The count takes in the rows kept as well as the new ones: 2 + 1.
  EXPECT_EQ(out.rows(), 3u);
  out.finish();
  tx.commit();
  EXPECT_EQ(folder.codes(), (std::vector<std::string>{"FEB", "APR", "NEW"}));
}

// Rows an earlier program wrote past the count, over the end-of-file marker, are not kept.
TEST(MonthReplacement, ATableWithRowsPastItsCountIsWrittenAnewWithoutThem) {
  RulesFolder folder;
  fixtures::write_year_table(folder.march.year_folder, "for", 2019, {rec("fecha=2019-02-28 repo_cod=FEB")});
  std::string bytes = file_bytes::read(folder.for_table());
  // Opened to get the record layout. It stays open during the replacement, which a ReadOnly table
  // does not hinder, unlike the Shared one in NeedsTheYearTableExclusively.
  const dbf::Table year = dbf::Table::open(folder.for_table(), dbf::Access::ReadOnly);
  bytes.pop_back();  // the end-of-file marker
  // The header still counts one record, so this one lies past the count, starting where the marker
  // stood.
  bytes += march_cell(year, "UNCOUNTED").bytes();
  file_bytes::write(folder.for_table(), bytes);

  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  append_new(out);
  out.finish();
  tx.commit();
  EXPECT_EQ(folder.codes(), (std::vector<std::string>{"FEB", "NEW"}));
  // The header, two records and the one-byte marker. The size shows that the uncounted bytes are
  // really gone, which reading the counted rows alone would not reveal.
  EXPECT_EQ(fs::file_size(folder.for_table()), year.header_length() + 2u * year.record_length() + 1);
}

TEST(MonthReplacement, StartsAMissingYearFromTheTemplate) {
  RulesFolder folder;
  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  append_new(out);
  out.finish();
  // A year that did not exist must not appear under its name before the commit.
  EXPECT_FALSE(fs::exists(folder.for_table()));
  tx.commit();
  EXPECT_EQ(folder.codes(), (std::vector<std::string>{"NEW"}));
  const dbf::Table model = dbf::Table::open(folder.session.state._pathdatos / "for_xxxx.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(dbf::Table::open(folder.for_table(), dbf::Access::ReadOnly).fields(), model.fields());
}

TEST(MonthReplacement, AppendsRowsLaidEndToEndInTheirOrder) {
  // One case for each way a replacement can start: a March row forces a rewrite, a February row
  // alone lets the new rows go behind the year, and an empty list means that no year table is
  // written at all.
  const struct {
    const char* name;
    std::vector<std::string> year;  // before the import; none: no year table
    std::vector<std::string> kept;
  } cases[] = {
      {"the month is rewritten", {"FEB", "MAR"}, {"FEB"}},
      {"the month's first import stages its rows", {"FEB"}, {"FEB"}},
      {"a missing year starts from the template", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RulesFolder folder;
    std::vector<fixtures::Line> year;
    for (const std::string& code : c.year)
      year.push_back(rec((code == "MAR" ? "fecha=2019-03-02 repo_cod=" : "fecha=2019-02-02 repo_cod=") + code));
    if (!year.empty()) fixtures::write_year_table(folder.march.year_folder, "for", 2019, year);
    dbf::Transaction tx(journal_file(folder.session.state));
    MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
    // A first row alone, then more rows in one piece than a batch holds, then a last one.
    std::vector<std::string> expected = c.kept;
    out.append(march_cell(out.table(), "FIRST"));
    expected.push_back("FIRST");
    std::string rows;
    // Gathers rows until they reach 2 MiB, that is 2,097,152 bytes, with the loop number as code
    // so that a lost or misplaced row shows in the comparison.
    for (int i = 0; rows.size() < (size_t{2} << 20); ++i) {
      rows += march_cell(out.table(), std::to_string(i)).bytes();
      expected.push_back(std::to_string(i));
    }
    out.append_rows(rows);
    // A piece one byte short is not a whole number of records. It must be refused without leaving
    // any of its rows, or the count and the order checked after LAST would be wrong.
    EXPECT_THROW(out.append_rows(rows.substr(0, rows.size() - 1)), dbf::TableError);
    out.append(march_cell(out.table(), "LAST"));
    expected.push_back("LAST");
    EXPECT_EQ(out.rows(), expected.size());
    out.finish();
    tx.commit();
    EXPECT_EQ(folder.codes(), expected);
  }
}

TEST(MonthReplacement, NeedsTheYearTableExclusively) {
  RulesFolder folder;
  write_year(folder);
  // This handle lives until the test ends, so the year table cannot be had exclusively and
  // replace_month has to throw rather than work beside a reader.
  const dbf::Table reader = dbf::Table::open(folder.for_table(), dbf::Access::Shared);
  dbf::Transaction tx(journal_file(folder.session.state));
  EXPECT_THROW(replace_month(folder.session, folder.march, "for", tx), dbf::TableError);
}

}  // namespace
}  // namespace vok::talvero::testing
