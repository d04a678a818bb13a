#include "platform/workbook/xls_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "platform/dbf/atomic_file.h"
#include "platform/workbook/cell_reference.h"
#include "platform/workbook/compound_file.h"
#include "platform/workbook/little_endian.h"

namespace vok::workbook {
namespace {

constexpr size_t kMaxRows = 65536;
constexpr size_t kMaxColumns = 256;
constexpr size_t kMaxTextLength = 32767;  // characters in one cell
constexpr size_t kMaxSheetName = 31;
constexpr double kMaxColumnWidth = 255;   // characters
constexpr double kDigitPixels = 7;        // a digit of Arial 10, and the padding of a column,
constexpr double kPaddingPixels = 5;      // as the file's widths count them
constexpr size_t kMaxRecordData = 8224;   // longer data goes on in CONTINUE records
constexpr uint16_t kStyleXfCount = 15;
constexpr uint16_t kCellXf = kStyleXfCount;  // the one cell format: General, Arial 10

namespace record {
constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kCodepage = 0x0042, kWindow1 = 0x003D, kFont = 0x0031,
                   kXf = 0x00E0, kStyle = 0x0293, kBoundSheet = 0x0085, kSst = 0x00FC, kContinue = 0x003C,
                   kExtSst = 0x00FF, kDimensions = 0x0200, kLabelSst = 0x00FD, kNumber = 0x0203,
                   kWindow2 = 0x023E, kColInfo = 0x007D;
}  // namespace record

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& what) {
  throw std::runtime_error(path.string() + ": " + what);
}

// Rows and columns count from 0 here.
std::string column_name(size_t column) { return column_letters(static_cast<uint32_t>(column + 1)); }
std::string cell_name(size_t row, size_t column) { return column_name(column) + std::to_string(row + 1); }

// Text as the workbook stores it: UTF-16 code units, written one byte each when all fit.
struct XlsText {
  std::u16string units;
  bool wide = false;
};

// Invalid UTF-8 becomes U+FFFD, so that a damaged text still lands in its cell.
XlsText to_xls_text(std::string_view utf8) {
  XlsText t;
  t.units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 4;
    char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    bool valid = extra < 4 && i + extra < utf8.size();
    for (size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};  // anything less is an overlong form
    valid = valid && cp >= kShortest[extra];
    if (!valid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = 0xFFFD;
      i += 1;
    } else {
      i += extra + 1;
    }
    if (cp >= 0x10000) {
      t.units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      t.units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      t.units.push_back(static_cast<char16_t>(cp));
    }
    t.wide = t.wide || cp > 0xFF;
  }
  return t;
}

void put_chars(std::string& out, const XlsText& t, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (t.wide)
      put16(out, t.units[i]);
    else
      put8(out, static_cast<uint8_t>(t.units[i]));
  }
}

// Font and sheet names: a one-byte length, the encoding flag, the characters.
void put_short_text(std::string& out, const XlsText& t) {
  put8(out, static_cast<uint8_t>(t.units.size()));
  put8(out, t.wide ? 1 : 0);
  put_chars(out, t, 0, t.units.size());
}

// Records appended to the workbook stream; the length of each is filled in by end().
class RecordStream {
 public:
  void begin(uint16_t type) {
    start_ = out_.size();
    put16(out_, type);
    put16(out_, 0);
  }
  void end() { patch16(out_, start_ + 2, static_cast<uint16_t>(out_.size() - start_ - 4)); }
  // Bytes of data the open record can still take.
  size_t room() const { return kMaxRecordData - (out_.size() - start_ - 4); }
  size_t offset_in_record() const { return out_.size() - start_; }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
  size_t start_ = 0;
};

// The texts of the sheet, each stored once, and for every text cell (in row order) the
// number of its text.
struct SharedStrings {
  std::vector<XlsText> unique;
  std::vector<uint32_t> cell_index;
};

size_t column_count(const PlainSheet& sheet) {
  size_t columns = 0;
  for (const auto& row : sheet.rows) columns = std::max(columns, row.size());
  return columns;
}

// Checks the sheet against the format's limits and collects its texts.
SharedStrings shared_strings(const std::filesystem::path& path, const PlainSheet& sheet) {
  if (sheet.rows.size() > kMaxRows)
    fail(path, fmt::format("la hoja tiene {} filas; un libro de este formato admite a lo sumo {}", sheet.rows.size(), kMaxRows));
  if (column_count(sheet) > kMaxColumns)
    fail(path, fmt::format("la hoja tiene {} columnas; un libro de este formato admite a lo sumo {}", column_count(sheet),
                           kMaxColumns));
  if (sheet.column_widths.size() > kMaxColumns)
    fail(path, fmt::format("la hoja tiene anchos para {} columnas; un libro de este formato admite a lo sumo {}",
                           sheet.column_widths.size(), kMaxColumns));
  for (size_t c = 0; c < sheet.column_widths.size(); ++c)
    if (const double w = sheet.column_widths[c]; !(w >= 0 && w <= kMaxColumnWidth))
      fail(path, fmt::format("la columna {} no puede tener {} caracteres de ancho (0 a {})", column_name(c), w, kMaxColumnWidth));
  SharedStrings strings;
  std::unordered_map<std::string_view, uint32_t> seen;
  size_t cells = 0;
  for (const auto& row : sheet.rows) cells += row.size();
  seen.reserve(cells / 4);
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const CellValue& cell = sheet.rows[r][c];
      if (const double* number = std::get_if<double>(&cell); number != nullptr && !std::isfinite(*number))
        fail(path, fmt::format("la celda {} tiene un número que no es finito", cell_name(r, c)));
      const std::string* text = std::get_if<std::string>(&cell);
      if (text == nullptr) continue;
      auto [it, added] = seen.try_emplace(*text, static_cast<uint32_t>(strings.unique.size()));
      if (added) {
        strings.unique.push_back(to_xls_text(*text));
        if (strings.unique.back().units.size() > kMaxTextLength)
          fail(path, fmt::format("el texto de la celda {} tiene más de {} caracteres", cell_name(r, c), kMaxTextLength));
      }
      strings.cell_index.push_back(it->second);
    }
  }
  return strings;
}

void put_bof(RecordStream& s, uint16_t kind) {
  s.begin(record::kBof);
  put16(s.bytes(), 0x0600);  // BIFF8
  put16(s.bytes(), kind);    // 0x0005 workbook globals, 0x0010 worksheet
  put16(s.bytes(), 0x0DBB);  // build
  put16(s.bytes(), 0x07CC);  // year
  put32(s.bytes(), 0);
  put32(s.bytes(), 0x00000006);  // lowest version that can read the file
  s.end();
}

void put_eof(RecordStream& s) {
  s.begin(record::kEof);
  s.end();
}

void put_window1(RecordStream& s) {
  s.begin(record::kWindow1);
  for (uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258}) put16(s.bytes(), v);
  s.end();
}

void put_font(RecordStream& s) {
  s.begin(record::kFont);
  put16(s.bytes(), 200);     // 10 points, in twentieths
  put16(s.bytes(), 0);       // no italic, strike-out, ...
  put16(s.bytes(), 0x7FFF);  // the window text colour
  put16(s.bytes(), 400);     // normal weight
  put16(s.bytes(), 0);       // no super- or subscript
  put8(s.bytes(), 0);        // no underline
  put8(s.bytes(), 0);        // family
  put8(s.bytes(), 0);        // character set
  put8(s.bytes(), 0);
  put_short_text(s.bytes(), to_xls_text("Arial"));
  s.end();
}

// Style formats carry 0xFFF5 (locked, style, no parent); the cell format inherits from
// the Normal style. Fonts, formats, borders and fills all take the defaults.
void put_xf(RecordStream& s, bool style, uint8_t unused_attributes) {
  s.begin(record::kXf);
  put16(s.bytes(), 0);  // font
  put16(s.bytes(), 0);  // number format: General
  put16(s.bytes(), style ? 0xFFF5 : 0x0001);
  put8(s.bytes(), 0x20);  // aligned to the bottom
  put8(s.bytes(), 0);
  put8(s.bytes(), 0);
  put8(s.bytes(), unused_attributes);
  put32(s.bytes(), 0);  // no borders
  put32(s.bytes(), 0);
  put16(s.bytes(), 0x20C0);  // automatic pattern colours
  s.end();
}

void put_style(RecordStream& s) {
  s.begin(record::kStyle);
  put16(s.bytes(), 0x8000);  // built-in style of format 0
  put8(s.bytes(), 0);        // Normal
  put8(s.bytes(), 0xFF);
  s.end();
}

// Returns where the sheet's stream offset is to be written.
size_t put_boundsheet(RecordStream& s, const XlsText& name) {
  s.begin(record::kBoundSheet);
  const size_t offset_at = s.bytes().size();
  put32(s.bytes(), 0);
  put16(s.bytes(), 0);  // a visible worksheet
  put_short_text(s.bytes(), name);
  s.end();
  return offset_at;
}

struct SstBucket {
  uint32_t stream_offset;
  uint16_t record_offset;
};

// The shared strings, continued in CONTINUE records past 8224 bytes. A string's length and
// flag never split; its characters may, and each continuation repeats the flag.
std::vector<SstBucket> put_sst(RecordStream& s, const SharedStrings& strings, size_t per_bucket) {
  std::vector<SstBucket> buckets;
  std::string& out = s.bytes();
  s.begin(record::kSst);
  put32(out, static_cast<uint32_t>(strings.cell_index.size()));
  put32(out, static_cast<uint32_t>(strings.unique.size()));
  for (size_t i = 0; i < strings.unique.size(); ++i) {
    const XlsText& t = strings.unique[i];
    const size_t char_size = t.wide ? 2 : 1;
    if (s.room() < 3 + (t.units.empty() ? 0 : char_size)) {
      s.end();
      s.begin(record::kContinue);
    }
    if (i % per_bucket == 0)
      buckets.push_back({static_cast<uint32_t>(out.size()), static_cast<uint16_t>(s.offset_in_record())});
    put16(out, static_cast<uint16_t>(t.units.size()));
    put8(out, t.wide ? 1 : 0);
    for (size_t done = 0;;) {
      const size_t n = std::min(t.units.size() - done, s.room() / char_size);
      put_chars(out, t, done, n);
      done += n;
      if (done == t.units.size()) break;
      s.end();
      s.begin(record::kContinue);
      put8(out, t.wide ? 1 : 0);
    }
  }
  s.end();
  return buckets;
}

// An index into the shared strings that lets a reader find a string without reading them all.
void put_extsst(RecordStream& s, const std::vector<SstBucket>& buckets, size_t per_bucket) {
  s.begin(record::kExtSst);
  put16(s.bytes(), static_cast<uint16_t>(per_bucket));
  for (const SstBucket& b : buckets) {
    put32(s.bytes(), b.stream_offset);
    put16(s.bytes(), b.record_offset);
    put16(s.bytes(), 0);
  }
  s.end();
}

// Returns where the sheet's stream offset is to be written.
size_t put_globals(RecordStream& s, const XlsText& sheet_name, const SharedStrings& strings) {
  put_bof(s, 0x0005);
  s.begin(record::kCodepage);
  put16(s.bytes(), 1200);  // texts are UTF-16
  s.end();
  put_window1(s);
  for (int i = 0; i < 4; ++i) put_font(s);  // readers expect fonts 0-3
  put_xf(s, true, 0);
  for (uint16_t i = 1; i < kStyleXfCount; ++i) put_xf(s, true, 0xF4);
  put_xf(s, false, 0);
  put_style(s);
  const size_t offset_at = put_boundsheet(s, sheet_name);
  // Enough buckets to help a reader, few enough for one record.
  const size_t per_bucket = std::max<size_t>(8, strings.unique.size() / 128 + 1);
  put_extsst(s, put_sst(s, strings, per_bucket), per_bucket);
  put_eof(s);
  return offset_at;
}

// A cell's record laid out whole and appended at once: a sheet holds up to millions.
template <size_t N>
class CellRecord {
 public:
  CellRecord(uint16_t type, size_t row, size_t column) {
    at(0, type);
    at(2, N - 4);
    at(4, static_cast<uint16_t>(row));
    at(6, static_cast<uint16_t>(column));
    at(8, kCellXf);
  }
  void at(size_t offset, uint16_t v) {
    bytes_[offset] = static_cast<char>(v);
    bytes_[offset + 1] = static_cast<char>(v >> 8);
  }
  void at32(size_t offset, uint32_t v) {
    at(offset, static_cast<uint16_t>(v));
    at(offset + 2, static_cast<uint16_t>(v >> 16));
  }
  void append_to(std::string& out) const { out.append(bytes_, N); }

 private:
  char bytes_[N];
};

// A width in characters as the file keeps it: in 256ths of a digit, the column's padding
// included, from the whole pixels the spreadsheet shows (8.43 characters are 2340).
uint16_t file_width(double characters) {
  const double pixels = characters < 1 ? std::floor(characters * (kDigitPixels + kPaddingPixels) + 0.5)
                                       : std::floor(characters * kDigitPixels + 0.5) + kPaddingPixels;
  return static_cast<uint16_t>(pixels / kDigitPixels * 256);
}

// One COLINFO record per run of columns of one width.
void put_column_widths(RecordStream& s, const std::vector<double>& widths) {
  for (size_t first = 0, last; first < widths.size(); first = last + 1) {
    for (last = first; last + 1 < widths.size() && widths[last + 1] == widths[first];) ++last;
    s.begin(record::kColInfo);
    put16(s.bytes(), static_cast<uint16_t>(first));
    put16(s.bytes(), static_cast<uint16_t>(last));
    put16(s.bytes(), file_width(widths[first]));
    put16(s.bytes(), kCellXf);
    put16(s.bytes(), 0x0002);  // a width set by the user, not hidden
    put16(s.bytes(), 0);
    s.end();
  }
}

void put_sheet(RecordStream& s, const PlainSheet& sheet, const SharedStrings& strings) {
  put_bof(s, 0x0010);
  put_column_widths(s, sheet.column_widths);
  s.begin(record::kDimensions);
  put32(s.bytes(), 0);
  put32(s.bytes(), static_cast<uint32_t>(sheet.rows.size()));
  put16(s.bytes(), 0);
  put16(s.bytes(), static_cast<uint16_t>(column_count(sheet)));
  put16(s.bytes(), 0);
  s.end();
  size_t cells = 0;
  for (const auto& row : sheet.rows) cells += row.size();
  std::string& out = s.bytes();
  out.reserve(out.size() + cells * 18 + 64);
  size_t next_text = 0;
  for (size_t r = 0; r < sheet.rows.size(); ++r) {
    for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
      const CellValue& cell = sheet.rows[r][c];
      if (const double* number = std::get_if<double>(&cell)) {
        CellRecord<18> rec(record::kNumber, r, c);
        uint64_t bits = 0;
        std::memcpy(&bits, number, sizeof bits);
        rec.at32(10, static_cast<uint32_t>(bits));
        rec.at32(14, static_cast<uint32_t>(bits >> 32));
        rec.append_to(out);
      } else if (std::holds_alternative<std::string>(cell)) {
        CellRecord<14> rec(record::kLabelSst, r, c);
        rec.at32(10, strings.cell_index[next_text++]);
        rec.append_to(out);
      }
    }
  }
  s.begin(record::kWindow2);
  put16(s.bytes(), 0x06B6);  // grid, headers, zeros, outline symbols; the selected sheet
  put16(s.bytes(), 0);       // top row
  put16(s.bytes(), 0);       // left column
  put32(s.bytes(), 0x40);    // grid lines in the window text colour
  put16(s.bytes(), 0);
  put16(s.bytes(), 0);
  put32(s.bytes(), 0);
  s.end();
  put_eof(s);
}

XlsText sheet_name(const std::filesystem::path& path, const std::string& name) {
  XlsText t = to_xls_text(name);
  const bool bad_char = name.find_first_of(":\\/?*[]") != std::string::npos;
  if (t.units.empty() || t.units.size() > kMaxSheetName || bad_char || name.front() == '\'' || name.back() == '\'')
    fail(path, fmt::format("\"{}\" no puede ser el nombre de una hoja (1 a {} caracteres, ninguno de : \\ / ? * [ ])", name, kMaxSheetName));
  return t;
}

}  // namespace

void write_xls(const std::filesystem::path& path, const PlainSheet& sheet) {
  const XlsText name = sheet_name(path, sheet.name);
  const SharedStrings strings = shared_strings(path, sheet);
  RecordStream stream;
  const size_t offset_at = put_globals(stream, name, strings);
  patch32(stream.bytes(), offset_at, static_cast<uint32_t>(stream.bytes().size()));
  put_sheet(stream, sheet, strings);
  // Zeros after the last record keep a small workbook out of the mini stream.
  if (stream.bytes().size() < kMiniStreamCutoff) stream.bytes().resize(kMiniStreamCutoff, '\0');
  dbf::AtomicFile file(path);
  write_compound_file(file, "Workbook", stream.bytes());
  file.commit();
}

}  // namespace vok::workbook
