// Shared formulas moved to the other cells of their block.

#include "platform/workbook/formula_shift.h"

#include <gtest/gtest.h>

namespace vok::workbook {
namespace {

TEST(FormulaShift, RelativeReferencesMoveTheRestStays) {
  struct Case {
    const char* formula;
    int64_t rows, columns;
    const char* moved;
  };
  // A $ pins its part: moved 2 rows and 3 columns, A$1 changes its column to D$1, $A1 its row to
  // $A3, and a1 both, coming out in capitals as D3. A reference pushed off the sheet, above row 1
  // or past XFD or 1048576, becomes #REF!. Quoted text, sheet names, brackets, LOG10 and 1.5E+3
  // look like references in part and must stay.
  const Case cases[] = {
      {"A1+B2", 1, 1, "B2+C3"},
      {"$A$1+A$1+$A1+a1", 2, 3, "$A$1+D$1+$A3+D3"},
      {"SUM(C10:D10)", 5, 0, "SUM(C15:D15)"},
      {"SUM(C:D)+SUM($C:D)", 3, 1, "SUM(D:E)+SUM($C:E)"},
      {"SUM(3:5)+SUM(3:$5)", 2, 9, "SUM(5:7)+SUM(5:$5)"},
      {"LOG10(A1)+_xlfn.STDEV.S(B1:B9)", 1, 0, "LOG10(A2)+_xlfn.STDEV.S(B2:B10)"},
      {"\"A1 \"\"B2\"\"\"&A1", 1, 0, "\"A1 \"\"B2\"\"\"&A2"},
      {"'Hoja 1'!A1+Hoja2!B2+'it''s'!C3", 1, 0, "'Hoja 1'!A2+Hoja2!B3+'it''s'!C4"},
      {"Tabla1[[#This Row],[A1]]+A1", 1, 0, "Tabla1[[#This Row],[A1]]+A2"},
      {"1.5E+3*A1+2", 1, 0, "1.5E+3*A2+2"},
      {"IF(A1>0,TRUE,#N/A)", 0, 2, "IF(C1>0,TRUE,#N/A)"},
      {"total_año*A1+ABCD1", 1, 0, "total_año*A2+ABCD1"},  // defined names are no cells
      {"A2-1", -1, 0, "A1-1"},
      {"A1-1", -1, 0, "#REF!-1"},
      {"XFD1+A1", 0, 1, "#REF!+B1"},
      {"SUM(A1048576)", 1, 0, "SUM(#REF!)"},
  };
  for (const Case& c : cases) EXPECT_EQ(shifted_formula(c.formula, c.rows, c.columns), c.moved) << c.formula;
}

}  // namespace
}  // namespace vok::workbook
