#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "platform/xbase/table_writer.h"

namespace vok::xbase {
namespace {

using testing::TempDir;
using testing::dump;

// Single records, short runs and a run long enough to be written as it stands keep
// their order; a partial record is refused and the table is left to the last whole one.
TEST(TableWriter, RecordsAndRunsOfRowsKeepTheirOrder) {
  TempDir dir;
  TableWriter writer(dir / "t.dbf", {dbf::FieldDef::character("cod", 4)}, {});
  dbf::RecordBuffer& row = writer.blank_row();
  const dbf::Field cod = writer.table().field("cod");
  auto rows_of = [&](const std::string& text, size_t count) {
    row.set_text(cod, text);
    std::string rows;
    for (size_t i = 0; i < count; ++i) rows += row.bytes();
    return rows;
  };
  const std::string first = rows_of("A", 2), long_run = rows_of("B", 300'000), last = rows_of("C", 1);
  row.set_text(cod, "Z");
  writer.append(row);
  writer.append_rows(first);
  writer.append_rows(long_run);
  EXPECT_THROW(writer.append_rows(last.substr(1)), dbf::TableError);
  writer.append_rows(last);
  EXPECT_EQ(writer.rows(), 300'004u);
  writer.commit();
  const std::vector<std::string> got = dump(dir / "t.dbf");
  ASSERT_EQ(got.size(), 300'004u);
  EXPECT_EQ(got[0], "Z");
  EXPECT_EQ(got[1], "A");
  EXPECT_EQ(got[2], "A");
  EXPECT_EQ(got[3], "B");
  EXPECT_EQ(got[300'002], "B");
  EXPECT_EQ(got[300'003], "C");
}

// Reserved rows written from several threads, out of order, follow the appended ones and
// count only once the table is committed; no row may be appended after them. Reserving them
// leaves the file's size as it was, and the committed file ends at their end-of-file byte.
TEST(TableWriter, ReservedRowsWrittenAtOnceFollowTheAppendedOnes) {
  TempDir dir;
  TableWriter writer(dir / "t.dbf", {dbf::FieldDef::character("cod", 4)}, {});
  dbf::RecordBuffer& row = writer.blank_row();
  const dbf::Field cod = writer.table().field("cod");
  row.set_text(cod, "Z");
  writer.append(row);
  constexpr uint32_t kParts = 4, kPerPart = 50'000;
  writer.reserve_rows(kParts * kPerPart);
  const uint64_t length = writer.table().record_length(), header = writer.table().header_length();
  EXPECT_EQ(std::filesystem::file_size(writer.new_path()), header + length + 1);
  EXPECT_EQ(writer.table().record_count(), 1u);
  std::vector<std::thread> threads;
  for (uint32_t part = kParts; part-- > 0;)
    threads.emplace_back([&, part] {
      dbf::RecordBuffer mine = writer.table().blank_record();
      mine.set_text(cod, std::to_string(part));
      std::string rows;
      for (uint32_t i = 0; i < kPerPart; ++i) rows += mine.bytes();
      writer.write_reserved(part * kPerPart, rows);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_THROW(writer.append_rows(std::string(1000 * writer.table().record_length(), ' ')), dbf::TableError);
  EXPECT_THROW(writer.write_reserved(kParts * kPerPart - 1, row.bytes() + row.bytes()), dbf::TableError);
  EXPECT_EQ(writer.rows(), 1 + kParts * kPerPart);
  writer.commit();
  EXPECT_EQ(std::filesystem::file_size(dir / "t.dbf"), header + length * (1 + kParts * kPerPart) + 1);
  const std::vector<std::string> got = dump(dir / "t.dbf");
  ASSERT_EQ(got.size(), 1 + kParts * kPerPart);
  EXPECT_EQ(got[0], "Z");
  for (uint32_t part = 0; part < kParts; ++part) {
    EXPECT_EQ(got[1 + part * kPerPart], std::to_string(part));
    EXPECT_EQ(got[(part + 1) * kPerPart], std::to_string(part));
  }
}


// Rows laid ahead in steps, a smaller step after a larger one included, and then reserved and
// written over leave the very file a writer that laid nothing leaves.
TEST(TableWriter, RowsLaidAheadLeaveTheFileAsWritten) {
  TempDir dir;
  const auto write = [&](const std::string& name, bool lay) {
    TableWriter writer(dir / name, {dbf::FieldDef::character("cod", 4)}, {});
    dbf::RecordBuffer& row = writer.blank_row();
    const dbf::Field cod = writer.table().field("cod");
    row.set_text(cod, "Z");
    writer.append(row);
    constexpr uint32_t kRows = 70'000;  // beyond one laid block
    if (lay)
      for (const uint32_t step : {10u, 30'000u, 20u, kRows}) writer.lay_ahead(step);
    writer.reserve_rows(kRows);
    std::string rows;
    for (uint32_t i = 0; i < kRows; ++i) {
      row.set_text(cod, std::to_string(i % 10'000));
      rows += row.bytes();
    }
    writer.write_reserved(0, rows);
    writer.commit();
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string laid = write("laid.dbf", true), plain = write("plain.dbf", false);
  EXPECT_EQ(laid.size(), plain.size());
  EXPECT_TRUE(laid == plain);
  EXPECT_EQ(dump(dir / "laid.dbf").back(), "9999");
}

}  // namespace
}  // namespace vok::xbase
