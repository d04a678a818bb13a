/*
 * Dates HPV doses in a register that borrows its plan from the HPV Form B3, so a change to that
 * form's rule table changes the dates here as well as the counts there.
 */
#include "talvero/reports/immunization/superseded/r_inmun_fto_a3.h"

#include <array>

#include "talvero/reports/immunization/superseded/dated_register.h"
#include "talvero/reports/immunization/superseded/r_inmun_fto_b3.h"

namespace vok::talvero {
namespace {

// The HPV Form B3 spells out the same two codes in its own run; the two lists have to change
// together to keep register and count on one extract.
constexpr std::array<std::string_view, 2> kCodes = {"90649", "Z258"};

}  // namespace

std::span<const std::string_view> r_inmun_fto_a3_codes() {
  static const bool checked = (check_extract_codes(kCodes, 2, "r_inmun_fto_a3"), true);
  (void)checked;
  return kCodes;
}

// The three doses are dated by the rules with which the HPV Form B3 counts them.
void r_inmun_fto_a3(Session& session) {
  run_dated_register(session, {.template_base = "201_Reporte_Inmunizaciones_FtoA3",
                               .extensions = {".XLT", ".XLTX"},
                               .sheet = "Form A - VPH",
                               .first_row = 16,
                               .plan = &r_inmun_fto_b3_plan(),
                               .codes = r_inmun_fto_a3_codes(),
                               .named_residence = true,
                               .first_date_column = 8,
                               .period_cells = {{6, 5}},
                               .entity_cells = {{7, 5}},
                               .criteria_cells = {{9, 1}}});
}

}  // namespace vok::talvero
