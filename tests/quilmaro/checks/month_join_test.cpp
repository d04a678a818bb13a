#include "quilmaro/checks/month_join.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dbf/compare.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro {
namespace {

// Rows of many blocks, each block written while the next is filled, reach the table whole
// and in the order they were made.
TEST(BlockAppender, RowsOfManyBlocksArriveInOrder) {
  fixtures::TempFolder dir;
  const std::filesystem::path dest = dir / "rows.dbf";
  constexpr uint32_t kRows = 150000;  // of 101 bytes: several blocks
  {
    xbase::TableWriter writer(dest, {dbf::FieldDef::character("n", 100)}, {});
    BlockAppender rows(writer);
    const std::string model = writer.table().blank_record().bytes();
    const dbf::Field n = writer.table().field("n");
    for (uint32_t i = 0; i < kRows; ++i) {
      const std::string text = std::to_string(i);
      text.copy(rows.next(model) + n.offset, text.size());
    }
    rows.flush();
    writer.commit();
  }
  const dbf::Table table = dbf::Table::open(dest, dbf::Access::ReadOnly);
  ASSERT_EQ(table.record_count(), kRows);
  const dbf::Field n = table.field("n");
  for (uint32_t i = 0; i < kRows; ++i) ASSERT_EQ(dbf::trim(table.row(i).text(n)), std::to_string(i));
}

}  // namespace
}  // namespace vok::quilmaro
