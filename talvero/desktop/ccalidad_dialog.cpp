/*
 * Adds two buttons and a status label to the year-and-month dialog it derives from, and runs the
 * long check of one month from there. start() reads the fields, locks the controls and hands the
 * work to start_command_. Two local flags, set from inside the work, then tell a refused year, a
 * completed run and an interrupted one apart.
 */
#include "talvero/desktop/ccalidad_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/import/audit/reglascc.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {

CcalidadDialog::CcalidadDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : RegisterMonthDialog(session, std::move(start_command), "Control de Calidad de datos del VOK", "AÑO:", parent) {
  cmdIniciar_ = new QPushButton(QStringLiteral("Iniciar"));
  cmdSalir_ = new QPushButton(QStringLiteral("Salir"));
  lblEstado_ = new QLabel;
  lblEstado_->hide();

  QVBoxLayout* layout = lay_out_fields();
  layout->addWidget(lblEstado_);
  layout->addLayout(button_row({cmdIniciar_, cmdSalir_}));
  ui::use_dialog_keys(*this);

  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { reject(); });
}

void CcalidadDialog::set_running(bool running) {
  running_ = running;
  // The casts give the list a single element type, which the loop needs because the controls are
  // of different classes.
  for (QWidget* control : {static_cast<QWidget*>(txtAnno()), static_cast<QWidget*>(cboMes()),
                           static_cast<QWidget*>(cmdRuta()), static_cast<QWidget*>(cmdIniciar_),
                           static_cast<QWidget*>(cmdSalir_)})
    control->setEnabled(!running);
}

void CcalidadDialog::start() {
  const int year = typed_year(*txtAnno());
  const int month = cboMes()->currentIndex() + 1;  // no month chosen: 0
  bool accepted = false;  // the year was taken and the audit began
  bool finished = false;
  set_running(true);
  // The work holds these locals by reference and the flags are read straight afterwards, so
  // start_command_ has to run it before returning.
  start_command_("ccalidad", [&] {
    ccalidad_iniciar(session_, year, month, current_year(), [&] {
      accepted = true;
      lblEstado_->setText(ui::to_qstring(" - - - PROCESANDO - - -"));
      lblEstado_->show();
      QCoreApplication::processEvents();  // the label shows before the long work
    });
    finished = true;
  });
  // Unlocking comes before setFocus(), because a disabled field cannot take the focus.
  set_running(false);
  // Tested first, because finished is also set when ccalidad_iniciar returns without having called
  // back.
  if (!accepted) {
    txtAnno()->setFocus();
  } else if (finished) {
    lblEstado_->setText(ui::to_qstring(" - - - COMPLETADO - - -"));
  } else {
    lblEstado_->hide();  // stopped by an unexpected error, its box already shown
  }
}

}  // namespace vok::talvero
