// The import dialog on the desktop, offscreen: Enter in it, and the windows its command
// opens, which must stack above it.

#include "talvero/desktop/importar_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/ui/browse_window.h"
#include "platform/ui/qt_user_interface.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::talvero {
namespace {

struct ImportDesktop {
  ImportDesktop() {
    main_window.show();
    dialog = std::make_unique<ImportarDialog>(
        session, [this](std::string_view name, const std::function<void()>&) { started.emplace_back(name); },
        &main_window);
    dialog->set_folder_chooser([this](QWidget*, const QString&) {
      ++chooser_opened;
      return QString();
    });
    dialog->show();
    dialog->activateWindow();
  }

  fixtures::TempFolder dir;
  QWidget main_window;
  ui::QtUserInterface user{&main_window};
  Session session{user, files::DriveMap()};
  std::unique_ptr<ImportarDialog> dialog;
  std::vector<std::string> started;
  int chooser_opened = 0;
};

// Enter in the year goes on to the month and never opens the folder dialog; Enter on a
// button presses it.
TEST(ImportarDialogKeys, EnterMovesOnFromTheYearAndPressesTheFocusedButton) {
  ImportDesktop d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.dialog.get()));
  d.dialog->txtAnno()->setFocus();
  QTest::keyClick(d.dialog->txtAnno(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), d.dialog->cboMes());
  EXPECT_EQ(d.chooser_opened, 0);
  EXPECT_TRUE(d.started.empty());

  d.dialog->cmdRuta()->setFocus();
  QTest::keyClick(d.dialog->cmdRuta(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(d.chooser_opened, 1);
  d.dialog->cmdIniciar()->setFocus();
  QTest::keyClick(d.dialog->cmdIniciar(), Qt::Key_Return);
  EXPECT_EQ(d.started, std::vector<std::string>{"importar"});
}

// The import's windows as its command opens them: the question on the observed records,
// their grid, the export question and the closing box. Each belongs to the dialog and is
// on top with it, whatever became of the activation when the one before closed.
TEST(ImportarDialogStacking, TheCommandsWindowsOpenAboveTheDialog) {
  ImportDesktop d;
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.dialog.get()));
  const std::filesystem::path trabajo = d.dir / "trabajo.dbf";
  fixtures::write_table(trabajo, {dbf::FieldDef::character("cod_2000", 9)}, {"Z001"});
  using Seen = std::pair<QWidget*, bool>;  // owner, on top
  std::vector<Seen> seen;
  const auto close_next = [&] {
    QTimer::singleShot(0, [&] {
      QWidget* window = QApplication::activeModalWidget();
      ASSERT_NE(window, nullptr);
      seen.emplace_back(window->parentWidget(), window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
      if (auto* box = qobject_cast<QMessageBox*>(window))
        box->defaultButton()->click();
      else
        window->close();
    });
  };
  close_next();
  EXPECT_EQ(d.user.message("Existen Registros Observados", "Existen Registros Observados", ui::Icon::Exclamation,
                           ui::Buttons::YesNoDefaultNo),
            ui::Answer::No);
  close_next();
  d.user.browse_table(trabajo, "Registros Observados");
  close_next();
  EXPECT_EQ(d.user.message("¿Desea exportar los Registros Observados a MS Excel?", "", ui::Icon::Question,
                           ui::Buttons::YesNoDefaultNo),
            ui::Answer::No);
  close_next();
  d.user.message("El proceso ha concluido satisfactoriamente", "Acumulación de datos", ui::Icon::Information,
                 ui::Buttons::Ok);
  const Seen above_the_dialog{d.dialog.get(), true};
  EXPECT_EQ(seen, std::vector<Seen>(4, above_the_dialog));
}

}  // namespace
}  // namespace vok::talvero
