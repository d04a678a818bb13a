#pragma once
// The attendance report that r_gene11 and r_gene12 run, on the general-report skeleton
// (general_report.h): attended persons and attentions by sex for the scope, period and
// filters of the main window, one list sheet for the scope and one per unit of each level
// below it (level_driver.h, list_sheet.h). A variant gives the titles, the rows (the age
// groups of the chosen set, the care units or the financers) and which records count.
//
// A record counts when it passes AttendanceScreen (general_counts.h), f_Validado and, for
// age groups, has an age in a group. An attention is every record counted; an attended
// person one whose condition is "N" or "R". Sex "M" is male, any other value female.

#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

enum class RowKind { AgeGroup, CareUnit, Financer };

// What a variant's count reads.
struct CountRules {
  RowKind rows;
  std::string_view condition_field;  // the condition code: "establec" or "servicio"
  std::string_view code;             // care units, financers: the row code's field
  bool extramural = false;           // r_gene12: only the records with the lab value "AE"
};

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

// The variant of `variants` whose creporte is `creporte`; null for none.
const AttendanceVariant* find_variant(std::span<const AttendanceVariant> variants, std::string_view creporte);

// Runs the variant of `variants` whose creporte is `creporte`; with none, the passes
// write nothing.
void run_attendance_report(Session& session, std::string_view creporte, std::span<const AttendanceVariant> variants);

}  // namespace vok::talvero
