/*
 * Tests the editable table view on a small DBF file that the fixture writes anew for each test.
 * Most tests drive GridModel directly: a table is set, edits of one row gather in a buffer, and
 * they reach the file, or a row store set in its place, when another row is edited or store_row is
 * called. The last test goes through TableGrid, where a typed cell takes the same path and moving
 * the current row does the storing. The bytes of the file, read before and after, show when
 * something was written.
 */
#include "platform/ui/table_grid.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "tests/support/file_bytes.h"
#include "platform/dbf/compare.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;

class TableGridTest : public ::testing::Test {
 protected:
  // The table is a local and is gone when SetUp ends, so each test opens the file for itself. The
  // first code, "abc", is in small letters on purpose: text already stored is shown as it is, and
  // only edits turn to capitals.
  void SetUp() override {
    dbf::Table t = dbf::Table::create(path, {dbf::FieldDef::character("cod_2000", 9), dbf::FieldDef::character("fichafam", 10),
                                             dbf::FieldDef::numeric("edad", 2), dbf::FieldDef::numeric("t_error1", 1)});
    struct Values {
      const char *cod, *fichafam;
      int edad, flag;
    };
    for (const Values& v : {Values{"000006208", "abc", 30, 1}, Values{"000006209", "DEF", 4, 0}, Values{"000006210", "GHI", 5, 1}}) {
      dbf::RecordBuffer r = t.blank_record();
      r.set_text(t.field("cod_2000"), v.cod);
      r.set_text(t.field("fichafam"), v.fichafam);
      r.set_integer(t.field("edad"), v.edad);
      r.set_integer(t.field("t_error1"), v.flag);
      t.append(r);
    }
    t.flush();
  }
  // Shared by default, so that a test can open the file a second time while a model or grid still
  // holds it.
  dbf::Table open(dbf::Access access = dbf::Access::Shared) const { return dbf::Table::open(path, access); }
  std::string file() const { return file_bytes::read(path); }
  static QString text(const QAbstractItemModel& m, int row, int column) { return m.data(m.index(row, column)).toString(); }

  fixtures::TempFolder dir;
  // Initialised from `dir`, which must therefore stay declared above it.
  fs::path path = dir / "Generales.dbf";
};

TEST_F(TableGridTest, ShowsRowsColoursByColumnAndNothingWithoutATable) {
  GridModel model;
  EXPECT_EQ(model.rowCount(), 0);
  model.set_table(open(dbf::Access::ReadOnly));
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 4);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "FICHAFAM");
  EXPECT_EQ(text(model, 0, 1), "abc");
  EXPECT_EQ(text(model, 1, 2), "4");
  const dbf::Field flag = model.table().field("t_error1");
  // The rules go by column position: the empty first entry leaves column 0 uncoloured, the second
  // serves column 1, and column 3 lies past the list and gets no colour either. Row 0 has t_error1
  // = 1 and turns (110, 10, 0); row 1 has 0 and turns white.
  model.set_colours({{}, [flag](const dbf::Row& r) -> std::optional<Rgb> {
                       if (r.integer(flag) == 1) return Rgb{110, 10, 0};
                       return kWhite;
                     }});
  EXPECT_EQ(model.data(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(110, 10, 0));
  EXPECT_EQ(model.data(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::BackgroundRole).isValid());
  EXPECT_FALSE(model.data(model.index(0, 3), Qt::BackgroundRole).isValid());
  // Read-only until asked, and a read-only file never.
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  model.set_editable(true);
  // Editing is switched on, yet the table was opened ReadOnly, and that decides.
  EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
  model.clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

// A number cell takes what the correction of its row takes: digits with an optional minus,
// and a point only with the field's own decimals.
TEST_F(TableGridTest, NumberCellsTakeOnlyTheirFieldsDecimals) {
  const fs::path numbers = path.parent_path() / "numeros.dbf";
  {
    dbf::Table t = dbf::Table::create(numbers, {dbf::FieldDef::numeric("edad", 3), dbf::FieldDef::numeric("peso", 5, 1)});
    // One blank record, so that there is a row 0 to type into.
    t.append(t.blank_record());
  }
  GridModel model;
  model.set_table(dbf::Table::open(numbers, dbf::Access::Shared));
  model.set_editable(true);
  struct Case {
    int column;
    const char* typed;
    bool taken;
  };
  // Column 0 is N(3) without decimals: "12.0" is refused for its point although the value is
  // whole, and "1000" for its fourth digit. Spaces around " -7 " do no harm. Column 1 has one
  // decimal, so "12.5" passes and "12.55" does not.
  for (const Case& c : {Case{0, "12", true}, Case{0, " -7 ", true}, Case{0, "12.5", false}, Case{0, "12.0", false},
                        Case{0, "", false}, Case{0, "+5", false}, Case{0, "1e2", false}, Case{0, "1000", false},
                        Case{1, "12.5", true}, Case{1, "12", true}, Case{1, "12.55", false}, Case{1, "1.", false}}) {
    EXPECT_EQ(model.setData(model.index(0, c.column), QString::fromLatin1(c.typed)), c.taken)
        << c.column << " \"" << c.typed << "\"";
  }
  // A refused entry leaves the last accepted one standing: -7 after all the refusals that follow
  // it, and in the other column 12, shown with the field's one decimal.
  EXPECT_EQ(text(model, 0, 0), "-7");
  EXPECT_EQ(text(model, 0, 1), "12.0");
}

TEST_F(TableGridTest, EditsOfARowAreBufferedInCapitalsAndStoredWhenItIsLeft) {
  // Taken before the model opens the table, as the measure for both later comparisons.
  const std::string before = file();
  GridModel model;
  model.set_table(open());
  const dbf::Field fichafam = model.table().field("fichafam"), edad = model.table().field("edad");
  model.set_editable(true);
  model.set_read_only(0);
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 0), "999999999"));
  // The ñ shows that capitals are made beyond plain ASCII.
  ASSERT_TRUE(model.setData(model.index(0, 1), "peña"));
  ASSERT_TRUE(model.setData(model.index(0, 2), "41"));
  EXPECT_FALSE(model.setData(model.index(0, 2), "4x"));   // no number
  EXPECT_FALSE(model.setData(model.index(0, 2), "100"));  // wider than N(2)
  EXPECT_EQ(text(model, 0, 1), "PEÑA");
  EXPECT_EQ(text(model, 0, 2), "41");
  EXPECT_EQ(file(), before);  // nothing written while the row is current
  // An edit of another row stores the first one; a value set as it was changes nothing.
  ASSERT_TRUE(model.setData(model.index(1, 1), "DEF"));
  // False because nothing is left to store: row 0 went out with the edit of row 1, and that edit,
  // equal to the stored value, opened no buffer.
  EXPECT_FALSE(model.store_row());
  model.clear();
  const dbf::Table t = open(dbf::Access::ReadOnly);
  // A character field is padded to its width and kept in the table's code page, so the padding is
  // cut and the expected text converted before they are compared.
  EXPECT_EQ(dbf::trim_right(t.row(0).text(fichafam)), dbf::from_utf8("PEÑA", t.codepage()));
  EXPECT_EQ(t.row(0).integer(edad), 41);
  // Every other record as it was, byte for byte.
  const std::string after = file();
  // Record 0 is the one changed, so the comparison starts where record 1 does, at header length +
  // record length.
  const size_t first = t.header_length(), length = t.record_length();
  EXPECT_EQ(after.substr(first + length), before.substr(first + length));
}

TEST_F(TableGridTest, ARowStoreTakesTheCellsEnteredInPlaceOfTheGrid) {
  const std::string before = file();
  GridModel model;
  model.set_table(open());
  std::vector<std::pair<uint32_t, std::vector<GridModel::CellText>>> stored;
  // With a store set, store_row hands the buffered cells to this function and leaves the file
  // alone.
  model.set_row_store([&](uint32_t recno, const std::vector<GridModel::CellText>& cells) { stored.emplace_back(recno, cells); });
  model.set_editable(true);
  ASSERT_TRUE(model.setData(model.index(2, 2), "7"));
  ASSERT_TRUE(model.setData(model.index(2, 1), "uno"));
  ASSERT_TRUE(model.setData(model.index(2, 1), "dos"));
  EXPECT_EQ(model.buffered_row(), std::optional<uint32_t>(2));
  ASSERT_TRUE(model.store_row());
  using Cells = std::vector<GridModel::CellText>;
  // One entry per cell, in column order and not in the order typed: column 2 was entered first,
  // and of "uno" and "dos" only the last remains, in capitals.
  EXPECT_EQ(stored, (std::vector<std::pair<uint32_t, Cells>>{{2, Cells{{1, "DOS"}, {2, "7"}}}}));
  EXPECT_EQ(file(), before);  // the store wrote nothing: the table shows its own rows again
  EXPECT_EQ(text(model, 2, 1), "GHI");
}

TEST_F(TableGridTest, TheViewStoresARowWhenTheCurrentRowMovesAndTypesInCapitals) {
  TableGrid grid;
  grid.resize(600, 300);
  grid.show_table(open());
  // Hides column 2 and those after it; 0 and 1 stay visible.
  grid.hide_columns_from(2);
  EXPECT_FALSE(grid.isColumnHidden(1));
  EXPECT_TRUE(grid.isColumnHidden(2) && grid.isColumnHidden(3));
  std::vector<std::pair<int, int>> moves;
  grid.set_current_changed([&](int row, int column) { moves.emplace_back(row, column); });
  grid.set_editable(true);
  grid.show();
  const QModelIndex cell = grid.grid_model().index(0, 1);
  grid.setCurrentIndex(cell);
  grid.edit(cell);
  // The editor exists only once edit() has opened the cell, which is why it is looked up here and
  // checked before use.
  auto* editor = grid.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // Empties what the cell held, so that the text compared below is only what was typed.
  editor->clear();
  QTest::keyClicks(editor, "xyz");
  EXPECT_EQ(editor->text(), "XYZ");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate commits on a queued call
  EXPECT_EQ(grid.grid_model().buffered_row(), std::optional<uint32_t>(0));
  // Leaving row 0 is what stores it; the buffer is empty right after, without a call to store_row.
  grid.setCurrentIndex(grid.grid_model().index(2, 1));
  EXPECT_FALSE(grid.grid_model().buffered_row());
  EXPECT_EQ(moves.back(), std::make_pair(2, 1));
  // Opened while the grid still holds the table, so the value read comes from the file and not
  // from the grid's buffer.
  const dbf::Table t = open(dbf::Access::ReadOnly);
  EXPECT_EQ(dbf::trim_right(t.row(0).text(t.field("fichafam"))), "XYZ");
  grid.set_editable(false);
  EXPECT_FALSE(grid.grid_model().flags(cell) & Qt::ItemIsEditable);
}

}  // namespace
}  // namespace vok::ui
