// Long runs of rows compressed on worker threads and spliced into the library's package:
// the parts read back through libzip as the library alone writes them.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/workbook/xlsx_library.h"
#include "platform/workbook/xlsx_row_runs.h"
#include "platform/workbook/xlsx_writer.h"
#include "platform/workbook/zip_writer.h"
#include "tests/platform/workbook/python_read_back.h"
#include "tests/support/temp_folder.h"

namespace vok::workbook {
namespace {

namespace fs = std::filesystem;
using detail::PackageOptions;
using detail::write_xlsx_with;

// The entries of a zip file in order, each name with its content, as libzip reads them
// (checking every CRC).
std::vector<std::pair<std::string, std::string>> parts_of(const fs::path& path) {
  int err = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (!archive) throw std::runtime_error(fmt::format("libzip can't open {}: error {}", path.string(), err));
  std::vector<std::pair<std::string, std::string>> parts;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
    std::string content(st.size, '\0');
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    const zip_int64_t n = file ? zip_fread(file, content.data(), content.size()) : -1;
    char extra;
    const zip_int64_t beyond = file ? zip_fread(file, &extra, 1) : -1;  // the CRC is checked at the end
    if (file) zip_fclose(file);
    if (n != static_cast<zip_int64_t>(st.size) || beyond != 0)
      throw std::runtime_error(fmt::format("libzip can't read {} of {}", st.name, path.string()));
    parts.emplace_back(st.name, std::move(content));
  }
  zip_discard(archive);
  return parts;
}

// How many chunks ended by a sync flush the first sheet's deflate bytes hold, at least.
size_t sync_flushes(const fs::path& path) {
  int err = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &err);
  zip_stat_t st;
  zip_stat(archive, "xl/worksheets/sheet1.xml", 0, &st);
  std::string raw(st.comp_size, '\0');
  zip_file_t* file = zip_fopen(archive, "xl/worksheets/sheet1.xml", ZIP_FL_COMPRESSED);
  zip_fread(file, raw.data(), raw.size());
  zip_fclose(file);
  zip_discard(archive);
  size_t count = 0;
  for (size_t at = 0; (at = raw.find(std::string_view("\0\0\xff\xff", 4), at)) != std::string::npos; at += 4) ++count;
  return count;
}

// The core properties hold the time of writing, which two writes need not share.
void drop_write_time(std::vector<std::pair<std::string, std::string>>& parts) {
  for (auto& [name, content] : parts)
    if (name == "docProps/core.xml") content.clear();
}

// A long framed list as the nominal registers write theirs, a number and a row height now and
// then among its rows (rows the library writes), styles first used deep into it, a short
// sheet, and a second long one.
Workbook long_lists() {
  Workbook book;
  for (const char* name : {"Lista", "Pie", "Otra lista"}) {
    Sheet& s = book.add_sheet(name);
    s.edit_sheet([](Style& st) { st.font_name = "Ariel"; });
    const uint32_t rows = std::string_view(name) == "Pie" ? 3 : 1500;
    for (uint32_t r = 1; r <= rows; ++r) {
      s.set_text(r, 1, fmt::format("1501{:02} / {}", r % 100, r));
      s.set_text(r, 2, fmt::format("{:08}", 40000000 + r));
      if (r % 3 == 0) s.set_text(r, 5, "10-05-2018");
      if (r % 397 == 0) s.set_number(r, 7, r);
      if (r % 600 == 0) s.set_row_height(r, 20);
      // A style first met far into the list, after chunks made with the styles known before.
      if (r % 250 == 0) {
        s.set_text(r, 3, "NUEVO");
        s.edit_style(CellRange::cell(r, 3), [&](Style& st) { st.fill = Color::palette(static_cast<int>(r / 250 + 30)); });
      }
    }
    s.set_border({1, 1, rows, 8}, RangeEdge::inside_vertical, {BorderStyle::thin});
    s.set_border({1, 1, rows, 8}, RangeEdge::bottom, {BorderStyle::thin});
  }
  // A row whose XML alone is longer than a chunk of the smaller sizes below.
  Sheet& last = *book.find_sheet("Otra lista");
  for (uint32_t c = 1; c <= 300; ++c) last.set_text(1000, c, "TEXTO-LARGO-DE-UNA-CELDA");
  return book;
}

class XlsxPackage : public PythonReadBack {
 protected:
  XlsxPackage() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT) {}
};

// Runs of many chunks, rows each longer than a chunk, and every size and offset in the ZIP64
// fields: the package holds the library's parts, in its order and under its names, and an
// independent reader reads the same workbook.
TEST_F(XlsxPackage, SplicedRunsGiveTheLibrarysParts) {
  const Workbook book = long_lists();
  const fs::path alone = dir_ / "alone.xlsx";
  write_xlsx_with(alone, book, PackageOptions{.chunk_bytes = 0});
  auto expected = parts_of(alone);
  drop_write_time(expected);
  ASSERT_EQ(expected.size(), 11u);
  const std::string listing = read_back(alone);

  const struct {
    const char* what;
    PackageOptions options;
    size_t chunks;  // in the first sheet, at least
    bool read_back;
  } cases[] = {
      {"many chunks", {.chunk_bytes = 4096}, 40, false},
      {"rows longer than a chunk", {.chunk_bytes = 16}, 1000, false},
      {"ZIP64 fields", {.chunk_bytes = 4096, .zip64_from = 1}, 40, true},
      {"written on several threads", {.chunk_bytes = 4096, .parallel_write_from = 1}, 40, true},
      {"rows judged ahead", {.chunk_bytes = 4096, .judged_ahead_from = 1, .judged_block_rows = 8}, 40, false},
      {"the writer's own sizes", {}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path spliced = dir_ / "spliced.xlsx";
    write_xlsx_with(spliced, book, c.options);
    auto parts = parts_of(spliced);
    drop_write_time(parts);
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].first, expected[i].first);
      EXPECT_TRUE(parts[i].second == expected[i].second) << parts[i].first;
    }
    EXPECT_GE(sync_flushes(spliced), c.chunks);
    if (c.read_back) {
      EXPECT_EQ(read_back(spliced), listing);
    }
  }
}

// A write that fails with runs in the compressor leaves the earlier file as it was and
// nothing beside it; the zip writer tells of a full disk and of an entry cut short.
TEST(XlsxPackageFailures, AFailedWriteLeavesTheEarlierFile) {
  fixtures::TempFolder dir;
  const fs::path path = dir / "Libro1.xlsx";
  const std::string before = "el libro de antes";
  std::ofstream(path, std::ios::binary) << before;

  Workbook late_infinity = long_lists();
  late_infinity.sheet(3).set_number(1499, 4, std::numeric_limits<double>::infinity());
  try {
    write_xlsx_with(path, late_infinity, PackageOptions{.chunk_bytes = 4096});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("hoja Otra lista, celda D1499"), std::string::npos) << e.what();
  }
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

  // The zip writer's own failures: a full disk, an entry shorter or longer than its header
  // says, its data written at once or in pieces on several threads; an entry whose header
  // waits for its sizes, never given them, given others, or written past its bounds.
  const struct {
    const char* what;
    fs::path file;
    uint64_t declared;
    unsigned threads;  // 0: one write_data() call
    const char* message;
    bool unsized = false;
    uint64_t ended = 0;  // the size end_unsized() is given; 0: not called
  } cases[] = {
      {"full disk", "/dev/full", 5, 0, "no se puede escribir el libro: el disco está lleno"},
      {"full disk, pieces", "/dev/full", 5, 3, "no se puede escribir el libro: el disco está lleno"},
      {"short entry", dir / "corto.zip", 6, 0, "a la entrada a.txt le faltan 1 de sus 6 bytes"},
      {"short entry, pieces", dir / "corto.zip", 6, 3, "a la entrada a.txt le faltan 1 de sus 6 bytes"},
      {"long entry, pieces", dir / "largo.zip", 4, 3, "los datos de una entrada son más largos de lo que dice su cabecera"},
      {"sizes never given", dir / "sin.zip", 5, 0, "la entrada a.txt nunca recibió sus tamaños", true},
      {"other sizes given", dir / "otro.zip", 8, 3, "la entrada a.txt tiene 5 bytes, no los 4 que dice su cabecera", true, 4},
      {"past its bounds", dir / "largo.zip", 4, 0, "los datos de una entrada son más largos de lo que dice su cabecera", true, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    detail::ZipWriter zip(c.file, path);
    try {
      const detail::ZipEntry entry{.name = "a.txt", .method = 0, .crc = 0, .compressed_size = c.declared, .size = c.declared};
      if (c.unsized) zip.begin_unsized(entry);
      else zip.begin(entry);
      const std::vector<std::string_view> pieces = {"he", "l", "lo"};
      if (c.threads == 0) zip.write_data("hello");
      else zip.write_data(pieces, c.threads);
      if (c.ended != 0) zip.end_unsized({.name = "a.txt", .method = 0, .crc = 0, .compressed_size = c.ended, .size = c.ended});
      zip.finish();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path.string() + ": " + c.message), std::string::npos) << e.what();
    }
  }
}

// The library's package that can't be written is told with the system's reason, a full disk
// in the words the table writes use.
TEST(XlsxPackageFailures, TheLibrarysFailedWriteGivesTheSystemsReason) {
  fixtures::TempFolder dir;
  const fs::path shown = dir / "Libro1.xlsx";
  const struct {
    fs::path file;
    std::string reason;
  } cases[] = {
      {"/dev/full", "el disco está lleno"},
      {dir / "falta" / "Libro1.xlsx", "no existe el archivo o la carpeta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    detail::LibraryBook library(c.file);
    ASSERT_TRUE(library.get());
    lxw_worksheet* sheet = workbook_add_worksheet(library.get(), "Hoja1");
    ASSERT_TRUE(sheet);
    // More than the library's file buffer, so that the system is asked to write it.
    for (lxw_row_t r = 0; r < 2000; ++r) worksheet_write_number(sheet, r, 0, r * 7919.0, nullptr);
    try {
      library.close(shown);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), shown.string() + ": no se pudo escribir: " + c.reason);
    }
  }
}

}  // namespace
}  // namespace vok::workbook
