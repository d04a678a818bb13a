// The captions of the shipped templates: a reader of a report tells every data column from every
// other by the texts above the data rows.
//
// Where the data rows begin: right below the rows a sheet repeats on every printed page (the
// "titles" of its page line), since those are the rows that caption its columns. A sheet that
// repeats none is a form of fixed cells, not a table of rows, and has no columns to tell apart.
// A data column is one that holds a caption of its own in those title rows (a text in the
// column, or a merged caption that starts there); a column that a merged caption only runs
// across is that caption's continuation. A column's caption is every text above the data rows,
// top to bottom, a merged cell counting for each column it spans.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/workbook/cell_reference.h"
#include "platform/workbook/template_reader.h"

namespace vok::templates {
namespace {

namespace fs = std::filesystem;
using workbook::CellRange;
using workbook::Sheet;

// The merge that covers (row, column), or the cell alone.
CellRange block_at(const Sheet& sheet, uint32_t row, uint32_t column) {
  for (const CellRange& merge : sheet.merges()) {
    if (merge.first_row <= row && row <= merge.last_row && merge.first_column <= column && column <= merge.last_column) {
      return merge;
    }
  }
  return CellRange::cell(row, column);
}

uint32_t widest_column(const Sheet& sheet, uint32_t last_row) {
  uint32_t widest = 0;
  for (uint32_t row = 1; row <= last_row; ++row) widest = std::max(widest, sheet.last_column(row));
  for (const CellRange& merge : sheet.merges()) {
    if (merge.first_row <= last_row) widest = std::max(widest, merge.last_column);
  }
  return widest;
}

// The caption of every data column of `sheet`, by column; empty when the sheet repeats no titles.
std::map<uint32_t, std::string> data_column_captions(const Sheet& sheet) {
  std::map<uint32_t, std::string> captions;
  const auto& page = sheet.page_setup();
  if (!page || !page->has_title_rows()) return captions;
  for (uint32_t column = 1; column <= widest_column(sheet, page->title_last_row); ++column) {
    std::string caption;
    bool own = false;
    for (uint32_t row = 1; row <= page->title_last_row; ++row) {
      const CellRange block = block_at(sheet, row, column);
      if (block.first_row != row) continue;  // a merge's text is read once, at its top row
      const std::string text(sheet.cell(block.first_row, block.first_column).text);
      if (text.empty()) continue;
      if (!caption.empty()) caption += " / ";
      caption += text;
      own = own || (block.first_column == column && block.first_row >= page->title_first_row);
    }
    if (own) captions[column] = caption;
  }
  return captions;
}

// "BK, BL" for each caption that two or more data columns of `sheet` share, one a line.
std::string shared_captions(const Sheet& sheet) {
  std::map<std::string, std::vector<uint32_t>> columns_of;
  for (const auto& [column, caption] : data_column_captions(sheet)) columns_of[caption].push_back(column);
  std::string shared;
  for (const auto& [caption, columns] : columns_of) {
    if (columns.size() < 2) continue;
    shared += "  ";
    for (size_t i = 0; i < columns.size(); ++i) shared += (i ? ", " : "") + workbook::column_letters(columns[i]);
    shared += ": " + caption + "\n";
  }
  return shared;
}

TEST(TemplateCaptions, NoTwoDataColumnsOfAShippedTemplateShareACaption) {
  const fs::path plantillas = fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas";
  size_t captioned_sheets = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(plantillas)) {
    const workbook::Workbook book = workbook::read_workbook(entry.path());
    for (size_t i = 1; i <= book.sheet_count(); ++i) {
      const Sheet& sheet = book.sheet(i);
      captioned_sheets += !data_column_captions(sheet).empty();
      const std::string shared = shared_captions(sheet);
      EXPECT_TRUE(shared.empty()) << entry.path().filename().string() << ", sheet " << sheet.name()
                                  << ", columns sharing a caption:\n"
                                  << shared;
    }
  }
  EXPECT_GT(captioned_sheets, 0u);
}

TEST(TemplateCaptions, TheFormBWomenColumnsSayWhetherTheyCountGroupG) {
  const workbook::Workbook book = workbook::read_workbook(fs::path(VOK_READY_PROGRAM_FOLDER) / "Plantillas" /
                                                          "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2018.XLTX");
  const std::map<uint32_t, std::string> captions = data_column_captions(book.sheet(1));
  const auto column = [](const std::string& letters) { return workbook::parse_cell_reference(letters + "1")->column; };
  const auto caption = [&](const char* letters) { return captions.at(column(letters)); };
  EXPECT_EQ(caption("DQ"), "dT - Dosis 1 - 10 a - 11 a - sin Grupo G - Mujeres");
  EXPECT_EQ(caption("DT"), "dT - Dosis 1 - 10 a - 11 a - Grupo G - Mujeres");
  EXPECT_EQ(caption("EO"), "dT - Dosis 1 - 50 a - 59 a - sin Grupo G - Mujeres");
  EXPECT_EQ(caption("E"), "BCG - Dosis 1/DU - 1 d");
  EXPECT_EQ(captions.count(column("IO")), 0u);
}

}  // namespace
}  // namespace vok::templates
