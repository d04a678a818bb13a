/*
 * Counts the period's records under the extramural rules of the era, then writes the sums into the
 * template with the extramural heading; run_template_report() drives both steps, and the counters
 * behind count() and sums() link them.
 */
#include "talvero/reports/immunization/r_inmun_ve_fto.h"

#include "talvero/reports/immunization/analytic_report.h"

namespace vok::talvero {
namespace {

class ExtramuralAnalytic final : public AnalyticReport {
 public:
  using AnalyticReport::AnalyticReport;

  void p_ReportesX() override { count(analytic_plan(era(), true)); }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override {
    const std::array<double, kAnalyticSums> qota_ve = sums();
    header_and_cells(book, ldescentidad, ccriterio, qota_ve, "VACUNACIÓN EXTRAMURAL");
  }
};

}  // namespace

void r_inmun_ve_fto(Session& session) {
  ExtramuralAnalytic report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
