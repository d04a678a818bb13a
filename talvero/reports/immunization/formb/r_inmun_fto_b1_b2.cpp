#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2.h"

#include <fmt/format.h>

#include "talvero/reports/immunization/formb/formb_report.h"

namespace vok::talvero {
namespace {

class ConsolidatedFormB final : public FormBReport {
 public:
  using FormBReport::FormBReport;

  // One template serves every scope level up to 2013; later eras have one by administrative
  // unit (levels 1 to 5, level 1 of either hierarchy) and one by place (6 to 11).
  std::optional<std::string> template_name(int year) const override {
    const FormBEra era = formb_era(year);
    if (era == FormBEra::Until2013) return std::string(kFormBTemplate2013);
    const bool geographic = session_.state.settings._vmnivel >= 6;
    return fmt::format("{}({})_{}", kFormBTemplatePrefix, geographic ? "Ubigeo" : "Administrativo",
                       era == FormBEra::Y2014To2016 ? "2016"
                       : era == FormBEra::Y2017     ? "2017"
                                                    : "2018");
  }
  void p_ReportesX() override {
    count(consolidated_passes(session_.state), false, extract_codes());
  }
};

}  // namespace

void r_inmun_fto_b1_b2(Session& session, const FormBEdition& edition) {
  ConsolidatedFormB report(session, edition);
  run_template_report(session, report);
}

}  // namespace vok::talvero
