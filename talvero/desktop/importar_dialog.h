#pragma once
// The import dialog `importar`: the user names a year, a month and the register's data
// folder, and starts the catalog rebuild and the import of that month.

#include <QDialog>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "talvero/desktop/reindexa_dialog.h"
#include "talvero/state/session.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vok::talvero {

// The year and month controls of the import dialog, in the first two rows of `grid` under
// their labels "Año:" and "Mes:": the year four digits, at the current year; the twelve
// month names, the current month chosen.
struct YearMonthFields {
  QLineEdit* txtAnno;
  QComboBox* cboMes;
  QGridLayout* grid;
};
YearMonthFields year_and_month_fields(std::string_view year_label = "Año:");
// The buttons of the import dialog's kind in a row, to the right.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons);

// The year typed in `txtAnno`; 0 when it is no number.
int typed_year(const QLineEdit& txtAnno);
// The year typed in `txtAnno` when the import takes it; otherwise shows the refusal's
// status text, puts the focus back on the year and gives nothing.
std::optional<int> accepted_import_year(Session& session, QLineEdit& txtAnno);

// A dialog of the import's kind over one month of the register: captioned `caption`,
// always on top, without maximise and minimise buttons, not modal; the year (under
// `year_label`) at the current year, the month at the current month, and under "Ruta de
// BD VOK:" the read-only folder at _vmpathvokdat with "..." (choose_register_folder).
// Enter in the year moves to the month; Enter presses only a button that has the focus.
class RegisterMonthDialog : public QDialog {
 public:
  // Runs a command's work where unexpected errors are handled (a CommandRunner's run).
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;
  using FolderChooser = talvero::FolderChooser;

  // Replaces the folder dialog (QFileDialog::getExistingDirectory).
  void set_folder_chooser(FolderChooser chooser) { choose_folder_ = std::move(chooser); }

  // The controls, for the program's own tests.
  QLineEdit* txtAnno() const { return txtAnno_; }
  QComboBox* cboMes() const { return cboMes_; }
  QLineEdit* txtRuta() const { return txtRuta_; }
  QPushButton* cmdRuta() const { return cmdRuta_; }

  // Escape and the leaving button close the dialog, except while its work runs.
  void reject() override;

 protected:
  // REQUIRES: `session` outlives the dialog.
  RegisterMonthDialog(Session& session, CommandStarter start_command, std::string_view caption,
                      std::string_view year_label, QWidget* parent);
  // The dialog's layout, of the size its contents take (no window manager offers to
  // maximise it), the year, month and folder rows at its top; Enter in the year moves on.
  QVBoxLayout* lay_out_fields();

  Session& session_;
  CommandStarter start_command_;
  bool running_ = false;

 private:
  FolderChooser choose_folder_;
  QLineEdit* txtAnno_;
  QComboBox* cboMes_;
  QLineEdit* txtRuta_;
  QPushButton* cmdRuta_;
  QGridLayout* fields_;
};

class ImportarDialog final : public RegisterMonthDialog {
 public:
  // Caption "Procesar DATOS del VOK", centred on its parent (or the screen), always on
  // top, without maximise and minimise buttons, not modal. The year starts at the current
  // year, the month at the current month, the folder at _vmpathvokdat.
  //   "...":      the folder dialog at the mapped folder of txtRuta; a chosen folder replaces
  //               txtRuta and _vmpathvokdat (register_folder_setting); cancelling changes nothing
  //   "Iniciar":  a year before 2010 or after the current year is refused with a status text
  //               and the focus back on the year; otherwise the controls are locked, the
  //               buttons hidden, the three labels shown, reindexvok and Gen_Form run through
  //               `start_command`, and the dialog closes
  // REQUIRES: `session` outlives the dialog.
  ImportarDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // The controls, for the program's own tests.
  QPushButton* cmdIniciar() const { return cmdIniciar_; }
  QPushButton* cmdCancelar() const { return cmdCancelar_; }

 private:
  void start();

  QPushButton* cmdIniciar_;
  QPushButton* cmdCancelar_;
  QLabel* lbl1_;
  QLabel* lbl2_;
  QLabel* lbl3_;
};

}  // namespace vok::talvero
