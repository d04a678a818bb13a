#pragma once
// The sheet of a form report: a header, then each sub-form as a framed table of captions,
// labelled item rows and counters, with the totals its flags ask for.

#include <cstdint>
#include <string_view>

#include "platform/workbook/sheet.h"
#include "platform/workbook/workbook.h"
#include "talvero/reports/forms/form_definition.h"
#include "talvero/state/session.h"

namespace vok::talvero::forms {

// Adds the sheet "Hoja1" to `book`, every cell in the font "Ariel" 9:
//   B1-B3 "Entidad:", "Periodo:", "Reportes:"; C1 _centinombre, C2 _cperiodo, C3 the
//   report line (C1-C3 bold), C4 f_DescCriterio();
//   sub-form k (from 1) around its base row b = g + 7·k: its name in column A (bold) in
//   row b − 3 with two caption lines, b − 2 with one; the caption lines in rows b − 2 and
//   b − 1 (or b − 1 alone), from column B, up to the first column without a first line;
//   its items in rows b + 1 to b + m, the label in column B and the counters as numbers
//   from C; then its totals and its frame, down to row b + m + 1;
//   widths: A 1, B 40, C to the grid's last column (at least Q) 9.
// It uses two caption lines when a column written has a second line. With two, a first
// line is written once over its caption group (itself and the kContinuation columns that
// follow), merged when the group has several columns; a one-column group without a second
// line has its two caption cells merged.
// REQUIRES: `form` is as read_form_definition() leaves it, with its counters counted.
void SendExcel(const Session& session, const FormDefinition& form, workbook::Workbook& book);

// Row totals of the sub-form whose item rows are base_row + 1 to base_row + items and whose
// counters stand in sheet columns 3 to columns + 1: the first of the flags "R1,", "R1T-1,"
// and "RN," that `flags` holds writes, in every counter column, "=SUM(<range>)" with the
// sum of the cells' current values:
//   "R1,"     into the first item row, over item rows 2 to m
//   "R1T-1,"  into the first item row, over item rows 2 to m − 1
//   "RN,"     into the last item row, over item rows 1 to m − 1
// A total whose range is empty or whose cell is no item row is not written.
void TotalesDeFila(workbook::Sheet& sheet, uint32_t base_row, int items, int columns, std::string_view flags);

// Column totals, written in every item row after the row totals, so that where the two
// meet the cell holds the column total; the first of these flags that `flags` holds
// applies (grid column j stands in sheet column j + 1):
//   "C1,"     into grid column 2, over columns 3 to w
//   "CN,"     into grid column w, over columns 2 to w − 1
//   "CN-1,"   into grid column w − 1, over columns 2 to w − 2
//   "C1T-1,"  into grid column 2, over columns 3 to w − 1
//   "C1T-2,"  into grid column 2, over columns 3 to w − 2
// A total whose range is empty or whose cell is no counter column is not written.
void TotalesDeColumna(workbook::Sheet& sheet, uint32_t base_row, int items, int columns, std::string_view flags);

// Frames the sub-form written in rows first_row (its first caption row) to last_row (the
// empty row after its items) and columns first_column (the labels) to last_column:
//   the block: medium outer edges, dotted inside vertical lines, no inside horizontal ones;
//   the caption band (first_row, and first_row + 1 unless single_caption_line): a thin
//   bottom edge, a dotted line between two caption lines, solid fill of palette colour 41,
//   white font (palette 2), centred both ways;
//   rows first_row + 2 to last_row − 1: the labels indented one level, the counters in
//   the format _ * #,##0_ ;_ * -#,##0_ ;_ * "-"??_ ;_ @_  (a zero shows as a hyphen).
void EnMarcar(workbook::Sheet& sheet, uint32_t first_row, uint32_t last_row, uint32_t first_column,
              uint32_t last_column, bool single_caption_line);

}  // namespace vok::talvero::forms
