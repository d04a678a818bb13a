#pragma once
// The folder button "..." of a dialog that shows the register's data folder, checked the
// same way for every such dialog.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <string>

#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero::testing {

// Cancelling the folder dialog changes nothing; choosing a folder of a mapped drive makes
// its Windows form the register folder, shown in txtRuta.
template <typename Dialog>
void check_folder_button_sets_register_folder(ImportFolder& f, Dialog& dialog) {
  f.session.drives.map('C', f.root());
  const std::string saved = f.session.state.settings._vmpathvokdat;
  QString answer;
  dialog.set_folder_chooser([&](QWidget*, const QString&) { return answer; });

  dialog.cmdRuta()->click();  // cancelled
  EXPECT_EQ(f.session.state.settings._vmpathvokdat, saved);

  answer = QString::fromStdString((f.root() / "VOK" / "VOKDAT").string());
  dialog.cmdRuta()->click();
  EXPECT_EQ(f.session.state.settings._vmpathvokdat, "C:\\VOK\\VOKDAT\\");
  EXPECT_EQ(dialog.txtRuta()->text(), QString("C:\\VOK\\VOKDAT\\"));
}

}  // namespace vok::talvero::testing
