#pragma once
// The HIV report: one year's care records counted for sexually transmitted infections, HIV,
// hepatitis B, syphilis in pregnancy and key populations by the rule table of the era of
// the period end into vih_act (85 by 26) and, from 2016, the mobile-brigade counts into
// vih_bm (12 by 8), written into the era's template: "Hoja1" in 2014, "ITS-VIH" in 2015,
// "ITS-VIH" and "Brigadas Móviles" from 2016. Periods ending before 2014 have no layout.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "talvero/records/rule_table.h"
#include "talvero/reports/programmes/hiv/vih_sheets.h"
#include "talvero/state/session.h"

namespace vok::talvero {

void r_vih_fto(Session& session);

// The cell a target of the rule tables names: "vih_act_022_5" row 22, column 5 of vih_act,
// "vih_bm_003_2" of vih_bm; none for a name of another form or outside the array.
struct VihCell {
  VihArray array;
  uint32_t row, column;
  friend bool operator<(const VihCell& a, const VihCell& b) {
    return std::tie(a.array, a.row, a.column) < std::tie(b.array, b.row, b.column);
  }
  friend bool operator==(const VihCell&, const VihCell&) = default;
};
std::optional<VihCell> vih_cell(std::string_view target);

// The era's rule table. Throws RuleTableError naming the line of a rule whose target is no
// cell of the arrays, or a cell of vih_bm before 2016.
RuleTable vih_rule_table(VihEra era);

}  // namespace vok::talvero
