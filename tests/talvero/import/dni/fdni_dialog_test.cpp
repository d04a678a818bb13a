// The dialog fdni on its real widgets, offscreen.

#include "talvero/desktop/fdni_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

#include "talvero/import/dni/r_dni.h"
#include "talvero/shell/inicializa.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

using testing::DialogFolder;

TEST(FdniDialog, HasTheYearMonthAndIdentityNumberBoxes) {
  DialogFolder f;
  FdniDialog dialog(f.session, f.starter());
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Búsqueda por DNI"));
  EXPECT_EQ(dialog.txtAnno()->text(), QString::number(current_year()));
  // An assertion that stops the test, because the next line reads item 11 and needs all twelve
  // months to be there.
  ASSERT_EQ(dialog.cboMes()->count(), 12);
  EXPECT_EQ(dialog.cboMes()->itemText(11), QString("DICIEMBRE"));
  // In a Qt input mask each 9 stands for one digit, so the box takes eight digits and no letters.
  EXPECT_EQ(dialog.txtdni()->inputMask(), QString("99999999"));
  EXPECT_EQ(dialog.cmdIniciar()->text(), QString("Cargar Datos"));
  EXPECT_EQ(dialog.cmdCancelar()->text(), QString("Cancelar"));
}

TEST(FdniDialog, AYearBefore2010RunsNothing) {
  DialogFolder f;
  FdniDialog dialog(f.session, f.starter());
  dialog.show();
  // The last year refused: 2010 itself is the lower limit the message names.
  dialog.txtAnno()->setText("2009");
  dialog.cmdIniciar()->click();
  EXPECT_EQ(f.ui.statuses, std::vector<std::string>{"El año no puede ser menor al año 2010"});
  EXPECT_TRUE(f.started.empty());
  // The dialog stays open with its start button showing, so the year can be corrected and tried
  // again.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.cmdIniciar()->isVisible());
}

TEST(FdniDialog, LoadsTheChosenMonthThenCloses) {
  DialogFolder f;
  FdniDialog dialog(f.session, f.starter());
  dialog.show();
  dialog.txtAnno()->setText("2019");
  // The list counts from 0, so index 2 is March, which gives the 03 in VOKA0319.
  dialog.cboMes()->setCurrentIndex(2);
  dialog.txtdni()->setText("12345678");
  dialog.cmdIniciar()->click();
  EXPECT_EQ(f.started, std::vector<std::string>{"r_dni"});
  // The month is missing from the register folder: the load names its record table.
  EXPECT_EQ(f.ui.statuses, std::vector<std::string>{"No existe el archivo VOKA0319.dbf"});
  EXPECT_FALSE(fs::exists(f.root() / "2019" / dni_file_name(2019)));
  // The dialog closes even though the load found no table: closing follows the start of the load
  // and not its success.
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace vok::talvero
