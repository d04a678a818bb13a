#pragma once
// One worksheet part of a workbook file, read into a sheet of the workbook model.

#include <string>
#include <vector>

#include "platform/workbook/ooxml_package.h"
#include "platform/workbook/sheet.h"
#include "platform/workbook/xlsx_styles.h"

namespace vok::workbook {

// What the worksheets of one workbook file share.
struct WorkbookParts {
  const std::vector<std::string>& shared_strings;
  const CellFormats& formats;
  const StyleTable& styles;  // the one `formats` were interned in, the sheet's own
  bool date1904 = false;     // day numbers count from 1904-01-01
};

// Reads worksheet part `part` of `package` into `sheet`, which is new and empty: the
// column records, the rows with their heights and cells, the merges. The template reader's
// header (template_reader.h) says what is read and what is left out.
// Throws std::runtime_error naming the file and the part when the part is missing or
// damaged: a cell outside the sheet, a number that is none, a shared string, cell format or
// shared formula that isn't there, overlapping merges.
void read_worksheet(const OoxmlPackage& package, const std::string& part, const WorkbookParts& parts, Sheet& sheet);

}  // namespace vok::workbook
