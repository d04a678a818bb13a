#include "platform/xbase/part_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/dbf/compare.h"

namespace vok::xbase {
namespace {

using testing::TempDir;

// Parts of very different sizes, an empty one among them, each making rows of several
// blocks, leave their rows in part order; a part that makes other rows than it counted
// fails and leaves no table behind.
TEST(WriteByParts, PartsLeaveTheirRowsInPartOrder) {
  TempDir dir;
  const std::filesystem::path dest = dir / "rows.dbf";
  const std::vector<uint32_t> sizes = {70000, 0, 3, 25000};
  const auto write = [&](uint32_t miscounted_part) {
    TableWriter writer(dest, {dbf::FieldDef::character("n", 100)}, {});
    const std::string model = writer.table().blank_record().bytes();
    const dbf::Field n = writer.table().field("n");
    write_by_parts(
        writer, sizes.size(), [&](size_t part) { return sizes[part] + (part == miscounted_part ? 1 : 0); },
        [&](size_t part, PartRows& rows) {
          for (uint32_t i = 0; i < sizes[part]; ++i) {
            const std::string text = std::to_string(part) + "." + std::to_string(i);
            text.copy(rows.next(model) + n.offset, text.size());
          }
        });
    writer.commit();
  };
  EXPECT_THROW(write(2), std::logic_error);
  EXPECT_FALSE(std::filesystem::exists(dest));
  write(UINT32_MAX);
  const dbf::Table table = dbf::Table::open(dest, dbf::Access::ReadOnly);
  const dbf::Field n = table.field("n");
  uint32_t recno = 0;
  for (size_t part = 0; part < sizes.size(); ++part)
    for (uint32_t i = 0; i < sizes[part]; ++i, ++recno)
      ASSERT_EQ(dbf::trim(table.row(recno).text(n)), std::to_string(part) + "." + std::to_string(i));
  EXPECT_EQ(table.record_count(), recno);
}

// Parts that make runs of rows at places of their own, in any order and a run split between
// parts, leave every row at its place; parts that make fewer rows than the table holds fail.
TEST(WriteRunsByParts, RunsLeaveTheirRowsAtTheirPlaces) {
  TempDir dir;
  const std::filesystem::path dest = dir / "rows.dbf";
  // Per part, its runs as (first row, rows): part 1 goes on where part 0's last run ends.
  const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> runs = {
      {{30000, 20000}, {0, 5}, {5, 9995}}, {{50000, 1}, {10000, 20000}}, {}};
  const auto write = [&](uint32_t rows) {
    TableWriter writer(dest, {dbf::FieldDef::character("n", 100)}, {});
    const std::string model = writer.table().blank_record().bytes();
    const dbf::Field n = writer.table().field("n");
    write_runs_by_parts(writer, rows, runs.size(), [&](size_t part, PartRows& made) {
      for (const auto& [first, count] : runs[part]) {
        made.move_to(first);
        for (uint32_t row = first; row < first + count; ++row) {
          const std::string text = std::to_string(row);
          text.copy(made.next(model) + n.offset, text.size());
        }
      }
    });
    writer.commit();
  };
  EXPECT_THROW(write(50002), std::logic_error);
  EXPECT_FALSE(std::filesystem::exists(dest));
  write(50001);
  const dbf::Table table = dbf::Table::open(dest, dbf::Access::ReadOnly);
  const dbf::Field n = table.field("n");
  ASSERT_EQ(table.record_count(), 50001u);
  for (uint32_t recno = 0; recno < table.record_count(); ++recno)
    ASSERT_EQ(dbf::trim(table.row(recno).text(n)), std::to_string(recno));
}

// A part that fails after some of its blocks are written, while the others go on writing
// theirs, fails the table: its error comes out once the other parts have ended, and
// nothing is put in place.
TEST(WriteByParts, APartThatFailsHalfwayLeavesNoTable) {
  TempDir dir;
  const std::filesystem::path dest = dir / "rows.dbf";
  constexpr uint32_t kRows = 40000;
  TableWriter writer(dest, {dbf::FieldDef::character("n", 100)}, {});
  const std::string model = writer.table().blank_record().bytes();
  EXPECT_THROW(write_by_parts(
                   writer, 4, [&](size_t) { return kRows; },
                   [&](size_t part, PartRows& rows) {
                     for (uint32_t i = 0; i < kRows; ++i) {
                       if (part == 1 && i == kRows / 2) throw std::runtime_error("part 1 failed");
                       rows.next(model);
                     }
                   }),
               std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dest));
}

}  // namespace
}  // namespace vok::xbase
