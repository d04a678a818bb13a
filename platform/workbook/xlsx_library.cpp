/*
 * Turns the model's cell styles and texts into what libxlsxwriter takes, and closes the library's
 * workbook with an error that names the file the user asked for. describe() calls a setter only
 * where the style states something, and gets the library's constants from small switches over the
 * model's enums. library_text() escapes a text before it is handed over. Failures go through
 * fail(), which puts the path before the message.
 */
#include "platform/workbook/xlsx_library.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/workbook/library_error_text.h"
#include "platform/workbook/utf8_text.h"

namespace vok::workbook::detail {

void fail(const fs::path& path, const std::string& what) { throw std::runtime_error(path.string() + ": " + what); }

void LibraryBook::close(const fs::path& shown) {
  lxw_workbook* book = book_;
  // Cleared before the library is called, so that the destructor does not close the same book
  // again when fail() throws below.
  book_ = nullptr;
  // The library tells a failed system call only by its error code and leaves the reason in
  // errno, as its own message to the standard error reads it.
  errno = 0;
  const lxw_error err = workbook_close(book);
  // Saved at once, since building the message could overwrite errno.
  const int system = errno;
  if (err == LXW_NO_ERROR) return;
  // With any other code errno may be a leftover, so 0 is passed in its place.
  const bool of_the_system = err == LXW_ERROR_ZIP_FILE_OPERATION || err == LXW_ERROR_CREATING_XLSX_FILE ||
                             err == LXW_ERROR_CREATING_TMPFILE;
  fail(shown, "no se pudo escribir: " + xlsx_error_text(err, of_the_system ? system : 0));
}

namespace {

lxw_color_t library_color(Color color) {
  return color.rgb() == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : color.rgb();  // the library reads 0 as "not set"
}

// The return after the switch serves a value outside the enumerators, as in the alignments below.
uint8_t library_border(BorderStyle style) {
  switch (style) {
    case BorderStyle::none: return LXW_BORDER_NONE;
    case BorderStyle::thin: return LXW_BORDER_THIN;
    case BorderStyle::medium: return LXW_BORDER_MEDIUM;
    case BorderStyle::thick: return LXW_BORDER_THICK;
    case BorderStyle::dotted: return LXW_BORDER_DOTTED;
    case BorderStyle::dashed: return LXW_BORDER_DASHED;
    case BorderStyle::double_line: return LXW_BORDER_DOUBLE;
    case BorderStyle::hair: return LXW_BORDER_HAIR;
  }
  return LXW_BORDER_NONE;
}

uint8_t library_alignment(HorizontalAlign align) {
  switch (align) {
    case HorizontalAlign::general: return LXW_ALIGN_NONE;
    case HorizontalAlign::left: return LXW_ALIGN_LEFT;
    case HorizontalAlign::center: return LXW_ALIGN_CENTER;
    case HorizontalAlign::right: return LXW_ALIGN_RIGHT;
    case HorizontalAlign::fill: return LXW_ALIGN_FILL;
    case HorizontalAlign::justify: return LXW_ALIGN_JUSTIFY;
    case HorizontalAlign::center_across: return LXW_ALIGN_CENTER_ACROSS;
  }
  return LXW_ALIGN_NONE;
}

// Both axes go through format_set_align(), which tells them apart by the constant, so setting one
// leaves the other alone.
uint8_t library_alignment(VerticalAlign align) {
  switch (align) {
    case VerticalAlign::bottom: return LXW_ALIGN_NONE;  // the default
    case VerticalAlign::top: return LXW_ALIGN_VERTICAL_TOP;
    case VerticalAlign::center: return LXW_ALIGN_VERTICAL_CENTER;
    case VerticalAlign::justify: return LXW_ALIGN_VERTICAL_JUSTIFY;
  }
  return LXW_ALIGN_NONE;
}

// The two setters choose the side, so one body serves all four. A side without a line drops its
// colour too.
void set_border(lxw_format* format, const Border& border, void (*set_style)(lxw_format*, uint8_t),
                void (*set_color)(lxw_format*, lxw_color_t)) {
  if (border.style == BorderStyle::none) return;
  set_style(format, library_border(border.style));
  if (!border.color.automatic()) set_color(format, library_color(border.color));
}

}  // namespace

void describe(lxw_format* format, const Style& s) {
  if (!s.font_name.empty()) format_set_font_name(format, s.font_name.c_str());
  if (s.font_size > 0) format_set_font_size(format, s.font_size);
  if (s.bold) format_set_bold(format);
  if (s.italic) format_set_italic(format);
  if (!s.font_color.automatic()) format_set_font_color(format, library_color(s.font_color));
  if (s.horizontal != HorizontalAlign::general) format_set_align(format, library_alignment(s.horizontal));
  if (s.vertical != VerticalAlign::bottom) format_set_align(format, library_alignment(s.vertical));
  if (s.indent > 0) format_set_indent(format, s.indent);
  if (s.wrap) format_set_text_wrap(format);
  if (!s.number_format.empty()) format_set_num_format(format, s.number_format.c_str());
  set_border(format, s.left, format_set_left, format_set_left_color);
  set_border(format, s.right, format_set_right, format_set_right_color);
  set_border(format, s.top, format_set_top, format_set_top_color);
  set_border(format, s.bottom, format_set_bottom, format_set_bottom_color);
  // With a solid pattern the library shows the background colour as the cell's fill.
  if (!s.fill.automatic()) {
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, library_color(s.fill));
  }
}

// "_x0041_" becomes "_x005F_x0041_", while "_x12" is too short to be an escape and stays as it is.
// The result points into `buffer` and holds until that is next changed.
const char* library_text(std::string_view text, std::string& buffer) {
  buffer.clear();
  for (size_t start = 0;;) {
    const size_t at = text.find("_x", start);
    if (at == std::string_view::npos) {
      buffer.append(text.substr(start));
      return buffer.c_str();
    }
    // An escape has seven characters: "_x", four hexadecimal digits and "_". The length is tested
    // first, which keeps text[at + 6] in range.
    const bool escape_like = at + 7 <= text.size() && text[at + 6] == '_' &&
                             std::all_of(text.begin() + at + 2, text.begin() + at + 6,
                                         [](char h) { return std::isxdigit(static_cast<unsigned char>(h)) != 0; });
    buffer.append(text.substr(start, at - start));
    buffer.append(escape_like ? "_x005F_x" : "_x");
    // Steps over "_x" only, as the closing underscore may open the next sequence: "_x0041_x0042_"
    // becomes "_x005F_x0041_x005F_x0042_".
    start = at + 2;
  }
}

}  // namespace vok::workbook::detail
