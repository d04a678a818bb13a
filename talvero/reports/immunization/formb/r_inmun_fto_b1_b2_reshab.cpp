#include "talvero/reports/immunization/formb/r_inmun_fto_b1_b2_reshab.h"

#include <fmt/format.h>

#include "platform/dbf/compare.h"
#include "talvero/reports/immunization/formb/formb_report.h"

namespace vok::talvero {
namespace {

// The residence passes of the scope: districts under a DISA, Red, Microred or establishment
// (listed over the Microred of the establishment); provinces then districts under a
// department; districts under a province or a district; none at the other levels.
std::vector<UnitPass> residence_passes(const State& state) {
  const int n = state.settings._vmnivel;
  std::vector<int> levels;
  if (2 <= n && n <= 5) levels = {11};
  if (n == 6) levels = {10, 11};
  if (n == 7 || n == 8) levels = {11};
  std::vector<UnitPass> passes;
  for (const int level : levels) {
    UnitPass p;
    p.level = level;
    p.sees = ListingSees::YearTable;
    p.trimmed_keys = true;
    UnitListing& l = p.listing;
    if (n <= 5) {
      l.disa = state._cdisa;
      if (n >= 3) l.red = state._cred;
      if (n >= 4) l.mic = state._cmred;
    } else {
      l.dpto = state._cdpto;
      if (n >= 7) l.prov = state._cprov;
      if (n >= 8) l.dist = state._cdist;
    }
    passes.push_back(p);
  }
  return passes;
}

class ResidenceFormB final : public FormBReport {
 public:
  using FormBReport::FormBReport;

  // No template before 2017: the lookup of the empty name tells both extensions missing.
  std::optional<std::string> template_name(int year) const override {
    if (year < 2017) return std::string();
    return fmt::format("{}(Reshab)_{}", kFormBTemplatePrefix, formb_era(year) == FormBEra::Y2017 ? "2017" : "2018");
  }
  void p_ReportesX() override {
    count(residence_passes(session_.state), era() == FormBEra::From2018, {});
    for (const UnitRow& row : rows_)
      session_.ui.status(fmt::format("Contabilizando casos de : {} - {} - {}", dbf::trim(row.descrip[0]),
                                     dbf::trim(row.descrip[1]), dbf::trim(row.descrip[2])));
  }

 protected:
  std::vector<UnitRow> written_rows() const override {
    std::vector<UnitRow> out;
    for (const UnitRow& row : rows_)
      if (row.total() > 0) out.push_back(row);
    return out;
  }
};

}  // namespace

void r_inmun_fto_b1_b2_reshab(Session& session, const FormBEdition& edition) {
  ResidenceFormB report(session, edition);
  run_template_report(session, report);
}

}  // namespace vok::talvero
