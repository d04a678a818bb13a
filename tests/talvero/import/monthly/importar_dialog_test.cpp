// The import dialog on its real widgets, offscreen.

#include "talvero/desktop/importar_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "talvero/shell/inicializa.h"
#include "tests/talvero/import/monthly/folder_button_check.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

using testing::DialogFolder;

// A newly made dialog has to show the saved settings without any action by the user.
TEST(ImportarDialog, StartsAtTheCurrentYearAndTheSavedFolder) {
  DialogFolder f;
  ImportarDialog dialog(f.session, f.starter());
  EXPECT_EQ(dialog.windowTitle(), QString("Procesar DATOS del VOK"));
  // The year is asked of the program and not written as a number, so the test holds in any year.
  EXPECT_EQ(dialog.txtAnno()->text(), QString::number(current_year()));
  ASSERT_EQ(dialog.cboMes()->count(), 12);
  EXPECT_EQ(dialog.cboMes()->itemText(0), QString("ENERO"));
  // Index 8 is the ninth month, spelled SETIEMBRE without a P.
  EXPECT_EQ(dialog.cboMes()->itemText(8), QString("SETIEMBRE"));
  EXPECT_TRUE(dialog.txtRuta()->isReadOnly());
  EXPECT_EQ(dialog.txtRuta()->text().toStdString(), f.session.state.settings._vmpathvokdat);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.isModal());
}

// The years tried lie just outside the range, 2009 below 2010 and the year after the current one,
// so a limit that is off by one shows up.
TEST(ImportarDialog, RefusesAYearOutsideTheRegistersYears) {
  struct Case {
    QString year;
    const char* status;
  };
  for (const Case& c : {Case{"2009", "El año no puede ser menor al año 2010"},
                        Case{QString::number(current_year() + 1), "El año no puede ser superior al año actual"}}) {
    DialogFolder f;
    ImportarDialog dialog(f.session, f.starter());
    // The dialog is shown first, since isVisible() would be false for one that was never shown and
    // the check below would mean nothing.
    dialog.show();
    dialog.txtAnno()->setText(c.year);
    dialog.cmdIniciar()->click();
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{c.status});
    // A refused year starts no work, and the dialog stays open with its year field enabled so that
    // the user can correct it.
    EXPECT_TRUE(f.started.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.txtAnno()->isEnabled());
  }
}

// The month's tables are left out on purpose: the status that names voka0319 proves that the
// chosen year and month reached the import.
TEST(ImportarDialog, RunsTheRebuildAndTheImportOfTheChosenMonthThenCloses) {
  DialogFolder f;
  ImportarDialog dialog(f.session, f.starter());
  dialog.show();
  dialog.txtAnno()->setText("2019");
  // Index 2 is the third month, March, hence the 03 in the file name.
  dialog.cboMes()->setCurrentIndex(2);
  // The starter of DialogFolder runs the work inside the click, so everything is finished when
  // click() returns and no waiting is needed.
  dialog.cmdIniciar()->click();
  // Only one piece of work is started, under one name, for everything the button does.
  EXPECT_EQ(f.started, std::vector<std::string>{"importar"});
  // The month is missing from the register folder: the import names its record table.
  EXPECT_NE(std::find(f.ui.statuses.begin(), f.ui.statuses.end(), "No existe el archivo VOKA0319.dbf"),
            f.ui.statuses.end());
  EXPECT_TRUE(fs::is_directory(f.root() / "2019"));
  // The dialog closes once the work has ended, even though the import found no table to read.
  EXPECT_FALSE(dialog.isVisible());
}

TEST(ImportarDialog, TheFolderButtonSetsTheRegisterFolder) {
  DialogFolder f;
  ImportarDialog dialog(f.session, f.starter());
  // The helper clicks twice, first cancelling and then choosing a folder under the drive it maps.
  testing::check_folder_button_sets_register_folder(f, dialog);
}

}  // namespace
}  // namespace vok::talvero
