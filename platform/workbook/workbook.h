#pragma once
// The in-memory workbook a report writes into: sheets in order, each with a name, and one
// table of styles for them all. Writers (xlsx_writer.h) save it; template readers fill it.
//
// Sheet names are made valid and unique, so that any wanted name can be given:
//   1. each of : \ / ? * [ ] and each control character becomes "_";
//   2. the name is cut to 31 characters (UTF-16 units, as the spreadsheet counts them,
//      never inside a character), then apostrophes at either end are dropped;
//   3. an empty name becomes "Hoja<n>", n being the sheet's position;
//   4. a name that another sheet of the workbook already has (compared without regard to
//      the case of ASCII and Latin-1 letters: "AÑO" is "año") gets " (2)", " (3)", ...,
//      the first that is free, with the name cut so that all stays within 31 characters.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/sheet.h"
#include "platform/workbook/style.h"

namespace vok::workbook {

class Workbook {
 public:
  Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  ~Workbook();

  // A new empty sheet after the last, named from `name` by the rule above. The reference
  // lasts as long as the sheet.
  Sheet& add_sheet(std::string_view name);
  // A new empty sheet that becomes sheet number `position`, counting from 1; the sheets
  // from there on move one place back. Throws std::out_of_range unless
  // 1 <= position <= sheet_count() + 1.
  Sheet& insert_sheet(size_t position, std::string_view name);

  size_t sheet_count() const { return sheets_.size(); }
  // Sheet number `position`, counting from 1. Throws std::out_of_range when there is none.
  Sheet& sheet(size_t position);
  const Sheet& sheet(size_t position) const;
  // The sheet of that name, compared as rule 4 compares; nullptr when there is none.
  Sheet* find_sheet(std::string_view name);
  const Sheet* find_sheet(std::string_view name) const;
  // Renames sheet number `position` by the rule above (its own old name taken by no one)
  // and returns the name it got. Throws std::out_of_range when there is no such sheet.
  const std::string& rename_sheet(size_t position, std::string_view name);

  StyleTable& styles() { return *styles_; }
  const StyleTable& styles() const { return *styles_; }

 private:
  std::string sheet_name(std::string_view wanted, size_t position, const Sheet* renamed) const;
  bool name_taken(std::string_view name, const Sheet* renamed) const;

  std::unique_ptr<StyleTable> styles_;  // sheets point to it, so it stays put when the workbook moves
  std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace vok::workbook
