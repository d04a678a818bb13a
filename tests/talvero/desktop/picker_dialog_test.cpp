// The picker dialog offscreen: its look, the search box, and what each way out returns.

#include "talvero/desktop/picker_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <optional>

#include "talvero/framework/local_catalogs.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

// Opens the picker over small tables written into a test program folder and checks what each way
// of leaving it returns. The fixture writes the DISA table at once but leaves the dialog unbuilt
// until open(), so a test can add further tables before the picker reads them. From there a test
// searches, moves in the list or presses a button, and then reads the result and creturn() from
// the dialog, which outlives its own closing.
const std::string kLimaNorte = "01;LIMA NORTE" + std::string(30, ' ');
// Both expected texts are the code, a semicolon and the name filled with spaces to 40 characters:
// 10 + 30 for LIMA NORTE and 6 + 34 for CALLAO. The trailing spaces count in the comparison.
const std::string kCallao = "02;CALLAO" + std::string(34, ' ');

struct DialogFixture {
  DialogFixture() {
    testing::write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"01|LIMA NORTE", "02|CALLAO"},
                           "cod_disa");
  }
  PickerDialog& open(Picker picker = Picker::hdisa) {
    // Builds the dialog in place from the session state as it is now, destroying an earlier one if
    // there was one. References taken before a second open() would dangle.
    dialog.emplace(folder.session.state, picker);
    dialog->show();
    return *dialog;
  }
  QLineEdit* txtTexto() { return dialog->findChild<QLineEdit*>("txtTexto"); }
  QPushButton* button(const char* name) { return dialog->findChild<QPushButton*>(name); }
  QTableView* grdLista() { return dialog->findChild<QTableView*>("grdLista"); }
  // Goes through the button, the same path as a user's search, and leaves the dialog open with the
  // list refilled.
  void search(const QString& text) {
    txtTexto()->setText(text);
    button("cmdBuscar")->click();
  }

  // The dialog is built on this folder's session state, so the folder is declared first and
  // outlives it.
  testing::ProgramFolder folder;
  std::optional<PickerDialog> dialog;
};

TEST(PickerDialog, ShowsItsCatalogModalOnTopWithoutMinimiseOrMaximise) {
  DialogFixture f;
  PickerDialog& dialog = f.open();
  EXPECT_EQ(dialog.windowTitle(), "Seleccionar DISA");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // Fatal, because the next line dereferences the result.
  ASSERT_NE(dialog.findChild<QLabel*>(), nullptr);
  EXPECT_EQ(dialog.findChild<QLabel*>()->text(), "Texto:");
  EXPECT_EQ(f.button("cmdBuscar")->text(), "Buscar");
  EXPECT_EQ(f.button("cmdSeleccionar")->text(), "Seleccionar");
  EXPECT_EQ(f.button("cmdCerrar")->text(), "Cerrar");
  EXPECT_TRUE(f.button("cmdSeleccionar")->isEnabled());

  QTableView* list = f.grdLista();
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  const QAbstractItemModel* rows = list->model();
  // Fatal, because the cells of the second row are read below.
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(rows->headerData(0, Qt::Horizontal).toString(), "Cód.");
  EXPECT_EQ(rows->headerData(1, Qt::Horizontal).toString(), "DISA");
  EXPECT_EQ(rows->index(1, 1).data().toString(), "CALLAO");
  // Editing is ruled out twice, by the view's triggers above and by the model's own flags here.
  EXPECT_FALSE(rows->flags(rows->index(0, 0)) & Qt::ItemIsEditable);
  // The first row is current and selected from the start, which is why Seleccionar with no move
  // beforehand returns LIMA NORTE.
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(0, QModelIndex()));
}

TEST(PickerDialog, UpAndDownInTheSearchBoxMoveTheListsSelection) {
  DialogFixture f;
  f.open();
  f.txtTexto()->setFocus();
  ASSERT_EQ(f.grdLista()->currentIndex().row(), 0);
  // The key goes to the box, but it is the list's current row that moves, so the user can choose
  // without leaving the search.
  QTest::keyClick(f.txtTexto(), Qt::Key_Down);
  EXPECT_EQ(f.grdLista()->currentIndex().row(), 1);
  QTest::keyClick(f.txtTexto(), Qt::Key_Up);
  EXPECT_EQ(f.grdLista()->currentIndex().row(), 0);
  // Leaves the second row current, so the button must return CALLAO and not the row selected at
  // opening.
  QTest::keyClick(f.txtTexto(), Qt::Key_Down);
  f.button("cmdSeleccionar")->click();
  EXPECT_EQ(f.dialog->creturn(), kCallao);
}

TEST(PickerDialog, TheSearchBoxTypesCapitalsAndHoldsTwelveCharacters) {
  DialogFixture f;
  f.open();
  // Fourteen characters are typed; the twelfth is the S of "SUR", and the last two are dropped.
  QTest::keyClicks(f.txtTexto(), "lima norte sur");
  EXPECT_EQ(f.txtTexto()->text(), "LIMA NORTE S");
}

TEST(PickerDialog, SearchingNarrowsTheListAndANoMatchDisablesSeleccionar) {
  DialogFixture f;
  f.open();
  const struct {
    QString text;
    int rows;
  } searches[] = {{"CALL", 1}, {"ZZZ", 0}, {"", 2}};
  // The searches run on one dialog in turn, so the last one must bring the list back from no rows
  // to two and enable the button again.
  for (const auto& s : searches) {
    f.search(s.text);
    EXPECT_EQ(f.grdLista()->model()->rowCount(), s.rows) << s.text.toStdString();
    EXPECT_EQ(f.button("cmdSeleccionar")->isEnabled(), s.rows > 0);
  }
}

TEST(PickerDialog, EachWayOutGivesItsResult) {
  // Each case names a way out, performs it on an open and active dialog, and gives the result and
  // text expected. Rejected goes with an empty text, even though a row is selected from the
  // opening on.
  const struct {
    const char* way;
    std::function<void(DialogFixture&)> act;
    int result;
    std::string creturn;
  } cases[] = {
      {"Seleccionar", [](DialogFixture& f) { f.button("cmdSeleccionar")->click(); }, QDialog::Accepted, kLimaNorte},
      {"Buscar then Seleccionar",
       [](DialogFixture& f) {
         f.search("CALL");
         f.button("cmdSeleccionar")->click();
       },
       QDialog::Accepted, kCallao},
      {"Enter in the box, then in the list",
       [](DialogFixture& f) {
         f.txtTexto()->setText("CALL");
         QTest::keyClick(f.txtTexto(), Qt::Key_Return);
         // Enter in the box only searches. The list now holds CALLAO as its first row, and it
         // takes the second Enter, in the list, to choose it.
         EXPECT_TRUE(f.dialog->isVisible());
         QTest::keyClick(f.grdLista(), Qt::Key_Return);
       },
       QDialog::Accepted, kCallao},
      {"moving in the list, then Enter",
       [](DialogFixture& f) {
         QTest::keyClick(f.grdLista(), Qt::Key_Down);
         QTest::keyClick(f.grdLista(), Qt::Key_Enter);
       },
       QDialog::Accepted, kCallao},
      {"Down from the search box, then Enter",
       [](DialogFixture& f) {
         QTest::keyClick(f.txtTexto(), Qt::Key_Down);
         // Sent to whichever widget has the focus after Down, as a real key press would be, and
         // not to a widget picked by the test.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       },
       QDialog::Accepted, kCallao},
      {"Enter on the focused Seleccionar", [](DialogFixture& f) {
         f.button("cmdSeleccionar")->setFocus();
         QTest::keyClick(f.button("cmdSeleccionar"), Qt::Key_Enter, Qt::KeypadModifier);
       },
       QDialog::Accepted, kLimaNorte},
      {"Enter on the focused Cerrar", [](DialogFixture& f) {
         f.button("cmdCerrar")->setFocus();
         QTest::keyClick(f.button("cmdCerrar"), Qt::Key_Return);
       },
       QDialog::Rejected, ""},
      {"double-click",
       [](DialogFixture& f) {
         QTableView* list = f.grdLista();
         // visualRect gives viewport coordinates, so the mouse events below are sent to the
         // viewport; on the table itself the headers would shift them.
         const QRect cell = list->visualRect(list->model()->index(1, 1));
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
       },
       QDialog::Accepted, kCallao},
      {"Cerrar", [](DialogFixture& f) { f.button("cmdCerrar")->click(); }, QDialog::Rejected, ""},
      {"Esc", [](DialogFixture& f) { QTest::keyClick(&*f.dialog, Qt::Key_Escape); }, QDialog::Rejected, ""},
      {"close control", [](DialogFixture& f) { f.dialog->close(); }, QDialog::Rejected, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    DialogFixture f;
    f.open();
    f.dialog->activateWindow();
    // Several cases rely on setFocus or on the application's focus widget, and both need an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*f.dialog));
    c.act(f);
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->result(), c.result);
    // Read after the dialog has closed: the text stays available until the dialog is destroyed.
    EXPECT_EQ(f.dialog->creturn(), c.creturn);
  }
}

// Enter in the list after a search that found nothing chooses nothing and stays open.
TEST(PickerDialog, NothingIsChosenWhileSeleccionarIsDisabled) {
  DialogFixture f;
  f.open();
  // Leaves no row and a disabled button; Enter in the list must respect that state and not get
  // round it.
  f.search("ZZZ");
  QTest::keyClick(f.grdLista(), Qt::Key_Return);
  EXPECT_TRUE(f.dialog->isVisible());
  EXPECT_EQ(f.dialog->creturn(), "");
}

// The Red picker with no DISA in the chain: an empty list, and Seleccionar returns nothing.
TEST(PickerDialog, SeleccionarOverAListEmptyAtOpeningReturnsTheEmptyText) {
  DialogFixture f;
  // Written before open(), and it does hold a row, so the empty list comes from there being no
  // DISA to match and not from an empty table.
  testing::write_indexed(f.folder.datos() / "red.dbf", field_defs(kRed), {"01|01|LIMA NORTE|RED TUPAC"},
                         "cod_disa+cod_red");
  f.open(Picker::hred);
  EXPECT_EQ(f.grdLista()->model()->rowCount(), 0);
  // Unlike a search without a match, a list empty at opening leaves the button enabled. The check
  // is fatal because click() on a disabled button does nothing and the lines below would then fail
  // for another reason.
  ASSERT_TRUE(f.button("cmdSeleccionar")->isEnabled());
  f.button("cmdSeleccionar")->click();
  EXPECT_FALSE(f.dialog->isVisible());
  EXPECT_EQ(f.dialog->creturn(), "");
}

}  // namespace
}  // namespace vok::talvero
