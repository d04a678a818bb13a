#pragma once
// Names for finished workbooks, given as the spreadsheet names a new book.

#include <filesystem>

namespace vok::workbook {

// The path in `folder` of the first of "Libro1.xlsx", "Libro2.xlsx", ... that no file or
// folder there is named, compared without regard to case. A missing folder has every name
// free. Throws files::FileError when `folder` exists but can't be listed.
std::filesystem::path next_new_book_path(const std::filesystem::path& folder);

}  // namespace vok::workbook
