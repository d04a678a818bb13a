// The eye-health report end to end: records of a year table into a copy of the template,
// read back by an independent reader.

#include "talvero/reports/programmes/eye_health/r_ocular_fto.h"

#include <gtest/gtest.h>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/template/template_frame.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

constexpr const char* kXlt = "No existe el archivo 213_Reporte_Ocular_Fto2014.XLT";

class EyeHealthTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    // The template as an installation may hold it: only the second candidate, with its own
    // text in a row the report leaves alone.
    workbook::Workbook model;
    workbook::Sheet& sheet = model.add_sheet("Hoja1");
    sheet.set_text(16, 2, "ACUIDAD VISUAL");
    sheet.set_number(29, 3, 77);  // a counter cell: replaced
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(template_path(), model);
  }
  std::filesystem::path template_path() const {
    return folder.root() / "Plantillas" / "213_Reporte_Ocular_Fto2014.XLTX";
  }
  void set_period(int year) {
    folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(year, 1, 1);
    folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(year, 12, 31);
  }
};

TEST_F(EyeHealthTest, CountsEachRowInTheRecordsAgeColumn) {
  const std::string at = "cod_estab=000000001 fecha=2019-03-02 ";
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(at + "edad=112", {"D99173 20 "}),
       rec(at + "edad=130", {"D99173    ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "D99173 40 ", "DZ010  40 "}),
       rec(at + "edad=110", {"D92100 N  ", "D92100 N  "}),
       rec(at + "edad=125 cod_servsa=303102", {"DH539  ", "DZ489  7  "}),
       rec(at + "edad=0", {"D99173 20 "}),                  // in no age column
       rec("cod_estab=000000001 fecha=2019-04-02 edad=112", {"D99173 20 "})});  // outside the period
  r_ocular_fto(folder.session);

  EXPECT_EQ(folder.ui.statuses.front(), kXlt);
  EXPECT_EQ(folder.session.state.arch_xls, "213_Reporte_Ocular_Fto2014.XLTX");
  const SheetListing sheet = written().front();
  EXPECT_EQ(sheet.name, "Hoja1");
  EXPECT_EQ(sheet.value("B4"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(sheet.value("B5"), "s:'CS UNO'");
  EXPECT_EQ(sheet.value("I134"), "s:'" + run_date_text(today()) + "'");
  EXPECT_EQ(sheet.value("B16"), "s:'ACUIDAD VISUAL'");
  const std::map<std::string, std::string> cells = {
      {"F11", "n:1"}, {"F17", "n:1"}, {"F18", "n:0"},                   // edad 112
      {"H11", "n:1"}, {"H12", "n:1"}, {"H19", "n:1"}, {"H20", "n:5"},  // edad 130
      {"E28", "n:1"}, {"E30", "n:1"}, {"E29", "n:0"}, {"E31", "n:0"},  // edad 110
      {"G113", "n:1"}, {"G119", "n:1"}, {"G98", "n:1"}, {"G97", "n:0"},  // edad 125 in 303102
      {"C11", "n:0"}, {"C29", "n:0"}, {"J133", "n:0"},
  };
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << cell;
  for (const char* left : {"C16", "C27", "J32", "C129", "K11"}) EXPECT_EQ(sheet.value(left), "") << left;
}

// An eye code is read as stored: a code keyed with a leading blank begins with the blank,
// so it is no eye condition and no cataract or glaucoma.
TEST_F(EyeHealthTest, ACodeWithALeadingBlankBeginsWithTheBlank) {
  const struct {
    std::vector<std::string> slots;
    const char* cell;
    const char* value;
  } cases[] = {
      {{"D99401 1  ", "DH521     "}, "J13", "n:1"}, {{"D99401 1  ", "D H521    "}, "J13", "n:0"},
      {{"D99173    ", "DH252     "}, "J45", "n:1"}, {{"D99173    ", "D H252    "}, "J45", "n:0"},
      {{"D82947    ", "RH26      "}, "J48", "n:1"}, {{"D82947    ", "R H26     "}, "J48", "n:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slots[1]);
    fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                               {rec("cod_estab=000000001 fecha=2019-03-02 edad=199", c.slots)});
    r_ocular_fto(folder.session);
    EXPECT_EQ(written().front().value(c.cell), c.value);
  }
}

TEST_F(EyeHealthTest, YearsBefore2013AndMissingTablesEndTheReport) {
  set_period(2012);
  r_ocular_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El reporte NO esta disponible para el 2012"});
  EXPECT_FALSE(std::filesystem::exists(out()));

  folder.ui.statuses.clear();
  set_period(2021);  // every year from 2013 takes the one template
  r_ocular_fto(folder.session);
  EXPECT_EQ(folder.ui.statuses,
            (std::vector<std::string>{kXlt, "Procesando ...", "El Año 2021, no ha sido importado ni procesado"}));
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(EyeHealthTest, ATemplateWithoutItsSheetIsNamed) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, {});
  workbook::Workbook model;
  model.add_sheet("Hoja2");
  workbook::write_xlsx(template_path(), model);
  try {
    r_ocular_fto(folder.session);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "La plantilla 213_Reporte_Ocular_Fto2014.XLTX no tiene la hoja Hoja1");
  }
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
