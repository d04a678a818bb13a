/*
 * Keeps the sheets in order and adds, finds and renames them by position or name. Names for new
 * and renamed sheets go through sheet_name(), which cleans the wanted text, falls back to a
 * numbered name, then tries suffixes until name_taken() reports no clash. Sheets and style table
 * live on the heap, so references to them outlast insertions and a move of the workbook.
 */
#include "platform/workbook/workbook.h"

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

#include "platform/text/latin_case.h"
#include "platform/workbook/utf8_text.h"

namespace vok::workbook {
namespace {

constexpr size_t kMaxSheetName = 31;

bool forbidden_in_sheet_name(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' ||
         c == '[' || c == ']';
}

// Rules 1 and 2 of the header.
std::string usable_sheet_name(std::string_view wanted) {
  // Repair comes first because utf16_prefix() below needs well-formed text. The replacements are
  // ASCII for ASCII, so they keep it well formed.
  std::string name = repaired_utf8(wanted);
  for (char& c : name)
    if (forbidden_in_sheet_name(c)) c = '_';
  // Cutting comes before the apostrophes are dropped, since the cut itself can leave an apostrophe
  // at the end.
  name.resize(utf16_prefix(name, kMaxSheetName));
  const size_t first = name.find_first_not_of('\'');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of('\'') - first + 1);
}

}  // namespace

Workbook::Workbook() : styles_(std::make_unique<StyleTable>()) {}
// The source loses its style table, so styles() and add_sheet() must not be called on it until
// another workbook is assigned to it.
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

bool Workbook::name_taken(std::string_view name, const Sheet* renamed) const {
  for (const auto& sheet : sheets_)
    if (sheet.get() != renamed && text::equal_ignoring_latin_case(sheet->name(), name)) return true;
  return false;
}

std::string Workbook::sheet_name(std::string_view wanted, size_t position, const Sheet* renamed) const {
  std::string name = usable_sheet_name(wanted);
  if (name.empty()) name = "Hoja" + std::to_string(position);
  if (!name_taken(name, renamed)) return name;
  for (size_t n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix is ASCII, so its bytes equal its UTF-16 units: " (2)" takes 4 and leaves 27 for
    // the name, " (10)" leaves 26. Each number gives a different name, so the loop ends after at
    // most one try more than there are sheets.
    std::string numbered = name.substr(0, utf16_prefix(name, kMaxSheetName - suffix.size())) + suffix;
    if (!name_taken(numbered, renamed)) return numbered;
  }
}

Sheet& Workbook::add_sheet(std::string_view name) { return insert_sheet(sheets_.size() + 1, name); }

Sheet& Workbook::insert_sheet(size_t position, std::string_view name) {
  if (position < 1 || position > sheets_.size() + 1)
    throw std::out_of_range(fmt::format("can't add a sheet at position {} of a workbook of {}", position, sheets_.size()));
  auto sheet = std::unique_ptr<Sheet>(new Sheet(*styles_, sheet_name(name, position, nullptr)));
  // Only the owning pointers shift in the vector; the sheets themselves stay where they are.
  return **sheets_.insert(sheets_.begin() + static_cast<std::ptrdiff_t>(position - 1), std::move(sheet));
}

const Sheet& Workbook::sheet(size_t position) const {
  if (position < 1 || position > sheets_.size())
    throw std::out_of_range(fmt::format("no sheet {} in a workbook of {}", position, sheets_.size()));
  return *sheets_[position - 1];
}

Sheet& Workbook::sheet(size_t position) { return const_cast<Sheet&>(std::as_const(*this).sheet(position)); }

const Sheet* Workbook::find_sheet(std::string_view name) const {
  for (const auto& sheet : sheets_)
    if (text::equal_ignoring_latin_case(sheet->name(), name)) return sheet.get();
  return nullptr;
}

Sheet* Workbook::find_sheet(std::string_view name) { return const_cast<Sheet*>(std::as_const(*this).find_sheet(name)); }

const std::string& Workbook::rename_sheet(size_t position, std::string_view name) {
  Sheet& renamed = sheet(position);
  // Passing the sheet itself lets it keep its name or change just its case without gaining a
  // suffix. The new name is complete before the assignment, so `name` may be a view of the old
  // one.
  renamed.name_ = sheet_name(name, position, &renamed);
  return renamed.name_;
}

}  // namespace vok::workbook
