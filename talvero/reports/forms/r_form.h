#pragma once
// Form reports: one official monthly form of a health programme, laid out from the
// report-definition tables of Datos (reporte, grup_000, item_000) and counted from the
// rule-cell table for_<yyyy> of the period-start year, written as the sheet "Hoja1" of a
// new workbook (form_sheet.h).
//
// A rule cell of ladata (for_<yyyy> under FilterCad) whose repo_cod begins with a
// sub-form's code adds repo_valor to that sub-form's cell (repo_row, repo_col); a cell
// outside the sub-form's rows 1 to m or columns 2 to w is left out. Only the start year's
// table is read, so a period that runs into the next year counts its first year alone.
// When that table is missing the report ends with the opener's status text and no workbook.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The form of the three-character report group `creporte` ("212", "303", "402", "401",
// "209"): sub-forms of five characters.
void r_form(Session& session, std::string_view creporte);

// The same for a four-character report group ("209A", "209B"): sub-forms of six characters.
void r_bucal_fto(Session& session, std::string_view creporte);

}  // namespace vok::talvero
