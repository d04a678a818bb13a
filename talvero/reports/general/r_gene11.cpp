/*
 * Describes three attendance sheets as data and leaves the counting to run_attendance_report,
 * which receives the table and the requested letter. The entries differ in what makes a row, which
 * condition field is read and which catalog describes the row's code.
 */
#include "talvero/reports/general/r_gene11.h"

#include "talvero/reports/general/attendance_report.h"

namespace vok::talvero {
namespace {

// Members left out take their defaults. "A" names no code field, catalog or description, since its
// rows are age groups and not stored codes.
constexpr AttendanceVariant kVariants[] = {
    {.creporte = "A",
     .titulo1 = "NUMERO DE ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR SEXO",
     .titulo2 = "SEGÚN GRUPO ETAREO",
     .caption = "GRUPO ETAREO",
     .rules = {.rows = RowKind::AgeGroup, .condition_field = "establec"}},
    {.creporte = "B",
     .titulo1 = "NUMERO DE ATENDIDOS Y ATENCIONES POR SERVICIO",
     .titulo2 = "SEGÚN SEXO",
     .caption = "UPS",
     .rules = {.rows = RowKind::CareUnit, .condition_field = "servicio", .code = "cod_servsa"},
     .catalog = "tablaups",
     .description = "desc_servs"},
    {.creporte = "C",
     .titulo1 = "NUMERO DE ATENDIDOS Y ATENCIONES AL SERVICIO POR SEXO",
     .titulo2 = "SEGÚN FINANCIADORES",
     .caption = "FINANCIADORES",
     .rules = {.rows = RowKind::Financer, .condition_field = "servicio", .code = "cod_fina"},
     .catalog = "financia",
     .description = "desc_fina"},
};

}  // namespace

void r_gene11(Session& session, std::string_view creporte) { run_attendance_report(session, creporte, kVariants); }

bool r_gene11_variant(std::string_view creporte) { return find_variant(kVariants, creporte) != nullptr; }

}  // namespace vok::talvero
