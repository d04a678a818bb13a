#pragma once
// The dialog `ccalidad` of the source-month audit: the user names a year, a month and the
// register's data folder, and audits that month of the register.

#include "talvero/desktop/importar_dialog.h"
#include "talvero/state/session.h"

class QLabel;
class QPushButton;

namespace vok::talvero {

class CcalidadDialog final : public RegisterMonthDialog {
 public:
  // Caption "Control de Calidad de datos del VOK", year label "AÑO:" (RegisterMonthDialog);
  // the status label is hidden.
  //   "Iniciar": ccalidad_iniciar through `start_command` with the year typed and the
  //              chosen month (0 when none is); a refused year puts the focus back on the
  //              year. Once the year is taken the label reads " - - - PROCESANDO - - -",
  //              after the audit " - - - COMPLETADO - - -". The dialog stays open.
  //   "Salir", Escape: closes the dialog, except while the audit runs.
  // REQUIRES: `session` outlives the dialog.
  CcalidadDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // The controls, for the program's own tests.
  QPushButton* cmdIniciar() const { return cmdIniciar_; }
  QPushButton* cmdSalir() const { return cmdSalir_; }
  QLabel* lblEstado() const { return lblEstado_; }

 private:
  void start();
  // Locks the controls while the audit runs: its waits let clicks through.
  void set_running(bool running);

  QPushButton* cmdIniciar_;
  QPushButton* cmdSalir_;
  QLabel* lblEstado_;
};

}  // namespace vok::talvero
