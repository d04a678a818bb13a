#include "talvero/desktop/ccalidad_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "talvero/desktop/importar_dialog.h"
#include "talvero/import/audit/reglascc.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {

CcalidadDialog::CcalidadDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent),
      session_(session),
      start_command_(std::move(start_command)),
      choose_folder_(choose_folder_with_file_dialog) {
  set_import_window(*this, "Control de Calidad de datos del VOK");

  const YearMonthFields year_month = year_and_month_fields("AÑO:");
  txtAnno_ = year_month.txtAnno;
  cboMes_ = year_month.cboMes;
  const RegisterFolderField folder = register_folder_field(session_.state.settings, *year_month.grid, 2);
  txtRuta_ = folder.txtRuta;
  cmdRuta_ = folder.cmdRuta;
  cmdIniciar_ = new QPushButton(QStringLiteral("Iniciar"));
  cmdSalir_ = new QPushButton(QStringLiteral("Salir"));
  lblEstado_ = new QLabel;
  lblEstado_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(year_month.grid);
  layout->addWidget(lblEstado_);
  layout->addLayout(button_row({cmdIniciar_, cmdSalir_}));
  setMinimumWidth(420);

  connect(cmdRuta_, &QPushButton::clicked, this,
          [this] { choose_register_folder(session_.state.settings, session_.drives, this, choose_folder_, *txtRuta_); });
  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { reject(); });
}

void CcalidadDialog::reject() {
  if (!running_) QDialog::reject();
}

void CcalidadDialog::set_running(bool running) {
  running_ = running;
  for (QWidget* control : {static_cast<QWidget*>(txtAnno_), static_cast<QWidget*>(cboMes_),
                           static_cast<QWidget*>(cmdRuta_), static_cast<QWidget*>(cmdIniciar_),
                           static_cast<QWidget*>(cmdSalir_)})
    control->setEnabled(!running);
}

void CcalidadDialog::start() {
  const int year = typed_year(*txtAnno_);
  const int month = cboMes_->currentIndex() + 1;  // no month chosen: 0
  bool accepted = false;  // the year was taken and the audit began
  bool finished = false;
  set_running(true);
  start_command_("ccalidad", [&] {
    ccalidad_iniciar(session_, year, month, current_year(), [&] {
      accepted = true;
      lblEstado_->setText(ui::to_qstring(" - - - PROCESANDO - - -"));
      lblEstado_->show();
      QCoreApplication::processEvents();  // the label shows before the long work
    });
    finished = true;
  });
  set_running(false);
  if (!accepted) {
    txtAnno_->setFocus();
  } else if (finished) {
    lblEstado_->setText(ui::to_qstring(" - - - COMPLETADO - - -"));
  } else {
    lblEstado_->hide();  // stopped by an unexpected error, its box already shown
  }
}

}  // namespace vok::talvero
