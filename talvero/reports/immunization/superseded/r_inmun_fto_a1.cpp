/*
 * Describes one dated register to run_dated_register through a set of options. The plan is built
 * on the first call and kept until the program ends, so the pointer handed over stays valid.
 */
#include "talvero/reports/immunization/superseded/r_inmun_fto_a1.h"

#include <array>

#include "rule_tables/r_inmun_fto_a1.h"
#include "talvero/reports/immunization/superseded/dated_register.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {
namespace {

// The size is spelled out: with a code taken away and 26 left as it is, the last element would
// become an empty text, not a compile error. Change it together with the 26 given to the check.
constexpr std::array<std::string_view, 26> kCodes = {
    "90585", "Z232", "90744", "Z246",  "90713", "Z240", "90712", "90723", "Z2781", "Z251", "90669", "Z238", "90681",
    "Z268",  "90657", "Z2511", "90707", "Z244", "Z243", "Z271",  "90717", "90701", "90708", "Z275", "90649", "Z258"};

}  // namespace

const RulePlan& r_inmun_fto_a1_plan() {
  static const RulePlan plan = superseded_plan(rule_tables::r_inmun_fto_a1_name, rule_tables::r_inmun_fto_a1, 8);
  return plan;
}

std::span<const std::string_view> r_inmun_fto_a1_codes() {
  // The comma expression runs the check on the first call and yields true; if the check throws,
  // the static stays unset and the next call checks again.
  static const bool checked = (check_extract_codes(kCodes, 26, "r_inmun_fto_a1"), true);
  (void)checked;
  return kCodes;
}

void r_inmun_fto_a1(Session& session) {
  run_dated_register(session, {.template_base = "201_Reporte_Inmunizaciones_FtoA1_2015",
                               .extensions = {".XLT", ""},
                               .first_year = 2015,
                               .sheet = "Form A - Niño",
                               .first_row = 17,
                               .plan = &r_inmun_fto_a1_plan(),
                               .codes = r_inmun_fto_a1_codes(),
                               .named_residence = true,
                               .first_date_column = 8,
                               .period_cells = {{6, 5}, {6, 40}, {6, 108}},
                               .entity_cells = {{7, 5}, {7, 40}, {7, 108}}});
}

}  // namespace vok::talvero
