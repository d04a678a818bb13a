/*
 * Checks that rows handed to an AppendBehind reach the MonthReplacement beneath it in the order
 * given, and what happens when an append fails or the work is abandoned. Rows travel as strings of
 * whole records laid end to end. A complete run finishes the appender first, then the replacement,
 * then commits the transaction. A failed append may surface only at a later call, so finish() is
 * part of the error check.
 */
#include "talvero/import/rules/append_behind.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rules_folder.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero::testing {
namespace {

// The stored bytes of rule cells of the new month with these codes, end to end.
std::string cells_of(const MonthReplacement& out, const std::vector<std::string>& codes) {
  // The records are built from the replacement's own table, so their length and field layout are
  // those it expects.
  std::string rows;
  for (const std::string& code : codes) rows += march_cell(out.table(), code).bytes();
  return rows;
}

TEST(AppendBehind, AppendsTheRowsInTheOrderHandedOver) {
  RulesFolder folder;
  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  std::vector<std::string> expected;
  AppendBehind appender(out);
  for (int i = 0; i < 200; ++i) {
    const std::vector<std::string> two = {fmt::format("A{}", i), fmt::format("B{}", i)};
    // The new rows are added to what spare() returns, so the expected codes hold only if that
    // string comes back empty. It is then moved into append(), and each round asks for another.
    std::string rows = appender.spare();
    rows += cells_of(out, two);
    appender.append(std::move(rows));
    expected.insert(expected.end(), two.begin(), two.end());
  }
  appender.finish();
  out.finish();
  tx.commit();
  EXPECT_EQ(folder.codes(), expected);
}

TEST(AppendBehind, StopsAtAFailedAppendAndReportsIt) {
  RulesFolder folder;
  dbf::Transaction tx(journal_file(folder.session.state));
  MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
  AppendBehind appender(out);
  appender.append(cells_of(out, {"GOOD"}));
  const std::string torn = cells_of(out, {"TORN"});
  // One byte short of a whole record, which the replacement refuses.
  appender.append(torn.substr(0, torn.size() - 1));
  // The error comes from the append after it or from finish(), as the writing goes.
  EXPECT_THROW(
      {
        appender.append(cells_of(out, {"AFTER"}));
        appender.finish();
      },
      dbf::TableError);
  // The failure does not spoil the replacement: it can still be finished and committed with GOOD,
  // the row appended before the error, and without AFTER.
  out.finish();
  tx.commit();
  EXPECT_EQ(folder.codes(), std::vector<std::string>{"GOOD"});
}

TEST(AppendBehind, LeftUnfinishedItStopsAndTheYearStaysAsItWas) {
  RulesFolder folder;
  {
    // The block ends with neither finish() nor commit(). Destruction runs backwards through
    // appender, replacement and transaction, so the appender is gone before the objects it writes
    // through.
    dbf::Transaction tx(journal_file(folder.session.state));
    MonthReplacement out = replace_month(folder.session, folder.march, "for", tx);
    AppendBehind appender(out);
    appender.append(cells_of(out, {"LOST"}));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.for_table()));
}

}  // namespace
}  // namespace vok::talvero::testing
