// The dialog ccalidad on its real widgets, offscreen.

#include "talvero/desktop/ccalidad_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

#include "talvero/shell/inicializa.h"
#include "tests/talvero/import/audit/audit_folder.h"
#include "tests/talvero/import/monthly/folder_button_check.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;

// An audit folder whose dialog commands run at once, as the program's error box runs
// them: an unexpected error is caught and kept, and the label read as the work ends.
struct CcalidadFolder : testing::AuditFolder {
  // The starter runs the work inside the click, so a test can check results as soon as click()
  // returns. It is made while the dialog it refers to is still being constructed, so it only keeps
  // the reference and must not be called before the constructor ends.
  CcalidadDialog::CommandStarter starter(CcalidadDialog& dialog) {
    return [this, &dialog](std::string_view name, const std::function<void()>& work) {
      started.emplace_back(name);
      try {
        work();
      } catch (const std::exception& e) {
        // The error goes no further than this, so the dialog cannot tell from the starter's return
        // whether the work finished.
        errors.emplace_back(e.what());
      }
      // Read after the work but before the dialog regains control, which catches the text shown
      // during the audit. A hidden label is kept as an empty string.
      label_at_end = dialog.lblEstado()->isVisible() ? dialog.lblEstado()->text() : QString();
    };
  }
  std::vector<std::string> started;
  std::vector<std::string> errors;
  QString label_at_end;
};

TEST(CcalidadDialog, HasItsCaptionControlsAndHiddenStatus) {
  CcalidadFolder f;
  CcalidadDialog dialog(f.session, f.starter(dialog));
  EXPECT_EQ(dialog.windowTitle(), QString("Control de Calidad de datos del VOK"));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
  QStringList labels;
  // The search also finds the status label, which has no fixed caption and is left out of the
  // comparison.
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label != dialog.lblEstado()) labels << label->text();
  EXPECT_EQ(labels, (QStringList{QString::fromUtf8("AÑO:"), "Mes:", "Ruta de BD VOK:"}));
  EXPECT_EQ(dialog.txtAnno()->text(), QString::number(current_year()));
  EXPECT_EQ(dialog.txtAnno()->inputMask(), QString("9999"));
  ASSERT_EQ(dialog.cboMes()->count(), 12);
  EXPECT_EQ(dialog.cboMes()->itemText(0), QString("ENERO"));
  // Items count from 0, so index 8 is the ninth month.
  EXPECT_EQ(dialog.cboMes()->itemText(8), QString("SETIEMBRE"));
  EXPECT_EQ(dialog.cboMes()->itemText(11), QString("DICIEMBRE"));
  EXPECT_TRUE(dialog.txtRuta()->isReadOnly());
  EXPECT_EQ(dialog.txtRuta()->text().toStdString(), f.session.state.settings._vmpathvokdat);
  EXPECT_EQ(dialog.cmdRuta()->text(), QString("..."));
  EXPECT_EQ(dialog.cmdIniciar()->text(), QString("Iniciar"));
  EXPECT_EQ(dialog.cmdSalir()->text(), QString("Salir"));
  dialog.show();
  // Checked after show(), because a child of a dialog not yet shown is never visible and the test
  // would prove nothing.
  EXPECT_FALSE(dialog.lblEstado()->isVisible());
}

TEST(CcalidadDialog, RefusesAYearOutsideTheRegistersYears) {
  struct Case {
    QString year;
    const char* status;
  };
  // The lower limit is fixed and the upper one follows the clock, so the late case is computed
  // from the current year. An empty year gets the same answer as one that is too early.
  for (const Case& c : {Case{"2009", "El año no puede ser menor al año 2010"}, Case{"", "El año no puede ser menor al año 2010"},
                        Case{QString::number(current_year() + 1), "El año no puede ser superior al año actual"}}) {
    CcalidadFolder f;
    CcalidadDialog dialog(f.session, f.starter(dialog));
    dialog.show();
    dialog.txtAnno()->setText(c.year);
    // Focus is put on the button first, so finding it on the year afterwards is the dialog's
    // doing.
    dialog.cmdIniciar()->setFocus();
    dialog.cmdIniciar()->click();
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{c.status}) << c.year.toStdString();
    EXPECT_EQ(dialog.focusWidget(), dialog.txtAnno());
    EXPECT_FALSE(dialog.lblEstado()->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.cmdIniciar()->isEnabled());
  }
}

TEST(CcalidadDialog, AuditsTheChosenMonthAndStaysOpen) {
  CcalidadFolder f;
  // The record has its sex blanked while its code A009 is for males in the catalog, which gives
  // exactly one observation.
  f.write_month({rec("sexo=", {"DA009     "})}, {page("")});
  CcalidadDialog dialog(f.session, f.starter(dialog));
  dialog.show();
  dialog.txtAnno()->setText("2019");
  // Index 2 is MARZO, which reaches the audit as month 03.
  dialog.cboMes()->setCurrentIndex(2);
  dialog.cmdIniciar()->click();
  EXPECT_EQ(f.started, std::vector<std::string>{"ccalidad"});
  // The label still says the audit is running when the work ends; the completed text checked below
  // is set only after the starter has returned.
  EXPECT_EQ(f.label_at_end, QString(" - - - PROCESANDO - - -"));
  EXPECT_EQ(f.observations(), std::vector<std::string>{"1|Sexo no corresponde al Diagnóstico: A009"});
  EXPECT_EQ(dialog.lblEstado()->text(), QString(" - - - COMPLETADO - - -"));
  EXPECT_TRUE(dialog.lblEstado()->isVisible());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.cmdIniciar()->isEnabled());
}

TEST(CcalidadDialog, NoMonthChosenAuditsMonth00) {
  CcalidadFolder f;
  CcalidadDialog dialog(f.session, f.starter(dialog));
  dialog.show();
  dialog.txtAnno()->setText("2019");
  // Index -1 plus one gives month 00. With the last two digits of 2019 the table looked for is
  // VOKA0019.dbf, which does not exist, so the user is told and no workbook is written.
  dialog.cboMes()->setCurrentIndex(-1);
  dialog.cmdIniciar()->click();
  EXPECT_EQ(f.ui.statuses.back(), "No existe el archivo VOKA0019.dbf");
  EXPECT_FALSE(fs::exists(f.session.workbook_out));
}

TEST(CcalidadDialog, AnAuditStoppedByAnErrorIsNotComplete) {
  CcalidadFolder f;
  f.write_month({rec("sexo=", {"DA009     "})}, {page("")});
  // Without the rules table the audit throws, and the starter keeps the error.
  fs::remove(f.datos() / "reglas.dbf");
  CcalidadDialog dialog(f.session, f.starter(dialog));
  dialog.show();
  dialog.txtAnno()->setText("2019");
  dialog.cboMes()->setCurrentIndex(2);
  dialog.cmdIniciar()->click();
  EXPECT_EQ(f.errors.size(), 1u);
  // The label must be hidden again, neither left at the running text nor turned to completed, and
  // the buttons must work so that the user can retry or leave.
  EXPECT_FALSE(dialog.lblEstado()->isVisible());
  EXPECT_TRUE(dialog.cmdIniciar()->isEnabled());
  EXPECT_TRUE(dialog.cmdSalir()->isEnabled());
}

TEST(CcalidadDialog, TheFolderButtonSetsTheRegisterFolder) {
  CcalidadFolder f;
  CcalidadDialog dialog(f.session, f.starter(dialog));
  testing::check_folder_button_sets_register_folder(f, dialog);
}

TEST(CcalidadDialog, SalirCloses) {
  CcalidadFolder f;
  CcalidadDialog dialog(f.session, f.starter(dialog));
  dialog.show();
  dialog.cmdSalir()->click();
  EXPECT_FALSE(dialog.isVisible());
  // Closing goes through no command, so nothing is passed to the starter.
  EXPECT_TRUE(f.started.empty());
}

}  // namespace
}  // namespace vok::talvero
