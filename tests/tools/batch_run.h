#pragma once
// What the driver tests share: talvero-batch run on a program folder of the test's own
// temporary folder, and the captions of a written workbook as an independent reader
// (Debian's python3-openpyxl) finds them.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok::fixtures {

// Runs talvero-batch on the program folder `tmp`/talvero with `words`. Drive C is the
// temporary folder's: nothing of the machine's own is read.
inline ProcessResult run_talvero_batch(const TempFolder& tmp, const std::vector<std::string>& words) {
  std::vector<std::string> args = {VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()};
  args.insert(args.end(), words.begin(), words.end());
  return run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
}

// The workbook's sheet names joined by "|", then the values of rows 7 and 8 of its first
// sheet from column A, `columns` of them, joined by "|" (an empty cell as ""). Empty when
// the reader could not open the workbook.
inline std::vector<std::string> first_sheet_captions(const std::filesystem::path& book, int columns) {
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[0]\n"
      "print('|'.join(wb.sheetnames))\n"
      "for r in (7, 8): print('|'.join('' if c.value is None else str(c.value) for c in ws[r][:int(sys.argv[2])]))\n";
  const ProcessResult read = run_program({"/usr/bin/python3", "-c", script, book.string(), std::to_string(columns)});
  std::vector<std::string> lines;
  if (read.status != 0) return lines;
  for (size_t at = 0, end; (end = read.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(read.out.substr(at, end - at));
  return lines;
}

// Imports March 2019 from the register folder `vokdat` into the program folder of `tmp`, then
// runs the report `module` over that month into `book`: what the run gave, or the import's
// result when the import failed.
inline ProcessResult import_march_and_run(const TempFolder& tmp, const std::filesystem::path& vokdat,
                                          const std::string& module, const std::filesystem::path& book) {
  const ProcessResult imported =
      run_talvero_batch(tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", "2019", "03"});
  if (imported.status != 0) return imported;
  return run_talvero_batch(
      tmp, {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", module, "--out", book.string()});
}

// Today as the reports write their print date, month first ("03/05/2019").
inline std::string run_date_today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", t->tm_mon + 1, t->tm_mday, t->tm_year + 1900);
  return text;
}

// What `script` (Python, given the workbook's path as its argument) prints of `book`.
inline ProcessResult read_with_openpyxl(const std::string& script, const std::filesystem::path& book) {
  return run_program({"/usr/bin/python3", "-c", "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n" + script,
                      book.string()},
                     {});
}

}  // namespace vok::fixtures
