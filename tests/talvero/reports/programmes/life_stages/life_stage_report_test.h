#pragma once
// What the life-stage reports' end-to-end tests share: a template of their own in the
// program's Plantillas folder (the second extension, as an installation may hold it), a
// year-long period, and the frame's refusal of a year before the template's first.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/workbook/xlsx_writer.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {

class LifeStageReportTest : public ReportTest {
 protected:
  // Writes `model` as Plantillas/NAME.XLTX.
  void install_template(const std::string& name, const workbook::Workbook& model) {
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / (name + ".XLTX"), model);
  }
  void set_period(int year) {
    folder.session.state.settings._vmfechaini = dbf::Date::from_ymd(year, 1, 1);
    folder.session.state.settings._vmfechafin = dbf::Date::from_ymd(year, 12, 31);
  }
  // A period in `year` ends the run with the frame's text alone.
  void expect_unavailable(int year, const std::function<void(Session&)>& report) {
    folder.ui.statuses.clear();
    set_period(year);
    report(folder.session);
    EXPECT_EQ(folder.ui.statuses,
              std::vector<std::string>{"El reporte NO esta disponible para el " + std::to_string(year)});
  }
};

}  // namespace vok::talvero::testing
