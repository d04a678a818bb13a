#pragma once
// How the grids show a table's cells: the text of a field and the widths of the columns.

#include <QString>

#include <vector>

#include "platform/dbf/table.h"

class QTableView;

namespace vok::ui {

// True for the field types shown right-aligned.
bool is_number_type(char type);

// The field's text as a grid shows it: C decoded from the code page without its trailing
// blanks, N, F and L as stored without blanks, I, B and Y as numbers, D as dd/mm/yyyy, other
// binary types (memo, date-time, ...) blank.
QString cell_text(const dbf::Row& row, const dbf::Field& field, dbf::Codepage codepage);

// Rows as high as a line of the view's font, each column as wide as its field's values or its
// name, whichever is wider: the widest content a column can hold, without reading a row.
void fit_columns(QTableView& view, const std::vector<dbf::FieldDef>& fields);

}  // namespace vok::ui
