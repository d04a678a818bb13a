// Names of new books: the first free "Libro<n>.xlsx" of a folder.

#include "platform/workbook/new_book.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;

TEST(NewBookPath, TakesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::string> present;
    std::string next;
  };
  // Names count whole and in either case: LIBRO1.XLSX and libro2.xlsx take 1 and 2, so 3 is the
  // first gap although 4 is taken. Libro1.xls and a bare Libro1 take nothing.
  const std::vector<Case> cases = {
      {{}, "Libro1.xlsx"},
      {{"Libro1.xlsx"}, "Libro2.xlsx"},
      {{"LIBRO1.XLSX", "libro2.xlsx", "Libro4.xlsx"}, "Libro3.xlsx"},
      {{"Libro2.xlsx"}, "Libro1.xlsx"},
      {{"Libro1.xls", "Libro1.xlsx.~12_0", "Libro1"}, "Libro1.xlsx"},
      {{"Libro1.xlsx/"}, "Libro2.xlsx"},  // a folder of that name takes it too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    fixtures::TempFolder dir;
    for (const std::string& name : c.present) {
      // A trailing slash in a case stands for a folder to create.
      if (name.ends_with('/')) {
        fs::create_directory(dir / name.substr(0, name.size() - 1));
      } else {
        std::ofstream(dir / name) << "x";
      }
    }
    EXPECT_EQ(next_new_book_path(dir.path()), dir / c.next);
  }
  // Temp does not exist in the fresh folder, and the call still answers with the first name in it.
  fixtures::TempFolder dir;
  EXPECT_EQ(next_new_book_path(dir / "Temp"), dir / "Temp" / "Libro1.xlsx");
}

}  // namespace
}  // namespace vok::workbook
