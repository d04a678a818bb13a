/*
 * Runs the shared attendance report with a single variant, by age group and with the extramural
 * rule switched on.
 */
#include "talvero/reports/general/r_gene12.h"

#include "talvero/reports/general/attendance_report.h"

namespace vok::talvero {
namespace {

// Both functions below search this table, so a new letter becomes valid by being added here.
constexpr AttendanceVariant kVariants[] = {
    {.creporte = "A",
     .titulo1 = "NUMERO ATENCIONES Y ACTIVIDADES EXTRAMURALES",
     .titulo2 = "SEGÚN GRUPO ETAREO",
     .caption = "GRUPO ETAREO",
     .rules = {.rows = RowKind::AgeGroup, .condition_field = "establec", .extramural = true}},
};

}  // namespace

void r_gene12(Session& session, std::string_view creporte) { run_attendance_report(session, creporte, kVariants); }

bool r_gene12_variant(std::string_view creporte) { return find_variant(kVariants, creporte) != nullptr; }

}  // namespace vok::talvero
