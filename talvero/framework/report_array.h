#pragma once
// A report laid out from the report-definition tables of Datos: reporte (names of report
// families, reports and sub-forms), grup_000 (column captions, through grup_000.idx on
// repo_cod + grup_id) and item_000 (row labels), as fixed-width heading lines over an
// array of rows whose cells start at zero.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

// Every text is as stored, in the definition tables' code page.
struct ReportArray {
  static constexpr int kColumnWidth = 10;

  struct Row {
    std::string codigo;          // the report code the row belongs to
    std::string label;           // the item's descrip, trimmed
    std::vector<double> cells;   // one per column, zero
  };

  std::string title1;  // name of the report's family (its code's first character), trimmed
  std::string title2;  // name of the report itself, trimmed
  // Caption lines, kColumnWidth characters per column: line 0 the 3-character groups,
  // line 1 the 5-character groups, line 2 the 7-character groups, each caption spanning
  // the columns beneath it, left-aligned and cut to their width. A group without
  // sub-groups is one column, blank on the lines below it.
  std::array<std::string, 3> headings;
  int columns = 0;
  std::vector<Row> rows;
};

// Lays out the report `creporte` (a code of reporte, compared exactly):
//   titles   the reporte rows whose code is creporte's first character and creporte
//            itself, the first of each; a missing row gives an empty title;
//   columns  the grup_000 rows of creporte in index order: a 3-character grup_id opens a
//            group, a 5-character one a sub-group of the group before it, a 7-character
//            one a column of the sub-group before it; other lengths are skipped. The
//            columns are the groups and sub-groups without rows beneath them and the
//            7-character rows;
//   rows     one per item_000 row of creporte, in stored order, with one zero per column.
// Opens reporte, grup_000 and item_000 through opendbf() and closes them.
// Throws dbf::TableError when one of them (or grup_000.idx) is missing or unreadable.
ReportArray ReDimArray(Session& session, std::string_view creporte);

}  // namespace vok::talvero
