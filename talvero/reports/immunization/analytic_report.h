#pragma once
// What the regular and the extramural analytic immunization reports share on the template
// frame: the template of the era (".XLTX" tried before ".XLT"), the one row of 244 counters
// counted with the era's plan, and the era's cell map written from the sums.

#include <string_view>

#include "talvero/reports/immunization/analytic_rules.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class AnalyticReport : public TemplateReport {
 public:
  explicit AnalyticReport(Session& session) : session_(session) {}

  std::optional<std::string> template_name(int year) const override {
    return std::string(analytic_template(analytic_era(year)));
  }
  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  void zero_counters() override { counters_.fill(0); }

 protected:
  AnalyticEra era() const { return analytic_era(session_.state.settings._vmfechafin.year()); }
  // The counting pass: every record of ladata that FilterCad takes through `plan`.
  void count(const RulePlan& plan);
  // The sums of col001 to col238 (qota_act, qota_ve): element n - 1 is counter n.
  std::array<double, kAnalyticSums> sums() const;
  // "Hoja1" with G4, G5, G6 and the era's cell map written from `sums`.
  workbook::Sheet& header_and_cells(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio,
                                    const std::array<double, kAnalyticSums>& sums, std::string_view i3 = {});

  Session& session_;
  AnalyticCounters counters_{};
};

}  // namespace vok::talvero
