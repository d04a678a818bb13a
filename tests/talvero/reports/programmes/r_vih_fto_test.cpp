// The HIV report end to end in a program folder: the frame's refusals, the second
// extension, the header cells by scope level and era, and every mapped cell of each era's
// workbook written as 0 when nothing counts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "talvero/reports/programmes/hiv/r_vih_fto.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Builds the column letters from the right in base 26 with no zero digit, which is why 1 is taken
// off before both the remainder and the division. Column 27 gives 26 % 26 = 0, an A, then 26 / 26
// = 1, another A: "AA". Column 26 gives Z and stops. Columns count from 1; 0 would give a bare row
// number.
std::string sheet_cell(VihSheetCell at) {
  std::string letters;
  for (uint32_t c = at.column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(at.row);
}

class HivReportTest : public ReportTest {
 protected:
  static fs::path ready() { return VOK_READY_PROGRAM_FOLDER; }
  // The two-argument name hides the base class's ship, so the call is qualified to reach the one
  // that also takes the source folder.
  void ship(const std::string& name, const std::string& as) { ReportTest::ship(ready(), name, as); }
  void ship_all() {
    for (const char* year : {"2014", "2015", "2016"}) {
      const std::string name = fmt::format("210_Reporte_VIH_SIDA_Fto{}.XLTX", year);
      ship(name, name);
    }
  }
};

// The templates are in place, so a missing one can't be what ends the report. The empty arch_xls
// and the absent output file then show that neither call got as far as choosing a template.
TEST_F(HivReportTest, APeriodAcrossYearsOrBefore2014EndsBeforeAnyTemplateOrTable) {
  ship_all();
  folder.set_period(dbf::Date::from_ymd(2015, 12, 15), dbf::Date::from_ymd(2016, 1, 10));
  r_vih_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El periodo de fechas debe corresponder al mismo Año"});
  // The checks compare the whole status list, so the first refusal has to go before the second
  // call adds its own.
  folder.ui.statuses.clear();
  // No year table of 2013 either: the report ends before it would look for one.
  folder.set_period(dbf::Date::from_ymd(2013, 3, 1), dbf::Date::from_ymd(2013, 3, 31));
  r_vih_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2013"});
  EXPECT_EQ(folder.session.state.arch_xls, "");
  EXPECT_FALSE(fs::exists(out()));
}

TEST_F(HivReportTest, TheXltServesAfterTheXltxIsAnnounced) {
  // Ships the workbook under the .XLT name alone, so the search for the .XLTX fails, is announced,
  // and goes on to the second extension.
  ship("210_Reporte_VIH_SIDA_Fto2015.XLTX", "210_Reporte_VIH_SIDA_Fto2015.XLT");
  march(2015, {at(2015, "sexo=M edad=145", {"DZ113  1  ", "DZ7172 HSH"})});
  r_vih_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses.front(), "No existe el archivo 210_Reporte_VIH_SIDA_Fto2015.XLTX");
  EXPECT_EQ(folder.ui.waits.front(), 10);
  EXPECT_EQ(folder.session.state.arch_xls, "210_Reporte_VIH_SIDA_Fto2015.XLT");
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(sheet_names(book), std::vector<std::string>{"ITS-VIH"});
  for (const char* cell : {"E102", "E103", "E104", "E105"}) EXPECT_EQ(book[0].value(cell), "n:1") << cell;
  EXPECT_EQ(book[0].value("H7"), "n:2015");
  EXPECT_EQ(book[0].value("N120"), "s:'" + run_date_text(today()) + "'");
}

TEST_F(HivReportTest, ARedScopeWritesItsDisaAndRedNamesAndTheYearAsANumber) {
  ship_all();
  State& st = folder.session.state;
  // Level 3 fills the first two scope cells, DISA and Red. nom_mred is set as well, so the empty
  // C10 and C12 below come from the level and not from a missing name.
  st.settings._vmnivel = 3;
  st._cdisa = "34";
  st._cred = "02";
  st.nom_disa = "LIMA SUR";
  st.nom_red = "RED VILLA";
  st.nom_mred = "MR SAN JUAN";
  st.nom_mes = "MARZO";
  // A 2017 period is served by the 2016 workbook, so the year in I8 and F7 has to come from the
  // period and not from the template's name.
  march(2017, {at(2017, "nom_lote=VHM edad=120", {"D86780 HSH", "DZ000  TTS"}),
               at(2017, "sexo=M edad=165", {"RO987     ", "DU310  TAR"})});
  r_vih_fto(folder.session);
  EXPECT_EQ(st.arch_xls, "210_Reporte_VIH_SIDA_Fto2016.XLTX");
  const std::vector<SheetListing> book = written();
  ASSERT_EQ(sheet_names(book), (std::vector<std::string>{"ITS-VIH", "Brigadas Móviles"}));
  const SheetListing& its = book[0];
  const SheetListing& brigadas = book[1];
  EXPECT_EQ(its.value("C6"), "s:'LIMA SUR'");
  EXPECT_EQ(its.value("C8"), "s:'RED VILLA'");
  EXPECT_EQ(its.value("C10"), "");
  EXPECT_EQ(its.value("C12"), "");
  EXPECT_EQ(its.value("I6"), "s:'MARZO'");
  EXPECT_EQ(its.value("I8"), "n:2017");
  EXPECT_EQ(its.value("N140"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(brigadas.value("B5"), "s:'LIMA SUR'");
  EXPECT_EQ(brigadas.value("B7"), "s:'RED VILLA'");
  EXPECT_EQ(brigadas.value("B9"), "");
  EXPECT_EQ(brigadas.value("B11"), "");
  EXPECT_EQ(brigadas.value("F7"), "n:2017");
  EXPECT_EQ(brigadas.value("D17"), "n:1");
  EXPECT_EQ(brigadas.value("H26"), "n:1");
  for (const char* cell : {"J78", "K78", "L78"}) EXPECT_EQ(its.value(cell), "n:1") << cell;
  // These neighbours in row 78 are written as 0 and not left blank, which tells a mapped cell
  // without a count from a cell the report doesn't touch.
  for (const char* cell : {"E78", "F78", "G78", "H78"}) EXPECT_EQ(its.value(cell), "n:0") << cell;
  // The print date stands in N140 only.
  for (const SheetListing& sheet : book)
    for (const auto& [cell, value] : sheet.values)
      if (value == "s:'" + run_date_text(today()) + "'") {
        // Reached just for cells that hold the date; comparing sheet and cell as one text makes a
        // failure name the stray place.
        EXPECT_EQ(sheet.name + "!" + cell, "ITS-VIH!N140");
      }
}

// The cells to check come from the report's own map, so a changed map is followed here without
// edits. What is tested is that the writer fills the map, not that the map matches the printed
// form.
TEST_F(HivReportTest, WithNothingCountedEveryMappedCellOfEachEraIsZeroAndEachHeaderIsWritten) {
  ship_all();
  folder.session.state.settings._vmnivel = 5;
  folder.session.state.nom_estab = "CS UNO";
  for (const int year : {2014, 2015, 2019}) {
    march(year, {});
    r_vih_fto(folder.session);
    const std::vector<SheetListing> book = written();
    const std::span<const VihSheet> sheets = vih_sheets(*vih_era(year));
    // book[s] is indexed by the map's sheet number below, so a differing sheet count has to end
    // the test here.
    ASSERT_EQ(book.size(), sheets.size()) << year;
    for (size_t s = 0; s < sheets.size(); ++s) {
      for_each_vih_cell(sheets[s], [&](VihArray, uint32_t, uint32_t, VihSheetCell to) {
        EXPECT_EQ(book[s].value(sheet_cell(to)), "n:0") << year << " " << sheets[s].name << " " << sheet_cell(to);
      });
      // scope is the topmost scope cell and the names lie two rows apart, so the fourth one is at
      // row + 6: from C6 that is C12.
      const VihHeader& h = sheets[s].header;
      // The establishment's name in the fourth scope cell, the entity and period texts.
      const std::vector<std::pair<std::optional<VihSheetCell>, std::string>> texts = {
          {h.scope ? std::optional<VihSheetCell>({h.scope->row + 6, h.scope->column}) : std::nullopt, "CS UNO"},
          {h.entity, "CS UNO"},
          {h.period, "01-31 MARZO 2019"}};
      for (const auto& [cell, text] : texts) {
        if (cell) {
          EXPECT_EQ(book[s].value(sheet_cell(*cell)), "s:'" + text + "'") << year << " " << sheets[s].name;
        }
      }
    }
    // The years share one output path; without the removal, a year that wrote no workbook would be
    // checked against the one before it.
    fs::remove(out());
  }
}

}  // namespace
}  // namespace vok::talvero::testing
