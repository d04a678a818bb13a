#pragma once
// The attendance report that r_gene11 and r_gene12 run: counts by sex for the scope,
// period and filters of the main window, one list sheet for the scope and one per unit of
// each level below it (level_driver.h, list_sheet.h). A variant gives the titles, the rows
// (the age groups of the chosen set, the care units or the financers) and which records
// count (attendance_count.h).

#include <span>
#include <string_view>

#include "talvero/reports/general/attendance_count.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// What tells the variants apart.
struct AttendanceVariant {
  std::string_view creporte;  // the argument the menu passes: "A", "B", "C"
  std::string_view titulo1;
  std::string_view titulo2;
  std::string_view caption;      // sheet column A
  CountRules rules;
  std::string_view catalog;      // care units, financers: the catalog that describes the row codes
  std::string_view description;  // its description field
};

// Runs the variant of `variants` whose creporte is `creporte`; with none, the passes
// write nothing.
void run_attendance_report(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants);

}  // namespace vok::talvero
