// The tuberculosis report end to end: records of a year table counted into the shipped
// template's copy, read back by an independent reader.

#include "talvero/reports/programmes/communicable/r_tbc_fto.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Without an extension, since the tests put both .XLT and .XLTX behind it.
constexpr const char* kTemplate = "208_Reporte_TBC_Fto2014";

class TuberculosisTest : public ReportTest {
 protected:
  // A skip in the base's SetUp returns only from that function, so it is asked for again here
  // before any file is touched.
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    // copy_file makes no folders, so the target folder has to exist first.
    fs::create_directories(folder.root() / "Plantillas");
    fs::copy_file(fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" / (std::string(kTemplate) + ".XLT"),
                  folder.root() / "Plantillas" / (std::string(kTemplate) + ".XLT"));
  }
  // The year is fixed at 2019 for both the folder and the table, so records with another year's
  // date don't belong here.
  void write_year(const std::vector<fixtures::Line>& records) {
    fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
  }
  // Counts the cells whose listed value is a number, marked "n:". Captions are marked "s:" and
  // stay out, so the result shows how many cells the report filled.
  static size_t numbers(const SheetListing& sheet) {
    return static_cast<size_t>(std::count_if(sheet.values.begin(), sheet.values.end(),
                                             [](const auto& cell) { return cell.second.starts_with("n:"); }));
  }
};

TEST_F(TuberculosisTest, CountsIntoTheCellsOfHoja1AndLeavesTheCaptions) {
  // With both template files there, the first is taken without a word.
  fs::copy_file(folder.root() / "Plantillas" / (std::string(kTemplate) + ".XLT"),
                folder.root() / "Plantillas" / (std::string(kTemplate) + ".XLTX"));
  // The trailing blank lets each record append its own fields.
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  // The records are chosen to fall into different cells, so that most expected values are plain
  // ones. The April record repeats the U200 of the first; if the period were ignored, M17 would
  // show 2.
  write_year({
      rec(at + "edad=120 establec=N", {"DU200     ", "DU2142 1  "}),
      rec(at + "edad=130 sexo=M establec=X", {"DA162  VOK"}),
      rec(at + "edad=170 sexo=M establec=X", {"DA162     ", "DU266  1  "}),
      rec(at + "edad=0 sexo=F establec=X", {"DA150     ", "RU266  1  "}),
      rec(at + "edad=140 sexo=F establec=X", {"DA150     ", "RU266  1  "}),
      rec(at + "edad=150 establec=X", {"DA150  PSR", "DA160  PSC"}),
      rec("cod_estab=000000001 fecha=2019-04-02 edad=120 establec=N", {"DU200     "}),  // outside the period
  });
  r_tbc_fto(folder.session);

  EXPECT_EQ(folder.session.state.arch_xls, std::string(kTemplate) + ".XLT");
  EXPECT_EQ(folder.ui.statuses.front(), "Procesando ...");
  const std::vector<SheetListing> book = written();
  // Fatal, because front() below needs at least one sheet.
  ASSERT_EQ(sheet_names(book), std::vector<std::string>{"Hoja1"});
  const SheetListing& sheet = book.front();
  EXPECT_EQ(sheet.value("D4"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("D5"), "s:'CS UNO'");
  EXPECT_NE(sheet.value("D6").find("Edad Según ETAPAS DE VIDA"), std::string::npos) << sheet.value("D6");
  EXPECT_EQ(sheet.value("B17"), "s:'Sintomáticos respiratorios identificados (U200)'");
  // "n:0" and "" are different results: a counter without matches is written as 0, while V27 gets
  // no number at all.
  const struct {
    const char* cell;
    const char* value;
  } cells[] = {
      {"V12", "n:1"}, {"M17", "n:1"}, {"M18", "n:1"}, {"V21", "n:1"},  // the U200 record
      {"P38", "n:1"}, {"N119", "n:1"},                                // A162 with VOK: counters 48 and 298
      {"Z115", "n:1"}, {"S34", "n:1"},                                // counter 258, and 34 of life stage 5
      {"D114", "n:1"},                                                // counter 227
      {"P114", "n:1"}, {"P33", "n:0"},                                // counter 235, none of 25-29
      {"V28", "n:1"}, {"V29", "n:1"}, {"V27", ""},                    // counters 23 and 24
      {"V72", "n:0"}, {"V73", "n:0"}, {"V74", "n:0"},                 // counters 133-135 have no rule
      {"G17", "n:0"},
  };
  for (const auto& c : cells) EXPECT_EQ(sheet.value(c.cell), c.value) << c.cell;
  // Zeros count too, so the number depends on the template's cells and not on the records. The
  // empty selection below must give the same 231.
  EXPECT_EQ(numbers(sheet), 231u);
}

TEST_F(TuberculosisTest, AnEmptySelectionWritesZeroIntoEveryCell) {
  // The table exists and holds a record that would count, but May lies outside the period, so
  // nothing is selected.
  write_year({rec("cod_estab=000000001 fecha=2019-05-02 edad=120 establec=N", {"DU200     "})});
  r_tbc_fto(folder.session);
  const SheetListing sheet = written().front();
  EXPECT_EQ(numbers(sheet), 231u);
  // Captions are passed over. The check of 231 above keeps this loop from succeeding on a sheet
  // without numbers.
  for (const auto& [cell, value] : sheet.values)
    if (value.starts_with("n:")) {
      EXPECT_EQ(value, "n:0") << cell;
    }
}

TEST_F(TuberculosisTest, AYearBefore2014HasNoFormat) {
  // Replaces the March 2019 period of the other tests. No 2013 table is written, as the report
  // must stop on the year alone.
  folder.set_period(dbf::Date::from_ymd(2013, 3, 1), dbf::Date::from_ymd(2013, 3, 31));
  r_tbc_fto(folder.session);
  // The whole list is compared, so the refusal has to be the only status: not even "Procesando
  // ..." may come before it.
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2013"});
  EXPECT_EQ(folder.ui.waits, std::vector<int>{10});
  EXPECT_FALSE(fs::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
