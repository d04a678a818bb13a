// quilmaro's valid-date and valid-age tables as the build writes them from data/.

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

// Three years of 365 days and the leap year 2020 make 1461 dates. The set of (year, month, day)
// drops repeats, so when it and record_count() both give 1461 no date is stored twice, and its
// first and last elements bound the range.
TEST(UbigeoTiempoTables, ParafechaHoldsEveryDateOf2017To2020Once) {
  const fixtures::TempFolder dir;
  write_ubigeo_tiempo_tables(VOK_DATA_DIR, dir / "Tablas Ubigeo_tiempo");
  const dbf::Table table = dbf::Table::open(dir / "Tablas Ubigeo_tiempo/parafecha.dbf", dbf::Access::ReadOnly);
  const dbf::Field ano = table.field("ano"), mes = table.field("mes"), dia = table.field("dia");
  // A Field carries its position in fields(), which leads to the full definition; the name asked
  // for in lower case comes back as the stored ANO.
  EXPECT_EQ(table.fields()[ano.index], dbf::FieldDef::numeric("ANO", 4));
  std::set<std::tuple<int64_t, int64_t, int64_t>> dates;
  table.scan([&](const dbf::Row& r) { dates.emplace(r.integer(ano), r.integer(mes), r.integer(dia)); });
  EXPECT_EQ(table.record_count(), 1461u);
  EXPECT_EQ(dates.size(), 1461u);
  EXPECT_EQ(*dates.begin(), std::make_tuple(2017, 1, 1));
  EXPECT_EQ(*dates.rbegin(), std::make_tuple(2020, 12, 31));
  EXPECT_TRUE(dates.contains({2020, 2, 29}));
  EXPECT_FALSE(dates.contains({2019, 2, 29}));
}

TEST(UbigeoTiempoTables, ParaedadHoldsDaysMonthsAndYearsOfAPerson) {
  const fixtures::TempFolder dir;
  write_ubigeo_tiempo_tables(VOK_DATA_DIR, dir.path());
  const dbf::Table table = dbf::Table::open(dir / "PARAEDAD.dbf", dbf::Access::ReadOnly);
  const dbf::Field edad = table.field("edad"), tip = table.field("tip_edad");
  std::set<std::pair<char, int64_t>> ages;
  table.scan([&](const dbf::Row& r) { ages.emplace(r.text(tip)[0], r.integer(edad)); });
  // 29 days + 11 months + 99 years = 139 pairs, and a set of the same size rules out duplicates.
  EXPECT_EQ(table.record_count(), 139u);
  EXPECT_EQ(ages.size(), 139u);
  for (const auto& [unit, low, high] : {std::tuple{'D', 1, 29}, {'M', 1, 11}, {'A', 1, 99}}) {
    EXPECT_TRUE(ages.contains({unit, low})) << unit;
    EXPECT_TRUE(ages.contains({unit, high})) << unit;
    // Just past the upper ends nothing may match: 30 days, 12 months and 100 years are absent, and
    // so is zero in each unit.
    EXPECT_FALSE(ages.contains({unit, high + 1})) << unit;
    EXPECT_FALSE(ages.contains({unit, 0})) << unit;
  }
}

}  // namespace
}  // namespace vok::datagen
