/*
 * Asks for a year and a month and runs r_dni for them, then closes. start() checks the year first,
 * and sets running_ for the length of the work so that reject() ignores attempts to leave.
 */
#include "talvero/desktop/fdni_dialog.h"

#include <fmt/format.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/importar_dialog.h"
#include "talvero/import/dni/r_dni.h"

namespace vok::talvero {

FdniDialog::FdniDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent), session_(session), start_command_(std::move(start_command)) {
  setWindowTitle(ui::to_qstring("Búsqueda por DNI"));

  const YearMonthFields year_month = year_and_month_fields();
  txtAnno_ = year_month.txtAnno;
  cboMes_ = year_month.cboMes;
  txtdni_ = new QLineEdit;
  // In a Qt input mask each 9 stands for one digit, so the box takes at most eight.
  txtdni_->setInputMask(QStringLiteral("99999999"));
  cmdIniciar_ = new QPushButton(QStringLiteral("Cargar Datos"));
  cmdCancelar_ = new QPushButton(QStringLiteral("Cancelar"));

  QGridLayout* fields = year_month.grid;
  fields->addWidget(new QLabel(ui::to_qstring("DNI:")), 2, 0);
  fields->addWidget(txtdni_, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(button_row({cmdIniciar_, cmdCancelar_}));

  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, [this] { reject(); });
  for (QLineEdit* box : {txtAnno_, txtdni_}) ui::enter_moves_on(*box);
  ui::use_dialog_keys(*this);
}

// Escape and the close control also arrive here, so hiding the buttons alone would not keep the
// dialog open during the load.
void FdniDialog::reject() {
  if (!running_) QDialog::reject();
}

void FdniDialog::start() {
  const std::optional<int> year = accepted_import_year(session_, *txtAnno_);
  // Leaves before anything is hidden, so the user can correct the year and try again.
  if (!year) return;

  running_ = true;
  for (QPushButton* button : {cmdIniciar_, cmdCancelar_}) button->hide();
  QCoreApplication::processEvents();  // the buttons go before the long work

  const std::string lanno = fmt::format("{:04}", *year);
  // The combo counts from 0: March has index 2 and gives "03".
  const std::string lmes = fmt::format("{:02}", cboMes_->currentIndex() + 1);
  start_command_("r_dni", [&] { r_dni(session_, lanno, lmes); });
  // Must be cleared before close(), which goes through reject() and would otherwise be ignored.
  running_ = false;
  close();
}

}  // namespace vok::talvero
