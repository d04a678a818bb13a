#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"

#include <fmt/format.h>

#include "talvero/reports/immunization/formb/formb_report.h"

namespace vok::talvero {
namespace {

class ConsolidatedFormB final : public FormBReport {
 public:
  using FormBReport::FormBReport;

  // The forms before 2017 are not counted here.
  std::optional<std::string> template_name(int year) const override {
    const std::optional<FormBEra> era = formb_era(year);
    if (!era) return std::nullopt;
    const bool geographic = session_.state.settings._vmnivel >= 6;
    return fmt::format("{}({})_{}", kFormBTemplatePrefix, geographic ? "Ubigeo" : "Administrativo",
                       *era == FormBEra::Y2017 ? "2017" : "2018");
  }
  void p_ReportesX() override {
    std::vector<std::string> codes(kFormBVaccineCodes.begin(), kFormBVaccineCodes.end());
    count(consolidated_passes(session_.state), false, std::move(codes));
  }
};

}  // namespace

void r_inmun_fto_b1_b2(Session& session) {
  ConsolidatedFormB report(session);
  run_template_report(session, report);
}

}  // namespace vok::talvero
