#pragma once
// The dialog `ccalidad` of the source-month audit: the user names a year, a month and the
// register's data folder, and audits that month of the register.

#include <QDialog>

#include <functional>
#include <string_view>

#include "talvero/desktop/reindexa_dialog.h"
#include "talvero/state/session.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vok::talvero {

class CcalidadDialog final : public QDialog {
 public:
  // Runs a command's work where unexpected errors are handled (a CommandRunner's run).
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;

  // Caption "Control de Calidad de datos del VOK", always on top, without maximise and
  // minimise buttons, not modal. The year starts at the current year, the month at the
  // current month, the folder at _vmpathvokdat; the status label is hidden.
  //   "...":     as the import dialog's (choose_register_folder)
  //   "Iniciar": ccalidad_iniciar through `start_command` with the year typed and the
  //              chosen month (0 when none is); a refused year puts the focus back on the
  //              year. Once the year is taken the label reads " - - - PROCESANDO - - -",
  //              after the audit " - - - COMPLETADO - - -". The dialog stays open.
  //   "Salir", Escape: closes the dialog, except while the audit runs.
  // REQUIRES: `session` outlives the dialog.
  CcalidadDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // Replaces the folder dialog (QFileDialog::getExistingDirectory).
  void set_folder_chooser(FolderChooser chooser) { choose_folder_ = std::move(chooser); }

  // The controls, for the program's own tests.
  QLineEdit* txtAnno() const { return txtAnno_; }
  QComboBox* cboMes() const { return cboMes_; }
  QLineEdit* txtRuta() const { return txtRuta_; }
  QPushButton* cmdRuta() const { return cmdRuta_; }
  QPushButton* cmdIniciar() const { return cmdIniciar_; }
  QPushButton* cmdSalir() const { return cmdSalir_; }
  QLabel* lblEstado() const { return lblEstado_; }

  void reject() override;

 private:
  void start();
  // Locks the controls while the audit runs: its waits let clicks through.
  void set_running(bool running);

  Session& session_;
  CommandStarter start_command_;
  FolderChooser choose_folder_;
  bool running_ = false;
  QLineEdit* txtAnno_;
  QComboBox* cboMes_;
  QLineEdit* txtRuta_;
  QPushButton* cmdRuta_;
  QPushButton* cmdIniciar_;
  QPushButton* cmdSalir_;
  QLabel* lblEstado_;
};

}  // namespace vok::talvero
