#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vok::xbase
