// The results window's catalogues Errores and relacion as the build writes them from data/.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/results/reporte.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

TEST(ResultsCatalogues, ErroresHoldsEveryGeneralCheckWithItsMessage) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  const dbf::Table t = dbf::Table::open(dir / "Errores.dbf", dbf::Access::ReadOnly);
  // The exact count matters because the scan below only checks the rows it meets: a table cut
  // short after row 50 would pass it.
  ASSERT_EQ(t.record_count(), 98u);
  const dbf::Field id = t.field("id"), tip_error = t.field("tip_error"), num_reg = t.field("num_reg");
  // id is stored as text and num_reg as a number, which is why the scan compares id with
  // std::to_string.
  EXPECT_EQ(t.fields()[id.index].type, dbf::type::Character);
  EXPECT_EQ(t.fields()[num_reg.index].type, dbf::type::Numeric);
  int expected = 0;
  // The rows must be stored in id order without gaps: the first has to read "1", the second "2",
  // and so on.
  t.scan([&](const dbf::Row& r) {
    ++expected;
    EXPECT_EQ(dbf::trim(r.text(id)), std::to_string(expected));
    // The stored bytes are in the table's code page, so they are converted to UTF-8 before the
    // comparison with the program's message.
    EXPECT_EQ(dbf::to_utf8(dbf::trim_right(r.text(tip_error)), t.codepage()), quilmaro::general_check_message(expected));
  });
}

TEST(ResultsCatalogues, RelacionNamesEachCopiedResultTableOnce) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  std::set<std::string> copied;
  // Metodos is left out of the expected set, so a relacion row naming it fails as well.
  for (const quilmaro::ReportTable& table : quilmaro::kReportTables)
    if (table.name != "Metodos") copied.emplace(table.name);
  const dbf::Table t = dbf::Table::open(dir / "relacion.dbf", dbf::Access::ReadOnly);
  const dbf::Field nom_tabla = t.field("nom_tabla"), categoria = t.field("categoria"), variable = t.field("variable"),
                   desc_tabla = t.field("desc_tabla");
  std::set<std::string> named;
  t.scan([&](const dbf::Row& r) {
    const std::string name(dbf::trim(r.text(nom_tabla)));
    EXPECT_TRUE(copied.contains(name)) << name;
    // insert gives false in second when the name is already there, which exposes a repeated row
    // that the set alone would hide.
    EXPECT_TRUE(named.insert(name).second) << name << " twice";
    EXPECT_FALSE(dbf::is_blank(r.text(categoria)) || dbf::is_blank(r.text(variable)) || dbf::is_blank(r.text(desc_tabla)))
        << name;
  });
  // The scan rules out unknown names; this equality also catches a copied table that relacion
  // doesn't mention.
  EXPECT_EQ(named, copied);
}

}  // namespace
}  // namespace vok::datagen
