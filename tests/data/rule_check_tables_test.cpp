// quilmaro's family-planning and eye-health code and rule tables as the build writes them from data/.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

// The codes of a code table by id, with their kinds.
std::map<int64_t, std::pair<std::string, int64_t>> codes_by_id(const std::filesystem::path& path, uint32_t& rows) {
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field id = t.field("id"), cod_ant = t.field("cod_ant"), tabla = t.field("tabla");
  std::map<int64_t, std::pair<std::string, int64_t>> out;
  t.scan([&](const dbf::Row& r) {
    // emplace keeps the first row of an id and drops later ones, so a repeated id leaves the map
    // smaller than the row count.
    out.emplace(r.integer(id), std::pair{std::string(dbf::trim_right(r.text(cod_ant))), r.integer(tabla)});
  });
  // Handed back separately so that the caller can compare it with the map's size and detect
  // repeated ids.
  rows = t.record_count();
  return out;
}

std::set<std::string> codes_of(const std::filesystem::path& path) {
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field cod_ant = t.field("cod_ant");
  std::set<std::string> out;
  // Only trailing blanks are cut, here and in codes_by_id, so a code stored with a leading blank
  // won't match one stored without it.
  t.scan([&](const dbf::Row& r) { out.emplace(dbf::trim_right(r.text(cod_ant))); });
  return out;
}

TEST(RuleCheckTables, CodeTablesAreNumberedOneToNAndEveryCodeHasRowsInItsKindsTable) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  const struct {
    const char* codes;
    std::map<int64_t, const char*> table_of_kind;
    size_t count;
  } checks[] = {
      {"pf_codigos.dbf", {{0, "SSR_no_lab.dbf"}, {1, "SSR_1_lab.dbf"}, {2, "SSR_2_lab.dbf"}}, 33},
      {"SO_codigos.dbf",
       {{0, "SO_no_lab.dbf"}, {1, "SO_1_lab.dbf"}, {2, "SO_2_lab.dbf"}, {3, "SO_Lab1_numerico.dbf"}},
       56},
  };
  for (const auto& c : checks) {
    uint32_t rows = 0;
    const auto codes = codes_by_id(dir / c.codes, rows);
    EXPECT_EQ(rows, c.count) << c.codes;
    // Equal sizes mean that no id was repeated or skipped by the scan.
    ASSERT_EQ(codes.size(), rows) << c.codes;
    // With N different whole-number ids, a smallest of 1 and a largest of N leave no room for a
    // gap: 33 ids from 1 to 33 must be 1, 2, 3 and so on.
    EXPECT_EQ(codes.begin()->first, 1) << c.codes;
    EXPECT_EQ(codes.rbegin()->first, static_cast<int64_t>(rows)) << c.codes;
    std::map<int64_t, std::set<std::string>> ruled;
    // Reads each kind's rule table once, before the codes are looked up in it.
    for (const auto& [kind, table] : c.table_of_kind) ruled[kind] = codes_of(dir / table);
    // A code has to appear in the table of its own kind; being in another kind's table doesn't
    // count. at() throws for a kind that table_of_kind lacks, such as 3 in pf_codigos, and that
    // fails the test.
    for (const auto& [id, code] : codes)
      EXPECT_TRUE(ruled.at(code.second).contains(code.first)) << c.codes << " " << code.first;
  }
}

TEST(RuleCheckTables, TheSwRulesAndTheNumericLabRowsCarryTheirCodes) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  // Codes of all three tables merged by their sw value, so the checks below don't tell which table
  // a code came from.
  std::map<int64_t, std::set<std::string>> by_sw;
  for (const char* table : {"ssr_sw_2.dbf", "SSR_no_lab.dbf", "SO_Lab1_numerico.dbf"}) {
    const dbf::Table t = dbf::Table::open(dir / table, dbf::Access::ReadOnly);
    const dbf::Field cod_ant = t.field("cod_ant"), sw = t.field("sw");
    t.scan([&](const dbf::Row& r) { by_sw[r.integer(sw)].emplace(dbf::trim_right(r.text(cod_ant))); });
  }
  for (const char* code : {"Z30091", "Z30092", "Z30093", "Z30094", "Z30491", "Z30492", "Z30493", "Z30494"})
    EXPECT_TRUE(by_sw[2].contains(code)) << code;
  // operator[] adds an empty set for an sw value that no row has, so a missing value fails the
  // expectation instead of throwing.
  EXPECT_FALSE(by_sw[3].empty());
  EXPECT_FALSE(by_sw[4].empty());
  EXPECT_FALSE(by_sw[6].empty());
  // This set must match exactly, so an extra code fails here, while the sw 2 check above allows
  // further codes.
  EXPECT_EQ(by_sw[9], (std::set<std::string>{"99401", "Z488", "Z489"}));
}

}  // namespace
}  // namespace vok::datagen
