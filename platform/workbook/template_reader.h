#pragma once
// Reading a workbook file, above all a report's template, into the workbook model.
//
// The file is an Office Open XML workbook or template (.xlsx, .xltx, .xlsm), whatever its
// name says: a template kept as "Reporte.XLT" is read by its content, a zip of XML parts.
// The file is only read, never changed.
//
// Read into the model:
//   - the sheets, in order, with their names;
//   - cell values: texts (shared and inline, formatted runs joined), numbers, booleans;
//     a whole day number in a cell whose number format shows a date is a date cell (a day
//     number with a time of day stays a number, shown by the same format);
//   - formulas (shared ones moved to each cell of their block, array formulas from their
//     first cell) with their cached values; a cached boolean is kept as the number 1 or 0,
//     a cached error as its text ("#DIV/0!"), and a formula without one as the number 0;
//   - each cell's style: font name, size, bold, italic and colour (theme colours with their
//     tint and palette colours as red-green-blue), solid fill, borders per edge with their
//     colours, horizontal and vertical alignment, indent, wrapping, number format (built-in
//     ids by their codes, custom codes as written);
//   - merges, column widths (to the pixel, in hundredths of a character), hidden columns,
//     whole-column styles, row heights set by hand;
//   - the page setup (page_setup.h): paper, orientation, fitting to pages across and down
//     or else the print scale, horizontal centring, the four page margins and the rows and
//     columns of the print titles. A sheet
//     whose part says nothing of these, or only gives the spreadsheet's own margins, has none.
//
// What the model can't hold is left out or comes nearest to it:
//   - the named cell styles ("Normal", "Título 1", ...) as such: each cell's own format is
//     read whole, so the cell looks the same but belongs to none;
//   - conditional formats, data validation, comments, hyperlinks, pictures, charts (a chart
//     sheet becomes an empty sheet of its name), defined names other than the print titles
//     (print areas), the rest of the page setup (the scale of a sheet fitted to pages,
//     header and footer and their margins, vertical centring, page breaks), panes,
//     zoom, protection, macros;
//   - hidden sheets (they are read as visible) and hidden rows; row styles (cells the file
//     holds keep theirs); heights the spreadsheet fits itself; the sheet's default row
//     height and column width (columns the file gives no width, or the default width of
//     8.43 characters, have none in the model);
//   - underline, strike-through, super- and subscript, the font of formatted runs within a
//     text; text rotation, shrink-to-fit, reading order; diagonal lines;
//   - border styles the model lacks: dash-dot lines become dashed, medium dashed and
//     slanted lines medium; "distributed" alignment becomes justified;
//   - fills other than solid (patterns and gradients) become no fill;
//   - error values outside formulas become their text; an ISO date cell (type "d") must be
//     a whole day; data-table formulas keep only their values;
//   - in a workbook counting days from 1904, date cells are moved to the 1900 count the
//     model and the writer use.
// Sheet names and styles then follow the model's own rules (workbook.h, sheet.h).

#include <filesystem>

#include "platform/workbook/workbook.h"

namespace vok::workbook {

// The workbook file at `path` as a new workbook model.
// Throws std::runtime_error naming `path`: when it can't be opened; when it is a workbook
// in the legacy binary format (Excel 97-2003, the compound-file signature), saying so; when
// it is no Office Open XML workbook; and, naming the part as well, when its zip container
// or one of its parts is damaged, incomplete or missing.
Workbook read_workbook(const std::filesystem::path& path);

}  // namespace vok::workbook
