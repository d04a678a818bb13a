// quilmaro's code tables of Tablas Diagnosticos_servicios as the build writes them from data/.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen.h"

namespace vok::datagen {
namespace {

// Ranges of three-character families, "N70" to "N77" as {"N70", "N77"}.
std::vector<std::string> families(std::initializer_list<std::pair<std::string, std::string>> ranges,
                                  std::initializer_list<std::string> single) {
  // Single families go in first as they are, and the expanded ranges follow them.
  std::vector<std::string> out(single);
  // The letter comes from the low end and only the number counts up, so both ends must share one
  // letter: {"Z34", "Z36"} gives Z34, Z35, Z36. Numbers are written without leading zeros, so a
  // range can't start at a family like "A01".
  for (const auto& [low, high] : ranges)
    for (int n = std::stoi(low.substr(1)); n <= std::stoi(high.substr(1)); ++n)
      out.push_back(low.substr(0, 1) + std::to_string(n));
  return out;
}

TEST(DiagnosticosServiciosTables, EveryCodeFitsItsFieldAndEachFamilyIsListedByItsCodes) {
  const fixtures::TempFolder dir;
  write_diagnosticos_servicios_tables(VOK_DATA_DIR, dir.path());
  const struct {
    const char* file;
    std::vector<std::string> families;  // every row begins with one; each begins some row
  } tables[] = {
      {"Observados.dbf", families({}, {"A00", "A80", "B03", "B04", "B05", "B06", "M014", "P350", "A820", "A829", "A980",
                                       "A984", "A985", "B04X"})},
      {"solo_mujeres.dbf", families({{"N70", "N77"}, {"N80", "N98"}, {"Z34", "Z36"}},
                                    {"Z390", "Z392", "88141", "Z0141", "Z0182"})},
      {"Codigos_D.dbf", {"Z001", "U1171", "U4152"}},
      {"Codigos_DPR.dbf", {"D509"}},
      {"Proced_NoMenor12anos.dbf", {"Z302", "88141", "Z0141"}},
      {"Codigos_DR.dbf", {}},
      {"Codigos_DP.dbf", {}},
      {"no_vok.dbf", {}},
  };
  for (const auto& t : tables) {
    const dbf::Table table = dbf::Table::open(dir / t.file, dbf::Access::ReadOnly);
    // Stops here on a wrong field count, because the next line reads fields()[0].
    ASSERT_EQ(table.fields().size(), 1u) << t.file;
    EXPECT_EQ(table.fields()[0], dbf::FieldDef::character("CODIGO", 6)) << t.file;
    std::vector<std::string> codes;
    const dbf::Field codigo = table.field("codigo");
    // Trimming turns a row of blanks into an empty string, which the loop below reports.
    table.scan([&](const dbf::Row& r) { codes.emplace_back(dbf::trim(r.text(codigo))); });
    // Three of the tables list no family and must therefore have no codes; both loops below then
    // have nothing to check.
    EXPECT_EQ(codes.empty(), t.families.empty()) << t.file;
    for (const std::string& code : codes) {
      EXPECT_FALSE(code.empty()) << t.file;
      // A family matches as a prefix: N801 passes through N80, while N78 fails because the ranges
      // jump from N77 to N80.
      EXPECT_TRUE(std::any_of(t.families.begin(), t.families.end(), [&](const std::string& f) { return code.starts_with(f); }))
          << t.file << " " << code;
    }
    // The reverse direction, so that a family whose rows were dropped from data/ is noticed.
    for (const std::string& family : t.families)
      EXPECT_TRUE(std::any_of(codes.begin(), codes.end(), [&](const std::string& c) { return c.starts_with(family); }))
          << t.file << " " << family;
  }
}

}  // namespace
}  // namespace vok::datagen
