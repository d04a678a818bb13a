#pragma once
// The dialog `especifico` of the single-code report: "Código CIE:" and the buttons
// "Presentar" and "Salir" (Esc). "Presentar" runs the report with the code as typed,
// upper-cased and without trailing blanks, when it is not empty; either way the dialog
// closes. Not modal: it stands beside the main window.

#include <QDialog>

#include <functional>
#include <string_view>

#include "talvero/state/session.h"

class QLineEdit;

namespace vok::talvero {

class EspecificoDialog final : public QDialog {
 public:
  // Runs a command's work where unexpected errors are handled (a CommandRunner's run).
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;

  // REQUIRES: `session` outlives the dialog.
  EspecificoDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);

  // "Presentar", for the program's own tests.
  void presentar();
  QLineEdit* Codigo() const { return codigo_; }

 private:
  Session& session_;
  CommandStarter start_command_;
  QLineEdit* codigo_;
};

}  // namespace vok::talvero
