// Enter in the other dialogs of the menus, offscreen: on a focused button it presses that
// button, and in a text box it moves on to the next control, never pressing a button.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "talvero/desktop/age_range_dialog.h"
#include "talvero/desktop/fdni_dialog.h"
#include "talvero/desktop/proc_inmuni_dialog.h"
#include "talvero/desktop/single_code_dialog.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

QPushButton* button_of(QDialog& dialog, const QString& text) {
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->text().trimmed() == text) return b;
  return nullptr;
}

TEST(DialogEnter, EnterPressesTheFocusedButtonAndMovesOnFromATextBox) {
  testing::ProgramFolder folder;
  int started = 0;
  const auto start = [&](std::string_view, const std::function<void()>&) { ++started; };
  const struct {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    const char* closes;  // the button that closes the dialog
  } dialogs[] = {
      {"single code", [&] { return std::make_unique<EspecificoDialog>(folder.session, start); }, "Salir"},
      {"identity number", [&] { return std::make_unique<FdniDialog>(folder.session, start); }, "Cancelar"},
      {"age range", [&] { return std::make_unique<AgeRangeDialog>(folder.ui, 1, 199); }, "Cancelar"},
      {"reconciliation", [&] { return std::make_unique<ProcInmuniDialog>(folder.session, start); }, "Salir"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    const std::unique_ptr<QDialog> dialog = d.make();
    dialog->show();
    dialog->activateWindow();
    const int before = started;  // a dialog may start a command of its own as it opens
    for (QLineEdit* box : dialog->findChildren<QLineEdit*>()) {
      if (box->isReadOnly() || !box->isEnabled()) continue;
      box->setFocus();
      QTest::keyClick(box, Qt::Key_Return);
      EXPECT_TRUE(dialog->isVisible()) << box->objectName().toStdString();
      EXPECT_NE(dialog->focusWidget(), box) << box->objectName().toStdString();
    }
    EXPECT_EQ(started, before);
    QPushButton* close = button_of(*dialog, QString::fromUtf8(d.closes));
    ASSERT_NE(close, nullptr);
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(dialog->isVisible());
  }
}

}  // namespace
}  // namespace vok::talvero
