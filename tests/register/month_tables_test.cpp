// A register month read as both programs read it: records joined to their pages, the
// tables marked open while they are read.

#include "register/month_tables.h"

#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "register/marker.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

using fixtures::page;
using fixtures::rec;

TEST(MonthTables, JoinsEachRecordToItsPageWhileTheTablesAreMarkedOpen) {
  fixtures::TempFolder tmp;
  const MonthFiles files = fixtures::write_month(
      tmp.path(), 2019, 3, {rec("num_pag=1"), rec("num_pag=2"), rec("num_pag=1 nom_lote=B02")},
      {page("num_pag=1 plaza=12345678901 cod_servsa=301101"), page("num_pag=2 plaza=99999999999 cod_servsa=300000")});
  const uint8_t closed = static_cast<uint8_t>(file_bytes::read(files.voka)[0]);
  MarkerJournal journal;
  journal.keep_in(tmp / "marcas.txt");
  {
    const MonthTables month(files, journal);
    EXPECT_EQ(file_bytes::read(tmp / "marcas.txt"),
              MarkerJournal::line(files.vok1, 0x03, 0x04) + MarkerJournal::line(files.voka, 0x03, 0x04));
    EXPECT_NE(static_cast<uint8_t>(file_bytes::read(files.voka)[0]), closed);  // open while read
    MonthTables::Join join;
    std::vector<std::string> plazas;
    month.records().scan([&](const dbf::Row& row) {
      plazas.emplace_back(dbf::trim(month.page_of(row, join).plaza));
    });
    EXPECT_EQ(plazas, (std::vector<std::string>{"12345678901", "99999999999", ""}));  // batch B02 has no page
  }
  EXPECT_EQ(static_cast<uint8_t>(file_bytes::read(files.voka)[0]), closed);
  EXPECT_FALSE(files::path_exists(tmp / "marcas.txt"));
}

}  // namespace
}  // namespace vok::reg
