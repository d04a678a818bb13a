#pragma once
// What one run of a general report shares with the level driver and the list-sheet writer:
// the titles, the criteria line, the sheet count, the columns of the pass and the workbook.

#include <string>
#include <vector>

#include "platform/workbook/workbook.h"

namespace vok::talvero {

// One column of a list sheet: the work-table field shown, its caption, its width in
// characters and whether it is centred.
struct ColumnSpec {
  std::string field;
  std::string caption;
  double width = 0;
  bool centred = false;
};

struct ReportContext {
  std::string creporte;  // the variant the menu passed
  std::string ctitulo1;  // sheet rows 3 and 4
  std::string ctitulo2;
  std::string ccriterio;  // row 6, after "---> "
  int chojan = 0;         // list sheets written so far in the run
  std::vector<ColumnSpec> lcampos;  // the pass's columns; ncolsr is their count
  int cpresenta = 1;                // the pass's presentation level
  workbook::Workbook oexcel;        // the run's workbook
  workbook::Sheet* xlsheet = nullptr;  // the sheet being written

  int ncolsr() const { return static_cast<int>(lcampos.size()); }
};

}  // namespace vok::talvero
