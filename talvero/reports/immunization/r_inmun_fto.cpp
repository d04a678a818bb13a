/*
 * Runs an analytic report by supplying its counting plan and workbook step, leaving the rest to
 * AnalyticReport and run_template_report.
 */
#include "talvero/reports/immunization/r_inmun_fto.h"

#include "talvero/reports/immunization/analytic_report.h"

namespace vok::talvero {
namespace {

class RegularAnalytic final : public AnalyticReport {
 public:
  using AnalyticReport::AnalyticReport;

  // The plan is built from era() at each count, not kept from construction.
  void p_ReportesX() override { count(analytic_plan(era(), false)); }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override {
    // Held by value, so header_and_cells works from one fixed set of sums.
    const std::array<double, kAnalyticSums> qota_act = sums();
    header_and_cells(book, ldescentidad, ccriterio, qota_act);
  }
};

}  // namespace

void r_inmun_fto(Session& session) {
  RegularAnalytic report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
