/*
 * Asks for a user name and a password and leaves the outcome in the session. aceptar() runs the
 * check inside guarded and either closes the dialog or leaves it open for another try, while
 * reject() records a cancel unless a check is under way. The logo is looked up under _pathraiz
 * during construction, so that path must be set beforehand.
 */
#include "talvero/desktop/login_dialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/files/resolve.h"
#include "platform/ui/capitals.h"
#include "platform/ui/buttons.h"
#include "platform/ui/qt_text.h"
#include "talvero/filters/login_check.h"

namespace vok::talvero {
namespace {

QLineEdit* login_box(const char* name) {
  auto* box = new QLineEdit;
  box->setObjectName(QString::fromLatin1(name));
  ui::type_in_capitals(box, kLoginTextLength);
  return box;
}


}  // namespace

LoginDialog::LoginDialog(Session& session, QWidget* main_window)
    : GuardedDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint),
      session_(session),
      main_window_(main_window),
      txtUserName_(login_box("txtUserName")),
      txtPassword_(login_box("txtPassword")),
      cmdAceptar_(ui::dialog_button("Aceptar", "cmdAceptar")),
      cmdCancelar_(ui::dialog_button("Cancelar", "cmdCancelar")) {
  setModal(true);
  txtPassword_->setEchoMode(QLineEdit::Password);

  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("logo"));
  // A picture that can't be read gives a null image: the label stays empty and the dialog still
  // opens.
  logo->setPixmap(QPixmap::fromImage(
      QImageReader(ui::path_to_qstring(files::resolve(session.state._pathraiz / "logozarn.gif"))).read()));
  auto* title = new QLabel(QStringLiteral("VOK REPORTES v4"));
  title->setObjectName(QStringLiteral("title"));
  auto* boxes = new QFormLayout;
  boxes->addRow(QStringLiteral("Nombre del usuario:"), txtUserName_);
  boxes->addRow(ui::to_qstring("Contraseña:"), txtPassword_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAceptar_);
  buttons->addWidget(cmdCancelar_);
  auto* right = new QVBoxLayout;
  right->addWidget(title);
  right->addLayout(boxes);
  right->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(logo);
  layout->addLayout(right);

  // On FocusIn eventFilter casts the watched object to QLineEdit, so only line edits may be given
  // this filter.
  for (QLineEdit* box : {txtUserName_, txtPassword_}) box->installEventFilter(this);
  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
  // QDialog closes on Escape through reject(), as "Cancelar" does.
  connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);

  adjustSize();
  move(screen()->availableGeometry().center() - rect().center());
  txtUserName_->setFocus();
}

void LoginDialog::aceptar() {
  // While this is set, a close caused by an error in the check doesn't reach login_cancelar, so
  // _pathraiz keeps its value.
  checking_ = true;
  // Stays false when the check throws, so accept() needs a check that ran to its end and agreed.
  bool accepted = false;
  guarded([&] {
    accepted = login_aceptar(session_, txtUserName_->text().toStdString(), txtPassword_->text().toStdString());
  });
  checking_ = false;
  if (accepted)
    accept();
  else
    txtUserName_->setFocus(Qt::OtherFocusReason);
}

void LoginDialog::reject() {
  if (!checking_) login_cancelar(session_.state);
  GuardedDialog::reject();
}

void LoginDialog::showEvent(QShowEvent* event) {
  GuardedDialog::showEvent(event);
  // The dialog stands alone: the start-up sizes and shows the main window afterwards.
  if (main_window_ != nullptr) main_window_->setGeometry(QRect(frameGeometry().topLeft(), QSize(0, 0)));
}

// The timer has the box as its receiver, so nothing runs if the box is destroyed before the timer
// fires.
bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
  // After the focus change, so that the click that gave it does not undo the selection.
  if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
  // The event is passed on, not consumed, so the box still handles its focus change as usual.
  return GuardedDialog::eventFilter(watched, event);
}

void open_login_dialog(Session& session, QWidget* main_window) {
  // The dialog lives only for this call. A cancel shows afterwards as an empty _pathraiz in the
  // session's state.
  LoginDialog dialog(session, main_window);
  dialog.run();
}

}  // namespace vok::talvero
