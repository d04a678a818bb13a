#pragma once
// The layout of a form report, read from the report-definition tables of Datos: reporte
// (names of the report family, the report group and its sub-forms, with each sub-form's
// totals flags), grup_000 (column captions, through grup_000.idx on repo_cod + grup_id)
// and item_000 (row labels, in stored order), and the grid the rule cells are counted into.

#include <string>
#include <string_view>
#include <vector>

#include "talvero/reports/forms/form_grid.h"
#include "talvero/state/session.h"

namespace vok::talvero::forms {

// The continuation marker: a column that shares the first caption line of the column
// before it.
inline constexpr std::string_view kContinuation = "¬";

// One table of the printed form. Texts are UTF-8, trimmed.
struct SubForm {
  std::string code;   // the sub-form's code, as reporte holds it, trimmed
  std::string name;   // repo_desc
  std::string flags;  // repo_flags, as stored: each flag followed by a comma
  int items = 0;      // m: its grid rows
  int columns = 0;    // w: its grid columns, label column included (at least 1)
  int first_row = 0;  // g: the grid row of its first item, from 1
  // The two caption lines, w texts each: column 1 is the label column, a first line of
  // kContinuation widens the caption group before it.
  std::vector<std::string> line1;
  std::vector<std::string> line2;
};

struct FormDefinition {
  // The family's name and the group's name, trimmed and upper-cased, joined by " ... ".
  std::string report_line;
  std::vector<SubForm> subforms;  // in reporte's stored order
  FormGrid grid;
};

// Reads the form of report group `group` (the code the menu passes) whose sub-form codes
// are `subform_length` characters long once trimmed (5 for a three-character group, 6 for
// a four-character one):
//   names     the first reporte row whose code is `group`'s first character (the family)
//             and the first whose code is `group` (exact, trailing blanks aside); a
//             missing row gives an empty name;
//   sub-forms the reporte rows whose code begins with `group` and is subform_length long
//             once trimmed, in stored order;
//   columns   from the sub-form's grup_000 rows in index order: the first row is the
//             label column, a 3-character grup_id opens a column, a 5-character one gives
//             the column just opened its second line or, after another 5-character one,
//             opens a kContinuation column; other lengths add nothing;
//   rows      one grid row per item_000 row of the sub-form, label trimmed, counters 0.
// Opens reporte, grup_000 and item_000 through opendbf() and closes them; shows
// "Espere un momento ..." once the sub-forms are known.
// Throws dbf::TableError when a table (or grup_000.idx) is missing or unreadable, or a
// sub-form has more columns than the reports address.
FormDefinition read_form_definition(Session& session, std::string_view group, size_t subform_length);

}  // namespace vok::talvero::forms
