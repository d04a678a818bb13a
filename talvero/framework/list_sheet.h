#pragma once
// The list-sheet writer of the general reports: the work table of one pass becomes one
// sheet for the whole scope, or one sheet per unit of the pass's presentation level.
//
// Every list sheet (font Tahoma 8):
//   1  A1 _centinombre                           left, size 8
//   2  A2 the first sheet of the run: the scope text of _vmnivel ("(TODOS)", "TODA LA
//      DIRESA/DISA", "TODA LA RED", "TODA LA MICRORED", the unit's name, "TODO EL
//      DEPARTAMENTO", "TODA LA PROVINCIA", "TODO EL DISTRITO"; empty for 9-11);
//      later sheets: the unit's name                                 left, size 8
//   3  ctitulo1 merged over the columns          centred, bold, size 10
//   4  ctitulo2 merged                           centred
//   5  _cperiodo merged                          centred
//   6  A6 "---> " + ccriterio                    left
//   7  the report's group captions (ExcelHead_Adicionales)   centred, bold, header frame
//   8  the column captions                       centred, bold, header frame
//   9  empty; from 10 one row per work-table row; one empty row after: the body frame.
// Columns take their widths; "col" columns the counter number format; centred columns
// are centred. The sheet is named (chojan - 1), a blank and the trimmed unit name, cut to
// 30 characters. It prints landscape on A4, one page wide, with rows 7 and 8 on every page;
// a list too wide to read so prints at 60% over as many pages wide as it takes, the columns
// before its first counter on every page.

#include <string_view>

#include "platform/workbook/sheet.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/report_context.h"
#include "talvero/framework/work_table.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The number format of the counter columns (fields whose names begin with "col").
inline constexpr std::string_view kCounterFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * -??_ ;_ @_ ";

// Writes the pass: at presentation level 1 one sheet for _centinombre from every row of
// `trabajo`; at any other level SendExcelMasivo. Shows "Procesando Tabla..." first.
void SendExcel(Session& session, ReportContext& context, const WorkTable& trabajo, GeneralReport& report);

// One sheet per unit of the pass that has rows, in ascending key order, named from the
// level's catalog (disa, red, microred, establec, dpto, prov, dist; a unit missing from it
// has an empty name). Red "00", Microred "00" and empty keys get no sheet; levels 9 to 11
// write no level keys, so they get none. Shows "Preparando las presentaciones", then
// "Generando: <unit>" per sheet. Throws what opening the catalog throws.
void SendExcelMasivo(Session& session, ReportContext& context, const WorkTable& trabajo, GeneralReport& report);

// Writes one list sheet for the unit `ldescentidad` from `rows` of `trabajo`, in order.
void Excel(Session& session, ReportContext& context, const WorkTable& trabajo, std::span<const uint32_t> rows,
           std::string_view ldescentidad, GeneralReport& report);

// Frames the header block (rows hr1-hr2) and the body block (rows br1-br2) over columns
// c1-c2: header with medium edges, thin inside vertical lines, dotted inside horizontal
// lines when it has more than one row, fill colour 33 and font colour 1; body with medium
// edges, thin inside vertical lines and nothing else.
void LineasYBordes(workbook::Sheet& sheet, int c1, int c2, int hr1, int hr2, int br1, int br2);

}  // namespace vok::talvero
