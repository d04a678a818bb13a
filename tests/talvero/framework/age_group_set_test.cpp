// The one reader of etareo: the rows of a set in stored order from the table, or in the
// order of the area opendbf opens it in.

#include "talvero/framework/age_group_set.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_folder.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

using testing::ProgramFolder;

// "recno|eta_cod|eta_desc|eta_abrev|eta_ed_ini|eta_ed_fin" per row; recno counts from 0.
std::vector<std::string> listed(const std::vector<AgeGroupRow>& rows) {
  std::vector<std::string> out;
  // The record number comes first in each line, so a comparison shows both which rows were picked
  // and in what order.
  for (const AgeGroupRow& r : rows)
    out.push_back(fmt::format("{}|{}|{}|{}|{}|{}", r.recno, r.eta_cod, r.eta_desc, r.eta_abrev, r.eta_ed_ini, r.eta_ed_fin));
  return out;
}

// Of the six rows, 0, 2 and 4 should come back. Row 1 belongs to set 901, row 3 gets deleted, and
// row 5 has the shorter code 90, which must not pass as a match for 902. The leading blanks of "
// NIÑOS" are kept.
TEST(AgeGroupSet, ReadsTheSetsUndeletedRowsInTheOrderOfTheTableOrOfItsArea) {
  ProgramFolder folder;
  testing::write_indexed(folder.datos() / "etareo.dbf",
                         {dbf::FieldDef::character("reporte", 3), dbf::FieldDef::numeric("eta_cod", 2),
                          dbf::FieldDef::character("eta_desc", 25), dbf::FieldDef::character("eta_abrev", 11),
                          dbf::FieldDef::numeric("eta_ed_ini", 3), dbf::FieldDef::numeric("eta_ed_fin", 3)},
                         {"902|3|MAYORES|MAY|130|199", "901|1|TODOS|T|1|199", "902|1|  NIÑOS|NIÑ|1|111",
                          "902|4|BORRADO|B|1|199", "902|2|JÓVENES||112|129", "90|1|OTRO|O|1|199"},
                         "eta_cod");
  {
    // The inner block ends this table's life before the file is opened again in shared mode below.
    dbf::Table t = dbf::Table::open(folder.datos() / "etareo.dbf");
    t.set_deleted(3, true);  // BORRADO
  }

  const dbf::Table table = dbf::Table::open(folder.datos() / "etareo.dbf", dbf::Access::Shared);
  // The table alone has no order, so its rows come as stored, with eta_cod running 3, 1, 2.
  EXPECT_EQ(listed(read_age_group_set(table, "902")),
            (std::vector<std::string>{"0|3|MAYORES|MAY|130|199", "2|1|  NIÑOS|NIÑ|1|111", "4|2|JÓVENES||112|129"}));

  ASSERT_TRUE(opendbf(folder.session, "etareo"));
  // The area was opened with the index on eta_cod, so the same rows now come as 1, 2, 3, which are
  // records 2, 4 and 0.
  EXPECT_EQ(listed(read_age_group_set(folder.session.areas.area("etareo"), "902")),
            (std::vector<std::string>{"2|1|  NIÑOS|NIÑ|1|111", "4|2|JÓVENES||112|129", "0|3|MAYORES|MAY|130|199"}));
  // A set without rows gives an empty list and no error.
  EXPECT_TRUE(read_age_group_set(table, "909").empty());
}

}  // namespace
}  // namespace vok::talvero
