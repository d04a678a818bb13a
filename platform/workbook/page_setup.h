#pragma once
// How a sheet of the workbook model prints: paper, orientation, scaling to a number of
// pages or by a fixed percentage, rows repeated at the top of each page and columns at its
// left, margins, centring. A sheet without one prints as the spreadsheet's defaults (the
// printer's paper, portrait, full size, no repeated rows, its own margins).

#include <cstdint>

namespace vok::workbook {

enum class PageOrientation : uint8_t { portrait, landscape };

// The margins of the printed page in inches, as the file keeps them; the spreadsheet's own
// unless set.
struct PageMargins {
  double left = 0.7;
  double right = 0.7;
  double top = 0.75;
  double bottom = 0.75;

  bool operator==(const PageMargins&) const = default;
};

// Paper codes of the file.
inline constexpr uint8_t kPaperLetter = 1;
inline constexpr uint8_t kPaperLegal = 5;
inline constexpr uint8_t kPaperA3 = 8;
inline constexpr uint8_t kPaperA4 = 9;

// The print scales the spreadsheets accept, in percent.
inline constexpr uint16_t kMinPrintScale = 10;
inline constexpr uint16_t kMaxPrintScale = 400;

struct PageSetup {
  // The file's paper code; 0 states none, which the spreadsheets then take for Letter (a
  // sheet without a page setup prints on the printer's paper instead).
  uint8_t paper = 0;
  PageOrientation orientation = PageOrientation::portrait;
  // The sheet is scaled down to fit this many pages across and down; 0 leaves that way as
  // long as it takes, so 1 and 0 print one page wide. Both 0: printed at full size.
  uint16_t fit_width = 0;
  uint16_t fit_height = 0;
  // Printed at this percentage of its size, kMinPrintScale to kMaxPrintScale, when it fits
  // to no pages (fitting wins); 0 states none: full size.
  uint16_t scale = 0;
  // The rows printed at the top of every page, first to last; both 0 for none.
  uint32_t title_first_row = 0;
  uint32_t title_last_row = 0;
  // The columns printed at the left of every page, first to last; both 0 for none.
  uint32_t title_first_column = 0;
  uint32_t title_last_column = 0;
  PageMargins margins;
  bool center_horizontally = false;  // the printed columns centred between the side margins

  bool fits_to_pages() const { return fit_width > 0 || fit_height > 0; }
  bool has_title_rows() const { return title_first_row > 0; }
  bool has_title_columns() const { return title_first_column > 0; }
  bool operator==(const PageSetup&) const = default;
};

}  // namespace vok::workbook
