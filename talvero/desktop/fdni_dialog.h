#pragma once
// The dialog `fdni` of the per-identity-number load: the user names a year and a month and
// loads that month into the year's identity-number table. Nothing in the program opens it
// (its menu entry stays disabled).

#include <QDialog>

#include <functional>
#include <string_view>

#include "talvero/state/session.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vok::talvero {

class FdniDialog final : public QDialog {
 public:
  // Runs a command's work where unexpected errors are handled (a CommandRunner's run).
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;

  // Caption "Búsqueda por DNI"; the year starts at the current year, the month at the
  // current month.
  //   "Cargar Datos": a year before 2010 or after the current year is refused with the
  //                   import's status text and the focus back on the year; otherwise both
  //                   buttons are hidden, r_dni runs through `start_command` with the year
  //                   and the month, and the dialog closes. The number typed in txtdni is
  //                   not passed on.
  //   "Cancelar", Escape: closes the dialog, except while the load runs.
  // REQUIRES: `session` outlives the dialog.
  FdniDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // The controls, for the program's own tests.
  QLineEdit* txtAnno() const { return txtAnno_; }
  QComboBox* cboMes() const { return cboMes_; }
  QLineEdit* txtdni() const { return txtdni_; }
  QPushButton* cmdIniciar() const { return cmdIniciar_; }
  QPushButton* cmdCancelar() const { return cmdCancelar_; }

  void reject() override;

 private:
  void start();

  Session& session_;
  CommandStarter start_command_;
  bool running_ = false;
  QLineEdit* txtAnno_;
  QComboBox* cboMes_;
  QLineEdit* txtdni_;
  QPushButton* cmdIniciar_;
  QPushButton* cmdCancelar_;
};

}  // namespace vok::talvero
