// quilmaro's rule tables of Tablas Diagnosticos_servicios as the build writes them from data/.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/dbf/table.h"
#include "quilmaro/checks/vaccine_rules.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

TEST(DiagnosticosTables, ValidacionLoadsWithItsTwentyEightIdsAndTheClosedMarker) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  // Opened in binary mode to compare the first stored byte itself. get() returns -1 when the file
  // can't be opened, so a missing file fails on the next line too.
  std::ifstream file(dir / "validacion.dbf", std::ios::binary);
  EXPECT_EQ(file.get(), 4);
  const dbf::Table table = dbf::Table::open(dir / "validacion.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(table.record_count(), 28u);
  const quilmaro::Validacion v = quilmaro::load_validacion(table);
  EXPECT_TRUE(v.missing_ids.empty());
  // Must hold before the loop, which indexes positions 0 to 27; id 1 is expected at position 0 and
  // id 28 at position 27.
  ASSERT_EQ(v.vaccines.size(), 28u);
  for (int id = 1; id <= 28; ++id) EXPECT_EQ(v.vaccines[static_cast<size_t>(id - 1)].id, id);
  for (const int tipo : {1, 2})
    EXPECT_TRUE(std::any_of(v.vaccines.begin(), v.vaccines.end(), [&](const auto& x) { return x.tipo == tipo; }))
        << "tipo " << tipo;
  for (const quilmaro::Vaccine& x : v.vaccines) {
    // Length without trailing blanks. For an all-blank text find_last_not_of gives npos, and npos
    // + 1 wraps to 0, so it counts as length 0.
    EXPECT_LE(x.vacuna.find_last_not_of(' ') + 1, 13u) << x.codigo;
    for (const quilmaro::VaccineRow& row : x.rows) EXPECT_LE(row.min, row.max) << x.codigo;
  }
}

}  // namespace
}  // namespace vok::datagen
