// The workbook model: sheet names, cell values, style interning, the range operations and
// the page setup.

#include "platform/workbook/workbook.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vok::workbook {
namespace {

TEST(SheetNames, WantedNamesAreMadeValidAndUnique) {
  struct Case {
    std::vector<std::string> earlier;  // sheets already in the workbook
    std::string wanted;
    std::string given;
  };
  const std::string long_name = "1 RED DE SALUD SAN JUAN DE LURIGANCHO";  // 37 characters
  const std::vector<Case> cases = {
      {{}, "0 - - -", "0 - - -"},
      {{}, "S.J.L / EL AGUSTINO: [1]?*\\", "S.J.L _ EL AGUSTINO_ _1____"},
      {{}, "tab\there", "tab_here"},
      {{}, long_name, long_name.substr(0, 31)},
      {{}, "ÑAÑO ÁÉÍÓÚ ÜÑ ñañoáéíóú üñ ÀÈÌÒÙ", "ÑAÑO ÁÉÍÓÚ ÜÑ ñañoáéíóú üñ ÀÈÌÒ"},  // characters, not bytes
      {{}, std::string(30, 'x') + "😀", std::string(30, 'x')},  // a character beyond U+FFFF counts two
      {{}, "'citado'", "citado"},
      {{}, std::string(30, 'y') + "'z", std::string(30, 'y')},  // an apostrophe left at the end by the cut
      {{}, "", "Hoja1"},
      {{"A", "B"}, "'''", "Hoja3"},
      {{"Hoja2"}, "", "Hoja2 (2)"},
      {{"año"}, "AÑO", "AÑO (2)"},
      {{"Año", "AÑO (2)"}, "año", "año (3)"},
      {{"Peña"}, "Pena", "Pena"},
      {{long_name.substr(0, 31)}, long_name, long_name.substr(0, 27) + " (2)"},
      {{"ñ×"}, "Ñ×", "Ñ× (2)"},
      {{"a×"}, "a÷", "a÷"},  // × and ÷ differ by case bit only, yet are no letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted);
    Workbook book;
    for (const std::string& name : c.earlier) ASSERT_EQ(book.add_sheet(name).name(), name);
    EXPECT_EQ(book.add_sheet(c.wanted).name(), c.given);
  }
}

TEST(SheetNames, SheetsAreFoundByNameWithoutCaseAndByPosition) {
  Workbook book;
  book.add_sheet("Año");
  book.add_sheet("Resumen");
  book.insert_sheet(1, "Portada");
  ASSERT_EQ(book.sheet_count(), 3u);
  EXPECT_EQ(book.sheet(1).name(), "Portada");
  EXPECT_EQ(book.sheet(2).name(), "Año");
  EXPECT_EQ(book.find_sheet("AÑO"), &book.sheet(2));
  EXPECT_EQ(book.find_sheet("resumen"), &book.sheet(3));
  EXPECT_EQ(book.find_sheet("Año "), nullptr);
  EXPECT_THROW(book.sheet(0), std::out_of_range);
  EXPECT_THROW(book.sheet(4), std::out_of_range);
  EXPECT_THROW(book.insert_sheet(5, "x"), std::out_of_range);
}

TEST(SheetNames, RenamingKeepsTheSheetsOwnNameFree) {
  Workbook book;
  book.add_sheet("Hoja1");
  book.add_sheet("Datos");
  EXPECT_EQ(book.rename_sheet(2, "DATOS"), "DATOS");
  EXPECT_EQ(book.rename_sheet(2, "hoja1"), "hoja1 (2)");
  EXPECT_EQ(book.rename_sheet(1, ""), "Hoja1");
  EXPECT_EQ(book.sheet(2).name(), "hoja1 (2)");
}

TEST(SheetCells, ValuesReadBackAsWritten) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.set_text(1, 1, "=SUMA(A1:A2)");
  s.set_text(1, 2, "00123");
  s.set_number(1, 3, -0.75);
  s.set_boolean(1, 4, true);
  s.set_formula(2, 1, "=SUM(C1:C1)", -0.75);
  s.set_formula_text(2, 2, "=\"a\"&\"b\"", "ab");
  s.set_text(3, 1, "Pe\xF1" "a");  // Latin-1 bytes, not UTF-8
  s.set_text(4, 1, "larga");
  s.set_text(4, 1, "más larga");  // longer and shorter texts over an earlier one
  s.set_text(4, 2, "más larga");
  s.set_text(4, 2, "corta");
  s.set_number(4, 3, 1);
  s.set_text(4, 3, "texto");

  EXPECT_EQ(s.cell(1, 1).kind, CellKind::text);
  EXPECT_EQ(s.cell(1, 1).text, "=SUMA(A1:A2)");
  EXPECT_EQ(s.cell(1, 2).text, "00123");
  EXPECT_EQ(s.cell(1, 3).number, -0.75);
  EXPECT_EQ(s.cell(1, 4).kind, CellKind::boolean);
  EXPECT_EQ(s.cell(2, 1).kind, CellKind::formula_number);
  EXPECT_EQ(s.cell(2, 1).formula, "=SUM(C1:C1)");
  EXPECT_EQ(s.cell(2, 1).number, -0.75);
  EXPECT_EQ(s.cell(2, 2).kind, CellKind::formula_text);
  EXPECT_EQ(s.cell(2, 2).text, "ab");
  EXPECT_EQ(s.cell(3, 1).text, "Pe\uFFFDa");
  EXPECT_EQ(s.cell(4, 1).text, "más larga");
  EXPECT_EQ(s.cell(4, 2).text, "corta");
  EXPECT_EQ(s.cell(4, 3).text, "texto");
  EXPECT_EQ(s.cell(1, 5).kind, CellKind::empty);
  EXPECT_EQ(s.cell(99, 1).kind, CellKind::empty);
  EXPECT_EQ(s.last_row(), 4u);
  EXPECT_EQ(s.last_column(1), 4u);
  EXPECT_EQ(s.last_column(), 4u);

  EXPECT_THROW(s.set_number(0, 1, 1), std::out_of_range);
  EXPECT_THROW(s.set_number(1, 0, 1), std::out_of_range);
  EXPECT_THROW(s.set_number(kMaxRows + 1, 1, 1), std::runtime_error);  // a list longer than a sheet
  EXPECT_THROW(s.set_number(1, kMaxColumns + 1, 1), std::out_of_range);
  EXPECT_NO_THROW(s.set_number(kMaxRows, kMaxColumns, 1));
}

// A cell's text given to other cells, one by one and a row at once, while the sheet's texts
// outgrow their room again and again.
TEST(SheetCells, ACellsTextGivenToOtherCellsStaysWhole) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  const std::string text = std::string(3000, 'x') + " fin";
  s.set_text(1, 1, text);
  for (uint32_t r = 2; r <= 40; ++r) {
    s.set_text(r, 1, s.cell(r - 1, 1).text);
    const std::vector<RowText> cells = {{2, 1000}, {3, static_cast<uint32_t>(text.size()) - 1000}};
    s.set_texts(r, cells, s.cell(r, 1).text);
  }
  for (uint32_t r = 1; r <= 40; ++r) {
    EXPECT_EQ(s.cell(r, 1).text, text) << r;
    if (r > 1) {
      EXPECT_EQ(std::string(s.cell(r, 2).text) + std::string(s.cell(r, 3).text), text) << r;
    }
  }
}

// A row holds only its cells, however far apart and in whatever order they come; styled
// ranges and whole columns take in those it has.
TEST(SheetCells, CellsFarApartAndOutOfOrderReadBack) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.set_text(5, 200, "b");
  s.set_text(5, 3, "a");
  s.set_number(5, 100, 7);
  s.set_text(6, 150, "c");
  s.edit_style({5, 2, 5, 4}, [](Style& st) { st.bold = true; });
  s.edit_columns(100, 150, [](Style& st) { st.italic = true; });
  const StyleTable& styles = book.styles();
  EXPECT_EQ(s.cell(5, 3).text, "a");
  EXPECT_TRUE(styles.style(s.cell(5, 3).style).bold);
  EXPECT_EQ(s.cell(5, 2).kind, CellKind::empty);
  EXPECT_TRUE(styles.style(s.cell(5, 2).style).bold);
  EXPECT_EQ(s.cell(5, 100).number, 7);
  EXPECT_TRUE(styles.style(s.cell(5, 100).style).italic);
  EXPECT_EQ(s.cell(5, 120).style, s.column_style(120));
  EXPECT_TRUE(styles.style(s.cell(6, 150).style).italic);
  EXPECT_EQ(s.cell(5, 200).text, "b");
  EXPECT_EQ(s.last_column(5), 200u);
  EXPECT_EQ(s.last_column(6), 150u);
  EXPECT_EQ(s.last_column(), 200u);
  const struct {
    uint32_t from, next;
  } written[] = {{1, 2}, {3, 3}, {5, 100}, {101, 200}, {201, 201}};
  for (const auto& w : written) EXPECT_EQ(s.next_written_column(5, w.from), w.next) << w.from;
}

// A cell outside the sheet is refused naming the sheet; a row past the last is told as a
// list longer than a sheet holds.
TEST(SheetCells, CellsOutsideTheSheetAreRefusedNamingIt) {
  Workbook book;
  Sheet& s = book.add_sheet("Seguimiento");
  const struct {
    uint32_t row, column;
    const char* message;
  } cases[] = {
      {kMaxRows + 1, 1, "hoja Seguimiento: no hay fila 1048577: la lista tiene más filas de las que caben en una hoja (1048576)"},
      {0, 1, "sheet Seguimiento: no cell at row 0, column 1"},
      {1, kMaxColumns + 1, "sheet Seguimiento: no cell at row 1, column 16385"},
  };
  for (const auto& c : cases) {
    try {
      s.set_text(c.row, c.column, "x");
      ADD_FAILURE() << "no error at " << c.row << ", " << c.column;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(SheetCells, DatesAreTheSpreadsheetsDayNumbers) {
  struct Case {
    int year, month, day;
    double number;
  };
  for (const Case& c : {Case{1900, 1, 1, 1}, Case{1900, 2, 28, 59}, Case{1900, 3, 1, 61}, Case{2019, 3, 5, 43529},
                        Case{2000, 2, 29, 36585}, Case{9999, 12, 31, 2958465}}) {
    SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
    Workbook book;
    Sheet& s = book.add_sheet("Hoja1");
    s.set_date(1, 1, c.year, c.month, c.day);
    EXPECT_EQ(s.cell(1, 1).kind, CellKind::date);
    EXPECT_EQ(s.cell(1, 1).number, c.number);
  }
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  for (const auto& [y, m, d] : std::vector<std::tuple<int, int, int>>{{2019, 2, 29}, {1899, 12, 31}, {2019, 13, 1}, {2019, 4, 31}, {2019, 1, 0}})
    EXPECT_THROW(s.set_date(1, 1, y, m, d), std::invalid_argument) << y << "-" << m << "-" << d;
}

TEST(SheetCells, DatesGetADateFormatOnlyWhereThereIsNone) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.edit_style(CellRange::cell(1, 2), [](Style& st) { st.number_format = "yyyy"; });
  s.set_date(1, 1, 2019, 3, 5);
  s.set_date(1, 2, 2019, 3, 5);
  s.set_date(2, 1, 2020, 1, 1);
  EXPECT_EQ(book.styles().style(s.cell(1, 1).style).number_format, "dd/mm/yyyy");
  EXPECT_EQ(book.styles().style(s.cell(1, 2).style).number_format, "yyyy");
  EXPECT_EQ(s.cell(2, 1).style, s.cell(1, 1).style);
}

TEST(SheetStyles, EqualStylesShareOneId) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.set_text(1, 1, "a");
  s.edit_style(CellRange::cell(1, 1), [](Style& st) { st.bold = true; });
  s.edit_style({2, 1, 3, 4}, [](Style& st) { st.bold = true; });
  Style bold;
  bold.bold = true;
  EXPECT_EQ(s.cell(1, 1).style, book.styles().intern(bold));
  EXPECT_EQ(s.cell(3, 4).style, s.cell(1, 1).style);
  EXPECT_EQ(s.cell(1, 1).text, "a");  // styling keeps the value
  s.edit_style(CellRange::cell(1, 1), [](Style& st) { st.bold = false; });
  EXPECT_EQ(s.cell(1, 1).style, kDefaultStyle);
  EXPECT_EQ(book.styles().size(), 2u);
  Style red = bold;
  red.font_color = Color::palette(3);
  EXPECT_NE(book.styles().intern(red), book.styles().intern(bold));
  EXPECT_EQ(Color::palette(3), Color::rgb(0xFF0000));
  EXPECT_EQ(Color::palette(33).rgb(), 0x00CCFFu);
  EXPECT_FALSE(Color::palette(1).automatic());
  EXPECT_THROW(Color::palette(57), std::out_of_range);
}

// A header block framed as the list sheets frame theirs.
TEST(SheetStyles, BordersGoOnTheEdgesAndBetweenTheCells) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  const CellRange block{7, 1, 8, 3};
  s.set_border(block, RangeEdge::left, {BorderStyle::medium});
  s.set_border(block, RangeEdge::top, {BorderStyle::medium});
  s.set_border(block, RangeEdge::bottom, {BorderStyle::medium});
  s.set_border(block, RangeEdge::right, {BorderStyle::medium});
  s.set_border(block, RangeEdge::inside_vertical, {BorderStyle::thin});
  s.set_border(block, RangeEdge::inside_horizontal, {BorderStyle::dotted, Color::palette(3)});
  const auto lines = [&](uint32_t r, uint32_t c) {
    const Style& st = book.styles().style(s.cell(r, c).style);
    return std::vector<BorderStyle>{st.left.style, st.top.style, st.right.style, st.bottom.style};
  };
  using B = BorderStyle;
  EXPECT_EQ(lines(7, 1), (std::vector{B::medium, B::medium, B::thin, B::dotted}));
  EXPECT_EQ(lines(7, 2), (std::vector{B::thin, B::medium, B::thin, B::dotted}));
  EXPECT_EQ(lines(8, 3), (std::vector{B::thin, B::dotted, B::medium, B::medium}));
  EXPECT_EQ(book.styles().style(s.cell(8, 2).style).top.color, Color::palette(3));
  EXPECT_EQ(lines(6, 1), (std::vector{B::none, B::none, B::none, B::none}));
  EXPECT_EQ(lines(7, 4), (std::vector{B::none, B::none, B::none, B::none}));

  const CellRange one_row{10, 1, 10, 2};
  s.set_border(one_row, RangeEdge::inside_horizontal, {BorderStyle::dotted});
  s.set_border(one_row, RangeEdge::bottom, {BorderStyle::thin});
  EXPECT_EQ(lines(10, 1), (std::vector{B::none, B::none, B::none, B::thin}));
  s.set_border(block, RangeEdge::inside_vertical, {BorderStyle::none});
  EXPECT_EQ(lines(7, 2), (std::vector{B::none, B::medium, B::none, B::dotted}));
}

TEST(SheetStyles, ColumnAndSheetStylesReachCellsNowAndToCome) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.set_number(1, 2, 5);
  s.edit_sheet([](Style& st) {
    st.font_name = "Tahoma";
    st.font_size = 8;
  });
  s.set_number(2, 2, 6);
  s.edit_columns(2, 3, [](Style& st) { st.number_format = "#,##0"; });
  s.set_number(3, 2, 7);
  s.set_number(3, 4, 8);
  for (const auto& [r, c] : std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {2, 2}, {3, 2}, {9, 3}}) {
    const Style& st = book.styles().style(s.cell(r, c).style);
    EXPECT_EQ(st.font_name, "Tahoma") << r << "," << c;
    EXPECT_EQ(st.number_format, "#,##0") << r << "," << c;
  }
  const Style& plain = book.styles().style(s.cell(3, 4).style);
  EXPECT_EQ(plain.font_name, "Tahoma");
  EXPECT_EQ(plain.number_format, "");
  EXPECT_EQ(s.column_style(4), s.sheet_style());
  EXPECT_EQ(s.cell(3, 1).style, s.sheet_style());  // a gap cell of a longer row
}

// Empty cells of one style are kept together; writing or styling part of them must leave
// every cell as a sheet of one entry per cell would: checked against such a sheet, kept here
// as a plain grid, after each script of writes and range, column and sheet styles.
TEST(SheetStyles, CellsReadAsWrittenWhereverWritesAndStylesMeet) {
  enum class Op { text, style, columns, sheet };
  struct Step {
    Op op;
    CellRange range;  // for columns: its columns; for text: its first cell
    int edit = 0;     // which of `edits`
  };
  const std::vector<std::function<void(Style&)>> edits = {
      [](Style& st) { st.bold = true; },
      [](Style& st) { st.fill = Color::palette(33); },
      [](Style& st) { st.number_format = "0.0"; },
      [](Style& st) { st.left = {BorderStyle::thin}; },
  };
  const std::vector<std::vector<Step>> scripts = {
      // a frame over empty rows, then values into its middle, its edges and past it
      {{Op::style, {2, 1, 5, 10}, 0}, {Op::text, {3, 5}}, {Op::text, {3, 1}}, {Op::text, {3, 10}}, {Op::text, {3, 12}},
       {Op::style, {2, 4, 4, 6}, 1}},
      // values first, then styles over them and the gaps between them
      {{Op::text, {1, 3}}, {Op::text, {1, 7}}, {Op::text, {2, 12}}, {Op::style, {1, 2, 2, 8}, 1},
       {Op::style, {1, 5, 1, 5}, 0}, {Op::style, {1, 1, 2, 12}, 2}},
      // column styles between range styles, met by cells made before and after
      {{Op::style, {1, 3, 3, 9}, 0}, {Op::columns, {1, 5, 1, 6}, 2}, {Op::style, {2, 1, 4, 12}, 1},
       {Op::columns, {1, 2, 1, 11}, 3}, {Op::text, {4, 6}}, {Op::style, {5, 6, 5, 7}, 0}},
      // a styled run cut by a column style that changes it back and forth, and the sheet's style
      {{Op::style, {1, 1, 1, 12}, 2}, {Op::columns, {1, 4, 1, 8}, 2}, {Op::style, {1, 6, 2, 6}, 0},
       {Op::sheet, {}, 1}, {Op::text, {1, 8}}, {Op::style, {1, 7, 1, 9}, 3}, {Op::text, {2, 2}}},
  };
  constexpr uint32_t kRows = 6, kColumns = 14;
  struct Plain {
    bool exists = false;
    std::optional<std::string> text;
    Style style;
  };
  for (size_t n = 0; n < scripts.size(); ++n) {
    SCOPED_TRACE(n);
    Workbook book;
    Sheet& s = book.add_sheet("Hoja1");
    std::vector<std::vector<Plain>> grid(kRows + 1, std::vector<Plain>(kColumns + 1));
    std::vector<std::optional<Style>> columns(kColumns + 1);
    Style sheet_style;
    const auto column_style = [&](uint32_t c) { return columns[c].value_or(sheet_style); };
    const auto make = [&](uint32_t r, uint32_t c) -> Plain& {
      Plain& p = grid[r][c];
      if (!p.exists) p = {true, std::nullopt, column_style(c)};
      return p;
    };
    int written = 0;
    for (const Step& step : scripts[n]) {
      const CellRange& g = step.range;
      const auto& edit = edits[static_cast<size_t>(step.edit)];
      switch (step.op) {
        case Op::text: {
          const std::string text = "t" + std::to_string(++written);
          s.set_text(g.first_row, g.first_column, text);
          make(g.first_row, g.first_column).text = text;
          break;
        }
        case Op::style:
          s.edit_style(g, edit);
          for (uint32_t r = g.first_row; r <= g.last_row; ++r)
            for (uint32_t c = g.first_column; c <= g.last_column; ++c) edit(make(r, c).style);
          break;
        case Op::columns:
          s.edit_columns(g.first_column, g.last_column, edit);
          for (uint32_t c = g.first_column; c <= g.last_column; ++c) {
            Style st = column_style(c);
            edit(st);
            columns[c] = st;
            for (uint32_t r = 1; r <= kRows; ++r)
              if (grid[r][c].exists) edit(grid[r][c].style);
          }
          break;
        case Op::sheet:
          s.edit_sheet(edit);
          edit(sheet_style);
          for (auto& c : columns)
            if (c) edit(*c);
          for (auto& row : grid)
            for (Plain& p : row)
              if (p.exists) edit(p.style);
          break;
      }
    }
    for (uint32_t r = 1; r <= kRows; ++r) {
      SCOPED_TRACE(r);
      uint32_t last = 0;
      std::vector<uint32_t> to_write;
      for (uint32_t c = 1; c <= kColumns; ++c) {
        const Plain& p = grid[r][c];
        const CellView cell = s.cell(r, c);
        EXPECT_EQ(book.styles().style(cell.style), p.exists ? p.style : column_style(c)) << c;
        EXPECT_EQ(cell.kind, p.text ? CellKind::text : CellKind::empty) << c;
        EXPECT_EQ(cell.text, p.text.value_or("")) << c;
        if (p.exists) last = c;
        if (p.text || (p.exists && !(p.style == column_style(c)))) to_write.push_back(c);
      }
      EXPECT_EQ(s.last_column(r), last);
      std::vector<uint32_t> visited;
      s.for_each_written(r, [&](uint32_t c, const CellView&) {
        visited.push_back(c);
        return true;
      });
      EXPECT_EQ(visited, to_write);
      for (uint32_t from = 1; from <= kColumns; ++from) {
        const auto next = std::lower_bound(to_write.begin(), to_write.end(), from);
        EXPECT_EQ(s.next_written_column(r, from), next == to_write.end() ? last + 1 : *next) << from;
      }
    }
  }
}

// A block's lines drawn at once leave each cell as drawing them edge by edge does, over cells
// already written or styled, for blocks of one cell, one row, one column and more.
TEST(SheetStyles, LinesOfABlockDrawnAtOnceAreThoseDrawnEdgeByEdge) {
  const Border medium{BorderStyle::medium}, thin{BorderStyle::thin}, dotted{BorderStyle::dotted, Color::palette(3)};
  const struct {
    CellRange block;
    std::optional<Border> inside_horizontal;
  } cases[] = {
      {{2, 2, 2, 2}, std::nullopt}, {{2, 2, 2, 7}, dotted}, {{2, 3, 6, 3}, dotted},
      {{2, 2, 6, 7}, std::nullopt}, {{1, 1, 6, 9}, dotted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block.address());
    Workbook book;
    Sheet& at_once = book.add_sheet("A");
    Sheet& by_edge = book.add_sheet("B");
    for (Sheet* s : {&at_once, &by_edge}) {
      s->edit_columns(4, 5, [](Style& st) { st.number_format = "0"; });
      s->set_text(3, 4, "x");
      s->edit_style({3, 1, 4, 3}, [](Style& st) { st.bold = true; });
    }
    at_once.set_borders(c.block, medium, thin, c.inside_horizontal);
    for (const RangeEdge edge : {RangeEdge::left, RangeEdge::top, RangeEdge::bottom, RangeEdge::right})
      by_edge.set_border(c.block, edge, medium);
    by_edge.set_border(c.block, RangeEdge::inside_vertical, thin);
    if (c.inside_horizontal) by_edge.set_border(c.block, RangeEdge::inside_horizontal, *c.inside_horizontal);
    for (uint32_t r = 1; r <= 7; ++r) {
      EXPECT_EQ(at_once.last_column(r), by_edge.last_column(r)) << r;
      for (uint32_t col = 1; col <= 10; ++col) EXPECT_EQ(at_once.cell(r, col).style, by_edge.cell(r, col).style) << r << "," << col;
    }
  }
}

// Row `r` of `a` reads as that of `b` up to `columns`.
void expect_same_row(const Sheet& a, const Sheet& b, uint32_t r, uint32_t columns) {
  EXPECT_EQ(a.last_column(r), b.last_column(r)) << r;
  for (uint32_t col = 1; col <= columns; ++col) {
    const CellView x = a.cell(r, col), y = b.cell(r, col);
    EXPECT_EQ(x.kind, y.kind) << r << "," << col;
    EXPECT_EQ(x.text, y.text) << r << "," << col;
    EXPECT_EQ(x.number, y.number) << r << "," << col;
    EXPECT_EQ(x.style, y.style) << r << "," << col;
  }
}

// A long list's frame, drawn on several threads, leaves each cell as drawing it edge by edge
// does, and numbers the styles it makes in the order of the cells that first need them, as
// one thread drawing row after row would.
TEST(SheetStyles, ALongListsFrameIsTheOneDrawnEdgeByEdge) {
  const Border medium{BorderStyle::medium}, thin{BorderStyle::thin};
  const CellRange block{2, 1, 30001, 9};
  Workbook book;
  Sheet& at_once = book.add_sheet("A");
  Sheet& by_edge = book.add_sheet("B");
  for (Sheet* s : {&at_once, &by_edge}) {
    s->edit_columns(4, 5, [](Style& st) { st.number_format = "0"; });
    for (uint32_t r = 2; r <= 30001; r += 7) s->set_text(r, 1 + r % 9, fmt::format("{}", r));
    s->set_texts(50, std::vector<RowText>{{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 1}}, "abcde");  // a row of many cells
    s->edit_style(CellRange::cell(3, 2), [](Style& st) { st.bold = true; });
    s->edit_style(CellRange::cell(18000, 3), [](Style& st) { st.wrap = true; });
    s->edit_style(CellRange::cell(29000, 6), [](Style& st) { st.italic = true; });
  }
  at_once.set_borders(block, medium, thin, std::nullopt);
  for (const RangeEdge edge : {RangeEdge::left, RangeEdge::top, RangeEdge::bottom, RangeEdge::right})
    by_edge.set_border(block, edge, medium);
  by_edge.set_border(block, RangeEdge::inside_vertical, thin);
  ASSERT_EQ(at_once.last_row(), by_edge.last_row());
  for (uint32_t r = 1; r <= 30002; ++r) expect_same_row(at_once, by_edge, r, 10);
  const StyleId bold = at_once.cell(3, 2).style, underline = at_once.cell(18000, 3).style,
                italic = at_once.cell(29000, 6).style;
  EXPECT_TRUE(book.styles().style(underline).wrap);
  EXPECT_LT(bold, underline);
  EXPECT_LT(underline, italic);
  // The rows stay the sheet's to write.
  at_once.set_text(50, 4, "más");
  EXPECT_EQ(at_once.cell(50, 4).text, "más");
  EXPECT_EQ(at_once.cell(50, 5).text, "c");
  EXPECT_TRUE(book.styles().style(at_once.cell(50, 4).style).right.style == BorderStyle::thin);
}

// A row's texts written at once read as written one by one, on a new row, after cells already
// there and over a frame's runs, texts, numbers and column styles; faulty calls write nothing.
TEST(SheetCells, TextsOfARowWrittenAtOnceAreThoseWrittenOneByOne) {
  using Texts = std::vector<std::pair<uint32_t, std::string>>;
  const auto prepare = [](Sheet& s) {
    s.edit_columns(6, 7, [](Style& st) { st.number_format = "0"; });
    s.set_borders({3, 2, 3, 9}, {BorderStyle::thin}, {BorderStyle::dotted}, std::nullopt);  // row 3: a frame's runs
    s.set_text(4, 3, "antes");                                                                // row 4: values
    s.set_number(4, 5, 7);
    s.edit_style({4, 4, 4, 4}, [](Style& st) { st.bold = true; });
    s.set_text(5, 2, "x");  // row 5: a cell before the texts
  };
  const struct {
    uint32_t row;
    Texts texts;
  } cases[] = {
      {1, {{1, "150101 / 6208"}, {2, "12345678"}, {6, "10-05-2018"}, {40, "---"}}},
      {2, {{7, "ÑAÑO"}, {9, "bad \xC3("}, {10, ""}}},
      {3, {{1, "a"}, {2, "b"}, {5, "c"}, {9, "d"}, {10, "e"}}},
      {3, {{4, "solo"}}},
      {4, {{3, "después"}, {4, "d"}, {5, "n"}, {8, "z"}}},
      {4, {{1, "a"}}},
      {5, {{3, "y"}, {20, "w"}}},
      {6, {{1, "\xC3"}, {2, "\x91O"}, {3, "Ñ"}}},  // valid bytes together, a character cut between two cells
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Workbook book;
    Sheet& at_once = book.add_sheet("A");
    Sheet& one_by_one = book.add_sheet("B");
    prepare(at_once);
    prepare(one_by_one);
    std::vector<RowText> cells;
    std::string joined;
    for (const auto& [column, text] : c.texts) {
      cells.push_back({column, static_cast<uint32_t>(text.size())});
      joined += text;
      one_by_one.set_text(c.row, column, text);
    }
    at_once.set_texts(c.row, cells, joined);
    for (uint32_t r = 1; r <= 6; ++r) {
      expect_same_row(at_once, one_by_one, r, 41);
      std::vector<uint32_t> written_a, written_b;
      at_once.for_each_written(r, [&](uint32_t col, const CellView&) { return written_a.push_back(col), true; });
      one_by_one.for_each_written(r, [&](uint32_t col, const CellView&) { return written_b.push_back(col), true; });
      EXPECT_EQ(written_a, written_b) << r;
    }
    EXPECT_EQ(at_once.last_column(), one_by_one.last_column());
  }

  Workbook book;
  Sheet& s = book.add_sheet("A");
  const std::vector<RowText> falling = {{3, 1}, {2, 1}}, rising = {{2, 1}, {3, 1}};
  EXPECT_THROW(s.set_texts(1, falling, "ab"), std::invalid_argument);
  EXPECT_THROW(s.set_texts(1, rising, "abc"), std::invalid_argument);
  EXPECT_THROW(s.set_texts(0, rising, "ab"), std::out_of_range);
  EXPECT_THROW(s.set_texts(1, std::vector<RowText>{{2, 1}, {kMaxColumns + 1, 1}}, "ab"), std::out_of_range);
  EXPECT_EQ(s.last_row(), 0u);
}

// Rows made apart and taken at once read as their texts written one by one: over rows already
// there (a frame's runs, values, a height alone) and on new ones, with rows without cells,
// columns that fall, malformed bytes and column styles; a faulty stretch writes nothing.
TEST(SheetCells, RowsMadeApartReadAsTheirTextsWrittenOneByOne) {
  using Texts = std::vector<std::pair<uint32_t, std::string>>;
  const auto prepare = [](Sheet& s) {
    s.edit_columns(6, 7, [](Style& st) { st.number_format = "0"; });
    s.set_borders({3, 2, 3, 9}, {BorderStyle::thin}, {BorderStyle::dotted}, std::nullopt);
    s.set_text(4, 3, "antes");
    s.set_number(4, 5, 7);
    s.set_row_height(5, 20);
    s.set_row_height(9, 30);
  };
  const std::vector<Texts> rows = {
      {{1, "150101 / 6208"}, {2, "12345678"}, {6, "10-05-2018"}, {40, "---"}},  // row 2
      {{1, "a"}, {2, "b"}, {5, "c"}, {9, "d"}, {10, "e"}},                       // 3: over the frame
      {{3, "después"}, {4, "d"}, {5, "n"}, {8, "z"}},                            // 4: over values
      {{7, "ÑAÑO"}, {9, "bad \xC3("}},                                           // 5: a height alone
      {},                                                                        // 6
      {{9, "last"}, {1, "first"}, {4, ""}},                                     // 7: falling columns
      {{1, "\xC3"}, {2, "\x91O"}, {3, "Ñ"}},  // 8: a character cut between two cells
      {{2, "alto"}, {7, "siete"}},              // 9: a height alone
      {{1, "x"}},                               // 10
      {},
      {},
  };
  for (const uint32_t first_row : {2u, 7u}) {
    SCOPED_TRACE(first_row);
    Workbook book;
    Sheet& taken = book.add_sheet("A");
    Sheet& one_by_one = book.add_sheet("B");
    prepare(taken);
    prepare(one_by_one);
    Sheet::MadeRows made;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (const auto& [column, text] : rows[r]) {
        made.add(column, text);
        one_by_one.set_text(first_row + static_cast<uint32_t>(r), column, text);
      }
      made.end_row();
    }
    taken.take_rows(first_row, made);
    EXPECT_EQ(made.rows(), 0u);
    EXPECT_EQ(taken.last_row(), one_by_one.last_row());
    EXPECT_EQ(taken.last_column(), one_by_one.last_column());
    for (uint32_t r = 1; r <= one_by_one.last_row(); ++r) {
      expect_same_row(taken, one_by_one, r, 41);
      EXPECT_EQ(taken.row_height(r), one_by_one.row_height(r)) << r;
    }
    // The rows taken stay the sheet's to change.
    taken.set_text(first_row + 3, 2, "luego");
    taken.edit_style({first_row, 1, first_row + 3, 3}, [](Style& st) { st.bold = true; });
    EXPECT_EQ(taken.cell(first_row + 3, 2).text, "luego");
    EXPECT_TRUE(book.styles().style(taken.cell(first_row + 3, 1).style).bold);
  }

  {
    // One MadeRows for stretch after stretch, as a list is made: each stretch's texts stay
    // its rows' own when the next is made and when a taken row is written again.
    Workbook book;
    Sheet& s = book.add_sheet("A");
    Sheet::MadeRows made;
    for (uint32_t stretch = 0; stretch < 3; ++stretch) {
      for (uint32_t r = 0; r < 4; ++r) {
        made.add(1, fmt::format("uno-{}-{}", stretch, r));
        made.add(3, fmt::format("tres-{}-{}", stretch, r));
        made.end_row();
      }
      s.take_rows(1 + 4 * stretch, made);
    }
    s.set_text(2, 1, "u");                          // shorter than the text it replaces
    s.set_texts(6, std::vector<RowText>{{2, 3}}, "dos");
    s.set_text(9, 3, "un texto más largo que el de antes");
    // A text of the sheet's own given to a row taken whole, whose texts then move into the
    // sheet's buffer and make it grow.
    Sheet::MadeRows long_texts;
    long_texts.add(1, std::string(6000, 'x'));
    long_texts.end_row();
    long_texts.add(1, std::string(6000, 'y'));
    long_texts.end_row();
    s.take_rows(13, long_texts);
    s.set_text(13, 2, s.cell(2, 1).text);
    s.set_texts(14, std::vector<RowText>{{2, 3}, {3, 4}}, s.cell(9, 3).text.substr(0, 7));
    EXPECT_EQ(s.cell(13, 1).text, std::string(6000, 'x'));
    EXPECT_EQ(s.cell(13, 2).text, "u");
    EXPECT_EQ(s.cell(14, 1).text, std::string(6000, 'y'));
    EXPECT_EQ(s.cell(14, 2).text, "un ");
    EXPECT_EQ(s.cell(14, 3).text, "text");
    for (uint32_t row = 1; row <= 12; ++row) {
      SCOPED_TRACE(row);
      const uint32_t stretch = (row - 1) / 4, r = (row - 1) % 4;
      EXPECT_EQ(s.cell(row, 1).text, row == 2 ? "u" : fmt::format("uno-{}-{}", stretch, r));
      EXPECT_EQ(s.cell(row, 2).text, row == 6 ? "dos" : "");
      EXPECT_EQ(s.cell(row, 3).text, row == 9 ? "un texto más largo que el de antes" : fmt::format("tres-{}-{}", stretch, r));
    }
  }

  const struct {
    uint32_t first_row;
    Texts bad_row;
  } faults[] = {
      {0, {{1, "a"}}},
      {kMaxRows, {{1, "a"}}},  // the stretch's second row lies past the sheet's last
      {1, {{2, "a"}, {kMaxColumns + 1, "b"}}},
      {1, {{kMaxColumns + 1, "b"}, {2, "a"}}},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.first_row);
    Workbook book;
    Sheet& s = book.add_sheet("A");
    Sheet::MadeRows made;
    if (f.first_row != 0) made.add(1, "first"), made.end_row();
    for (const auto& [column, text] : f.bad_row) made.add(column, text);
    made.end_row();
    EXPECT_ANY_THROW(s.take_rows(f.first_row, made));  // out of range, or past the last row
    EXPECT_EQ(s.last_row(), 0u);
  }
}

TEST(SheetStyles, MergesWidthsAndHeights) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  s.merge({3, 1, 3, 6});
  s.merge({1, 6, 2, 6});
  s.merge(CellRange::cell(9, 9));
  EXPECT_EQ(s.merges(), (std::vector<CellRange>{{3, 1, 3, 6}, {1, 6, 2, 6}}));
  EXPECT_THROW(s.merge({2, 5, 3, 5}), std::invalid_argument);
  EXPECT_THROW(s.merge({4, 2, 3, 2}), std::out_of_range);

  s.set_column_width(2, 4, 9);
  s.set_column_width(1, 1, 0);
  EXPECT_EQ(s.column_width(3), 9.0);
  EXPECT_EQ(s.column_width(1), 0.0);
  EXPECT_EQ(s.column_width(5), std::nullopt);
  EXPECT_THROW(s.set_column_width(1, 1, 256), std::invalid_argument);
  EXPECT_THROW(s.set_column_width(1, 1, NAN), std::invalid_argument);

  s.set_column_hidden(2, 3, true);
  s.set_column_hidden(2, 2, false);
  EXPECT_TRUE(s.column_hidden(3));
  EXPECT_EQ(s.column_width(3), 9.0);  // a hidden column keeps its width
  EXPECT_FALSE(s.column_hidden(2));
  EXPECT_FALSE(s.column_hidden(7));
  s.set_column_hidden(7, 7, true);
  EXPECT_EQ(s.last_set_column(), 7u);
  EXPECT_THROW(s.set_column_hidden(3, 2, true), std::out_of_range);

  s.set_row_height(5, 20.25);
  EXPECT_EQ(s.row_height(5), 20.25);
  EXPECT_EQ(s.row_height(4), 0.0);
  EXPECT_EQ(s.last_row(), 5u);
  EXPECT_THROW(s.set_row_height(5, 0), std::invalid_argument);
  EXPECT_THROW(s.set_row_height(5, 410), std::invalid_argument);
}

TEST(SheetPrinting, APageSetupIsKeptWholeAndFaultyOnesAreRefused) {
  Workbook book;
  Sheet& s = book.add_sheet("Hoja1");
  EXPECT_EQ(s.page_setup(), std::nullopt);  // the spreadsheet's defaults
  const PageSetup wide{.orientation = PageOrientation::landscape,
                       .fit_width = 1,
                       .title_first_row = 7,
                       .title_last_row = 8,
                       .margins = {0.4, 0.4, 0.6, 0.6},
                       .center_horizontally = true};
  s.set_page_setup(wide);
  EXPECT_EQ(s.page_setup(), wide);

  const struct {
    const char* what;
    PageSetup setup;
  } faulty[] = {
      {"first title row 0", {.title_first_row = 0, .title_last_row = 2}},
      {"last before first", {.title_first_row = 3, .title_last_row = 2}},
      {"past the last row", {.title_first_row = 1, .title_last_row = kMaxRows + 1}},
      {"negative margin", {.margins = {-0.1, 0.7, 0.75, 0.75}}},
      {"margin not a number", {.margins = {0.7, 0.7, NAN, 0.75}}},
      {"first title column 0", {.title_first_column = 0, .title_last_column = 2}},
      {"last column before first", {.title_first_column = 4, .title_last_column = 1}},
      {"past the last column", {.title_first_column = 1, .title_last_column = kMaxColumns + 1}},
      {"scale below the spreadsheets' least", {.scale = kMinPrintScale - 1}},
      {"scale past their most", {.scale = kMaxPrintScale + 1}},
  };
  for (const auto& f : faulty) {
    SCOPED_TRACE(f.what);
    EXPECT_THROW(s.set_page_setup(f.setup), std::invalid_argument);
    EXPECT_EQ(s.page_setup(), wide);  // as it was
  }
  s.set_page_setup({.title_first_row = kMaxRows, .title_last_row = kMaxRows, .margins = {0, 0, 0, 0}});
  EXPECT_EQ(s.page_setup()->title_first_row, kMaxRows);
}

}  // namespace
}  // namespace vok::workbook
