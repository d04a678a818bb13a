#pragma once
// The login dialog `login`: a user name and a password checked against Datos\usuarios.dbf
// (talvero/filters/login_check.h holds the check).

#include "talvero/desktop/age_group_dialogs.h"
#include "talvero/state/session.h"

class QLineEdit;
class QPushButton;

namespace vok::talvero {

// Without a title bar, modal, centred on the screen; when shown, `main_window` (may be
// null) is moved to the dialog's top-left corner and shrunk to zero size.
//   the logo logozarn.gif of _pathraiz, the title "VOK REPORTES v4"
//   txtUserName  "Nombre del usuario:"  capitals, at most 12 characters
//   txtPassword  "Contraseña:"          the same, each character shown as "*"
//                both select their whole text when they get the focus
//   cmdAceptar   "Aceptar": login_aceptar; accepted closes the dialog, refused puts the
//                focus back in txtUserName and stays open (any number of tries)
//   cmdCancelar  "Cancelar", also Esc: login_cancelar (empties _pathraiz) and closes
class LoginDialog : public GuardedDialog {
 public:
  // `session` must outlive the dialog.
  explicit LoginDialog(Session& session, QWidget* main_window = nullptr);

  // What "Aceptar" does, for callers that drive the dialog without clicking.
  void aceptar();
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Session& session_;
  QWidget* main_window_;
  QLineEdit* txtUserName_;
  QLineEdit* txtPassword_;
  QPushButton* cmdAceptar_;
  QPushButton* cmdCancelar_;
  bool checking_ = false;  // an error of the check closes the dialog, which is no cancel
};

// Runs the login dialog modally. Throws dbf::TableError when usuarios.dbf can't be read.
void open_login_dialog(Session& session, QWidget* main_window);

}  // namespace vok::talvero
