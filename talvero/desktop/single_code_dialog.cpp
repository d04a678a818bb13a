/*
 * Builds the dialog that takes one CIE code and starts the especifico report with it. The
 * constructor wires each button to its action: "Presentar" goes through presentar(), which cleans
 * the code, hands the work to start_command_ and closes the dialog, while "Salir" rejects it. The
 * session is held by reference and only passed on to the report.
 */
#include "talvero/desktop/single_code_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/capitals.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/reports/single_code/especifico.h"

namespace vok::talvero {

EspecificoDialog::EspecificoDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent), session_(session), start_command_(std::move(start_command)), codigo_(new QLineEdit) {
  setWindowTitle(ui::to_qstring("Código Específico"));
  setModal(false);
  codigo_->setObjectName("Codigo");
  ui::type_in_capitals(codigo_);
  auto* presentar_button = new QPushButton("Presentar");
  presentar_button->setObjectName("cmdPresentar");
  // A push button in a QDialog is auto-default unless told otherwise, so Enter in the code box
  // could click it.
  presentar_button->setAutoDefault(false);
  auto* salir = new QPushButton("Salir");
  salir->setObjectName("cmdSalir");
  salir->setAutoDefault(false);
  connect(presentar_button, &QPushButton::clicked, this, [this] { presentar(); });
  connect(salir, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well

  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(ui::to_qstring("Código CIE:")));
  line->addWidget(codigo_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(presentar_button);
  buttons->addWidget(salir);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(line);
  layout->addLayout(buttons);
  ui::enter_moves_on(*codigo_);
  ui::use_dialog_keys(*this);
}

void EspecificoDialog::presentar() {
  // The code is captured by value, so the work doesn't read the text box again.
  const std::string code = especifico_code(codigo_->text().toStdString());
  if (!code.empty()) start_command_("especifico", [this, code] { especifico(session_, code); });
  accept();
}

}  // namespace vok::talvero
