// Every shipped rule of reglas meets a record built to fail it and no clean record.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/import/audit/audit_rules.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;

TEST(ShippedRules, EachFiresOnItsFailingRecordAndNotOnACleanOne) {
  fixtures::TempFolder dir;
  datagen::build_program_folder(VOK_DATA_DIR, dir.path());
  const dbf::Table reglas = dbf::Table::open(dir / "Datos" / "reglas.dbf", dbf::Access::ReadOnly);
  // The failing record of each rule, in the stored order; the first line is the clean one.
  const std::vector<fixtures::Line> records = {
      rec("dia=15", {"DZ001     "}),
      rec("num_pag=2", {"DZ001     "}),  // its page has no staff code
      rec("dia=32", {"DZ001     "}),
      rec("tip_edad=X", {"DZ001     "}),
      rec("edad=12 tip_edad=M", {"DZ001     "}),
      rec("sexo=", {"DZ001     "}),
      rec("establec=X", {"DZ001     "}),
      rec("servicio=", {"DZ001     "}),
      rec("fi=", {"DZ001     "}),
      rec("et=", {"DZ001     "}),
      rec("", {"          ", "DZ001     "}),
  };
  const auto files = fixtures::write_month(dir.path(), 2019, 3, records,
                                           {page("num_pag=1"), page("num_pag=2 plaza=")});
  const dbf::Table voka = dbf::Table::open(files.voka, dbf::Access::ReadOnly);
  const dbf::Table vok1 = dbf::Table::open(files.vok1, dbf::Access::ReadOnly);
  RuleRecord values(voka, vok1);
  const AuditRules rules = read_audit_rules(reglas, values.schema(), voka.codepage());
  ASSERT_FALSE(rules.refusal) << rules.refusal->message();
  ASSERT_EQ(rules.rules.size() + 1, records.size());
  for (uint32_t r = 0; r < voka.record_count(); ++r) {
    const dbf::Row record = voka.row(r);
    const dbf::Row its_page = vok1.row(r == 1 ? 1 : 0);
    values.read(record, &its_page);
    for (size_t k = 0; k < rules.rules.size(); ++k) {
      EXPECT_EQ(rules.rules[k].condition.evaluate(values.values()).logical, r == k + 1)
          << "rule " << rules.rules[k].condition.text() << " on record " << r;
      EXPECT_LE(rules.rules[k].error.size(), 90u);
    }
  }
}

}  // namespace
}  // namespace vok::talvero
