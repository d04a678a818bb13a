// The template workbooks of Plantillas\: the ready program folder's, and how the tool writes
// them from a folder of descriptions.

#include "tools/templates/templates.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/workbook/template_reader.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen_source.h"

namespace vok::templates {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an exception, so a missing template
// shows up as a failed check.
std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes, and so flushes, at the end of the statement, before the
// next call reads the file. The folder must exist already, since a failed open raises nothing.
void write_file(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// The part `name` of the zip file at `file`; nullopt when the file is no zip or lacks it.
std::optional<std::string> zip_part(const fs::path& file, const char* name) {
  int err = 0;
  // unique_ptr skips its deleter for a null pointer, so zip_close is not called after a failed
  // open. `part` below is declared later and so destroyed first, before the archive it reads from.
  const std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(file.c_str(), ZIP_RDONLY, &err), zip_close);
  if (!archive) return std::nullopt;
  zip_stat_t stat;
  if (zip_stat(archive.get(), name, 0, &stat) != 0) return std::nullopt;
  const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> part(zip_fopen(archive.get(), name, 0), zip_fclose);
  if (!part) return std::nullopt;
  // stat.size is the unpacked size. A short read, or the -1 of a failed one, differs from it and
  // gives nullopt, whereas a part of no bytes gives an empty string.
  std::string bytes(stat.size, '\0');
  if (zip_fread(part.get(), bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) return std::nullopt;
  return bytes;
}

TEST(ProgramTemplates, ReadyFolderHoldsThe40bTemplateAsOfficeOpenXml) {
  const fs::path file = fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" / "Gral40b_Reporte_Actividades_Personal_Salud.XLT";
  ASSERT_TRUE(fs::is_regular_file(file));
  EXPECT_TRUE(bytes_of(file).starts_with("PK\x03\x04"));
  const std::optional<std::string> book = zip_part(file, "xl/workbook.xml");
  ASSERT_TRUE(book);
  EXPECT_NE(book->find("<sheet name=\"Hoja1\""), std::string::npos) << *book;
  // The report writes from row 13 on; the template stops above it.
  const std::optional<std::string> sheet = zip_part(file, "xl/worksheets/sheet1.xml");
  ASSERT_TRUE(sheet);
  EXPECT_NE(sheet->find("<dimension ref=\"A1:P12\"/>"), std::string::npos);
  EXPECT_NE(sheet->find("REPORTE DE ACTIVIDADES DEL PERSONAL DE SALUD (40b)"), std::string::npos);
}

// Every shipped template says how its form prints; the 40b, a wide form, prints landscape,
// one page wide, its column header on every page.
TEST(ProgramTemplates, EachShippedTemplatePrintsAsItsFormWould) {
  const fs::path plantillas = fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas";
  int templates = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(plantillas)) {
    SCOPED_TRACE(entry.path().filename().string());
    const workbook::Workbook book = workbook::read_workbook(entry.path());
    for (size_t i = 1; i <= book.sheet_count(); ++i) EXPECT_TRUE(book.sheet(i).page_setup()) << book.sheet(i).name();
    ++templates;
  }
  // An empty folder would pass the loop without one check; this makes it fail.
  EXPECT_GT(templates, 0);

  const workbook::Workbook book = workbook::read_workbook(plantillas / "Gral40b_Reporte_Actividades_Personal_Salud.XLT");
  const std::optional<workbook::PageSetup>& page = book.sheet(1).page_setup();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->paper, workbook::kPaperA4);
  EXPECT_EQ(page->orientation, workbook::PageOrientation::landscape);
  EXPECT_EQ(page->fit_width, 1);
  // Zero leaves the height free: a long report runs on to further pages instead of shrinking onto
  // one.
  EXPECT_EQ(page->fit_height, 0);
  // Rows 11 and 12 are the last two of the template's A1:P12, right above row 13, where the report
  // starts to write.
  EXPECT_EQ(page->title_first_row, 11u);
  EXPECT_EQ(page->title_last_row, 12u);
}

TEST(ProgramTemplates, EachDescriptionBecomesTheFileItNames) {
  fixtures::TempFolder tmp;
  fs::create_directories(tmp / "desc");
  write_file(tmp / "desc" / "a.txt", "file Uno.XLT\nsheet Hoja1\ntext A1 uno\n");
  write_file(tmp / "desc" / "b.txt", "file Dos.XLTX\nalso Dos.XLT\nsheet Datos\n");
  write_file(tmp / "desc" / "leeme.md", "not a description");
  write_templates(tmp / "desc", tmp / "Plantillas");
  // value_or("") turns a missing file or part into a text without the name, so the check fails
  // instead of reading an empty optional.
  EXPECT_NE(zip_part(tmp / "Plantillas" / "Dos.XLT", "xl/workbook.xml").value_or("").find("name=\"Datos\""),
            std::string::npos);
  EXPECT_NE(zip_part(tmp / "Plantillas" / "Uno.XLT", "xl/workbook.xml").value_or("").find("name=\"Hoja1\""),
            std::string::npos);
  EXPECT_NE(zip_part(tmp / "Plantillas" / "Dos.XLTX", "xl/workbook.xml").value_or("").find("name=\"Datos\""),
            std::string::npos);
  // a.txt gives one file, b.txt two through its `also` line and leeme.md none: 1 + 2 + 0 = 3.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp / "Plantillas"), fs::directory_iterator()), 3);
}

TEST(ProgramTemplates, AFaultyDescriptionWritesNoTemplate) {
  const struct {
    const char* second;  // the description beside a good one
    const char* message;
  } cases[] = {
      {"file Dos.XLT\nsheet Hoja1\nmerge A1\n", "b.txt, line 3: 'A1' is one cell"},
      {"file uno.xlt\nsheet Hoja1\n", "b.txt: names the file 'uno.xlt', as "},
      {"file Dos.XLTX\nalso UNO.XLT\nsheet Hoja1\n", "b.txt: names the file 'UNO.XLT', as "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    fixtures::TempFolder tmp;
    fs::create_directories(tmp / "desc");
    write_file(tmp / "desc" / "a.txt", "file Uno.XLT\nsheet Hoja1\n");
    write_file(tmp / "desc" / "b.txt", c.second);
    try {
      write_templates(tmp / "desc", tmp / "Plantillas");
      ADD_FAILURE() << "no error";
    } catch (const datagen::SourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(tmp / "Plantillas"));
  }
}

}  // namespace
}  // namespace vok::templates
