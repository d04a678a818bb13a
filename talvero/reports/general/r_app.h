#pragma once
// r_app: the group activity sheets ("APP" in fichafam) on the general-report skeleton
// (general_report.h), which no menu entry starts. One sheet is one activity: slot 1 holds
// its kind, labconf1 its participants (read as a number), slot 2 the strategy or life
// stage it was directed to.
//   "A" the educational activities per place (fichafam, described by tabvar), in pairs of
//       "Nro" and "PARTICIPANTES" by activity; "B" the same per strategy or life stage;
//   "C" the meetings per place; "D" the health campaigns per life stage; "E" monitoring,
//       supervision, evaluation, technical assistance and community visits per activity.
// The pairs and rows are the rule tables r_app_*.rules. Any other letter writes no sheet.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_app(Session& session, std::string_view creporte);
// Whether `creporte` names one of the report's variants (the others make no workbook).
bool r_app_variant(std::string_view creporte);

// The texts of the rule tables: the pairs of "A" and "B", of "C", and the rows of "B",
// "D" and "E".
std::string_view r_app_pairs_ab_rules();
std::string_view r_app_pairs_c_rules();
std::string_view r_app_rows_b_rules();
std::string_view r_app_rows_d_rules();
std::string_view r_app_rows_e_rules();

}  // namespace vok::talvero
