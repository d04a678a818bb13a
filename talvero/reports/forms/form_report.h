#pragma once
// The form report that r_form and r_bucal_fto run: one official monthly form of a health
// programme, laid out from the report-definition tables of Datos (reporte, grup_000,
// item_000) and counted from the rule-cell table for_<yyyy> of the period-start year,
// written as the sheet "Hoja1" of a new workbook (form_sheet.h).
//
// A rule cell of ladata (for_<yyyy> under FilterCad) whose repo_cod begins with a
// sub-form's code adds repo_valor to that sub-form's cell (repo_row, repo_col); a cell
// outside the sub-form's rows 1 to m or columns 2 to w is left out. Only the start year's
// table is read, so a period that runs into the next year counts its first year alone.
// When that table is missing the report ends with the opener's status text and no workbook.

#include <cstddef>
#include <string_view>

#include "talvero/reports/forms/form_definition.h"
#include "talvero/state/session.h"

namespace vok::talvero::forms {

// Adds the rule cells of ladata (under its filter) into the grid of `form`, in one pass, as
// above. REQUIRES: AbrirBD has opened the rule-cell table as ladata.
void count_rule_cells(Session& session, FormDefinition& form, size_t subform_length);

// The form of report group `creporte`, whose sub-forms have codes of `subform_length`
// characters.
void form_report(Session& session, std::string_view creporte, size_t subform_length);

}  // namespace vok::talvero::forms
