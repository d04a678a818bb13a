#pragma once
// What the two Form B reports share on the per-unit frame: the template (".XLTX" tried
// before ".XLT"), the vaccine codes of the extract, the era's rules and column layout, and
// the sheet "Form B - Niño, MER y otros": its rows from row 17 and its header cells.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/reports/immunization/formb/formb_rules.h"
#include "talvero/reports/template/template_frame.h"
#include "talvero/reports/template/unit_rows.h"
#include "talvero/state/session.h"

namespace vok::talvero {

inline constexpr std::string_view kFormBSheet = "Form B - Niño, MER y otros";
inline constexpr uint32_t kFormBFirstRow = 17;
inline constexpr std::string_view kFormBTemplatePrefix = "201_Reporte_Inmunizaciones_FtoB1B2";
inline constexpr std::string_view kFormBTemplate2013 = "201_Reporte_Inmunizaciones_FtoB12013";
inline constexpr std::string_view kFormBCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// The whole codes a record of the consolidated report's extract holds in a slot.
inline constexpr std::array<std::string_view, 29> kFormBVaccineCodes = {
    "90585", "90716", "Z232",  "90744", "Z246",  "90713", "Z240",  "90712", "90723", "Z2781",
    "Z251",  "90669", "Z238",  "90681", "Z268",  "90657", "Z2511", "90707", "Z244",  "Z243",
    "Z271",  "90717", "90701", "90708", "Z275",  "90649", "Z258",  "Z274",  "Z276"};

// What an edition of a Form B report sets apart: the codes of its extract, its rules for
// the era (the regular ones by default) and a title for the header (I3 up to 2016, O7 from
// 2017; none when empty).
struct FormBEdition {
  std::span<const std::string_view> codes = kFormBVaccineCodes;
  const RulePlan& (*plan)(FormBEra era, bool residence) = formb_plan;
  std::string_view title;
};

// The sheet's columns for the era: code (15), three descriptions (40, 25, 45) and the count
// columns (6 up to 2016, 13 from 2017); the code and the counts take the count format.
std::vector<UnitColumn> formb_layout(FormBEra era);

class FormBReport : public TemplateReport {
 public:
  explicit FormBReport(Session& session, const FormBEdition& edition = {}) : session_(session), edition_(edition) {}

  std::array<std::string_view, 2> extensions() const override { return {".XLTX", ".XLT"}; }
  void zero_counters() override { rows_.clear(); }
  void SendExcelX(workbook::Workbook& book, std::string_view ldescentidad, std::string_view ccriterio) override;

 protected:
  // The era of the period.
  FormBEra era() const { return formb_era(session_.state.settings._vmfechafin.year()); }
  // Counts `passes` with the edition's plan for the era over the extract of `codes` (none:
  // every record).
  void count(std::vector<UnitPass> passes, bool residence, std::vector<std::string> codes);
  // The edition's extract codes.
  std::vector<std::string> extract_codes() const { return {edition_.codes.begin(), edition_.codes.end()}; }
  // The rows to write.
  virtual std::vector<UnitRow> written_rows() const { return rows_; }

  Session& session_;
  FormBEdition edition_;
  std::vector<UnitRow> rows_;
};

}  // namespace vok::talvero
