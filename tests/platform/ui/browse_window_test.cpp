/*
 * Creates a small table on disk and looks at it through the read-only browsing window, at three
 * levels. TableModel is checked cell by cell, BrowseWindow for its looks and flags, and
 * QtUserInterface::browse_table for the whole blocking call. The helper observed_table supplies
 * the same records each time, and the model is expected to skip the deleted one and decode the
 * text.
 */
#include "platform/ui/browse_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include "platform/ui/qt_user_interface.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

namespace fs = std::filesystem;

// A CP850 table of three rows, the second deleted.
fs::path observed_table(const fixtures::TempFolder& dir) {
  const fs::path path = dir / "trabajo.dbf";
  dbf::CreateOptions options;
  // The code page here must agree with the one given to from_utf8 below; otherwise the accented
  // letters would be stored as different characters.
  options.codepage = dbf::Codepage::CP850;
  dbf::Table t = dbf::Table::create(path,
                                    {dbf::FieldDef::character("cod_2000", 9), dbf::FieldDef::numeric("edad", 3),
                                     dbf::FieldDef::date("fecha"), dbf::FieldDef::logical("activo")},
                                    options);
  const dbf::Field cod = t.field("cod_2000"), edad = t.field("edad"), fecha = t.field("fecha"),
                   activo = t.field("activo");
  struct Values {
    const char* cod;
    int edad;
    dbf::Date fecha;
  };
  for (const Values& v : {Values{"Peña", 42, dbf::Date::from_ymd(2026, 12, 22)}, Values{"Borrado", 7, {}},
                          Values{"Ñuño ¿?", 0, {}}}) {
    dbf::RecordBuffer r = t.blank_record();
    r.set_text(cod, dbf::from_utf8(v.cod, dbf::Codepage::CP850));
    // A zero leaves the field blank instead of storing 0, which is why the third record's age is
    // expected as empty text in the grid.
    if (v.edad != 0) r.set_integer(edad, v.edad);
    r.set_date(fecha, v.fecha);
    r.set_logical(activo, v.edad > 0);
    t.append(r);
  }
  // Record numbers start at 0, so this marks "Borrado". The record stays in the file, and the
  // model has to leave it out.
  t.set_deleted(1, true);
  // Writes the records out before the callers open the table again by its path.
  t.flush();
  return path;
}

// Flattens a model into text: row 0 holds the column headings and row r + 1 holds model row r. Two
// live records thus give a grid of three rows.
std::vector<std::vector<QString>> grid_of(const QAbstractItemModel& model) {
  std::vector<std::vector<QString>> grid(1);
  for (int c = 0; c < model.columnCount(); ++c) grid[0].push_back(model.headerData(c, Qt::Horizontal).toString());
  for (int r = 0; r < model.rowCount(); ++r) {
    auto& row = grid.emplace_back();
    for (int c = 0; c < model.columnCount(); ++c) row.push_back(model.data(model.index(r, c)).toString());
  }
  return grid;
}

TEST(BrowseWindow, ModelShowsTheLiveRowsDecodedUnderTheFieldNames) {
  fixtures::TempFolder dir;
  TableModel model(dbf::Table::open(observed_table(dir), dbf::Access::ReadOnly));
  const std::vector<std::vector<QString>> expected = {
      {"COD_2000", "EDAD", "FECHA", "ACTIVO"},
      {"Peña", "42", "22/12/2026", "T"},
      {QString::fromUtf8("Ñuño ¿?"), "", "", "F"},
  };
  // The third record must appear as model row 1, directly after the first. Headings are in upper
  // case although the fields were declared in lower case.
  EXPECT_EQ(grid_of(model), expected);
  // Masking with AlignRight ignores any vertical alignment in the same value. The number column
  // has the bit set and the text column does not.
  EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::Alignment());
}

TEST(BrowseWindow, ModelRefusesEditsAppendsAndDeletes) {
  fixtures::TempFolder dir;
  TableModel model(dbf::Table::open(observed_table(dir), dbf::Access::ReadOnly));
  const QModelIndex cell = model.index(0, 0);
  EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(cell, QStringLiteral("Otro")));
  EXPECT_FALSE(model.insertRows(0, 1));
  EXPECT_FALSE(model.removeRows(0, 1));
  // The refused calls must also leave the model unchanged, so the cell and the row count are read
  // again.
  EXPECT_EQ(model.data(cell).toString(), QString::fromUtf8("Peña"));
  EXPECT_EQ(model.rowCount(), 2);
}

TEST(BrowseWindow, WindowIsAReadOnlyTahomaGridCentredOnTheScreen) {
  fixtures::TempFolder dir;
  BrowseWindow window(dbf::Table::open(observed_table(dir), dbf::Access::ReadOnly),
                      QStringLiteral("Registros Observados"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Registros Observados"));
  EXPECT_EQ(window.font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(window.font().pointSize(), 8);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(window.grid().editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(window.grid().model(), &window.model());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window.frameGeometry()));
  // Centres are whole pixels, so an odd size or margin may shift them slightly; a combined
  // distance of two pixels is accepted.
  EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST(BrowseWindow, BrowseTableWaitsUntilTheWindowIsClosed) {
  fixtures::TempFolder dir;
  const fs::path table = observed_table(dir);
  QString title;
  int rows = -1;
  bool modal = false;
  // browse_table blocks until its window closes, so the checks have to run from inside its event
  // loop. The timer is set beforehand and fires once that loop runs; it notes what it sees and
  // closes the window, which lets the call return.
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* window = qobject_cast<BrowseWindow*>(top);
      if (window == nullptr || !window->isVisible()) continue;
      title = window->windowTitle();
      rows = window->model().rowCount();
      modal = window->isModal();
      window->close();
    }
  });
  QtUserInterface ui;
  ui.browse_table(table, "Registros Observados");
  EXPECT_EQ(title, QStringLiteral("Registros Observados"));
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(modal);
  // The window must be destroyed by the time the call returns, not just hidden.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<BrowseWindow*>(top), nullptr);
}

TEST(BrowseWindow, BrowseTableOfAMissingTableThrows) {
  fixtures::TempFolder dir;
  QtUserInterface ui;
  EXPECT_THROW(ui.browse_table(dir / "trabajo.dbf", "Registros Observados"), dbf::TableError);
}

}  // namespace
}  // namespace vok::ui
