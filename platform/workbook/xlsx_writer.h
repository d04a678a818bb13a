#pragma once
// Saving the workbook model as an Office Open XML workbook (.xlsx).

#include <filesystem>

#include "platform/workbook/workbook.h"

namespace vok::workbook {

// Writes `book` as a new .xlsx file at `path`, replacing an earlier one: the file is written
// beside `path` and renamed over it only when complete, so that a failure leaves what was
// at `path` as it was. Every cell is written as what it holds: a text as a text (never read
// as a formula or a number), a formula with its computed value. Each distinct style of the
// workbook becomes one format of the file. A hidden column keeps its width, except the
// default width, which the library writes as 0. A sheet's page setup becomes its page
// setup, print options, margins and print titles; a sheet without one gets the library's
// defaults.
// Throws std::runtime_error naming `path` and what is wrong: a workbook without sheets, a
// number that is not finite, a text longer than 32,767 characters, or a file that can't be
// written.
void write_xlsx(const std::filesystem::path& path, const Workbook& book);

}  // namespace vok::workbook
