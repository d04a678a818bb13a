/*
 * Shows a small window in which two ages, each a number with a unit, are edited, and turns them
 * into one text. The two bounds given to the constructor stay unchanged in members; load() writes
 * them into the controls through an AgeRangeForm, and shown_form() reads the controls back into
 * such a form. aceptar() lets the form judge the contents, then either keeps the window open on
 * the refused control or stores the text and accepts. open_age_range_dialog() wraps all this in
 * one blocking call.
 */
#include "talvero/desktop/age_range_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/buttons.h"
#include "platform/ui/dialog_keys.h"

namespace vok::talvero {
namespace {

QLineEdit* number_box(const char* name) {
  auto* box = new QLineEdit;
  box->setObjectName(QString::fromLatin1(name));
  box->setMaxLength(2);
  // The pattern also matches the empty text, so a bound can be left blank. The box is the
  // validator's parent and deletes it.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), box));
  return box;
}

QComboBox* unit_list(const char* name) {
  auto* list = new QComboBox;
  list->setObjectName(QString::fromLatin1(name));
  list->addItems({QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("D")});
  list->setCurrentIndex(-1);  // no unit until a bound is loaded
  return list;
}


std::string text_of(const QLineEdit* box) { return box->text().toStdString(); }
// With no unit selected (index -1) Qt gives an empty text, so the form receives an empty unit.
std::string text_of(const QComboBox* list) { return list->currentText().toStdString(); }

}  // namespace

AgeRangeDialog::AgeRangeDialog(ui::UserInterface& ui, int edad_ini, int edad_fin, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      ui_(ui),
      edad_ini_(edad_ini),
      edad_fin_(edad_fin),
      txtEdadIni_(number_box("txtEdadIni")),
      cboTipoIni_(unit_list("cboTipoIni")),
      txtEdadFin_(number_box("txtEdadFin")),
      cboTipoFin_(unit_list("cboTipoFin")),
      cmdAceptar_(ui::dialog_button("Aceptar", "cmdAceptar")),
      cmdCancelar_(ui::dialog_button("Cancelar", "cmdCancelar")) {
  setWindowTitle(QStringLiteral("Seleccionar Rango Edad"));
  setModal(true);

  auto* bounds = new QGridLayout;
  bounds->addWidget(new QLabel(QStringLiteral("Desde:")), 0, 0);
  bounds->addWidget(txtEdadIni_, 0, 1);
  bounds->addWidget(cboTipoIni_, 0, 2);
  bounds->addWidget(new QLabel(QStringLiteral("Hasta:")), 1, 0);
  bounds->addWidget(txtEdadFin_, 1, 1);
  bounds->addWidget(cboTipoFin_, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdAceptar_);
  buttons->addWidget(cmdCancelar_);
  // The controls were created without a parent; setting this layout on the dialog makes it their
  // parent, so it also deletes them.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bounds);
  layout->addLayout(buttons);

  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
  // QDialog closes on Escape and on the close control through reject(), as "Cancelar" does.
  connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);

  load();
  // The size must be settled before centring, because rect() is used below. For a parent frame
  // starting at x = 100 and 800 wide, and a dialog 300 wide, the centres are 499 and 149, so the
  // dialog starts at x = 350.
  adjustSize();
  const QRect area = parent != nullptr ? parent->frameGeometry() : screen()->availableGeometry();
  move(area.center() - rect().center());
  for (QLineEdit* box : {txtEdadIni_, txtEdadFin_}) ui::enter_moves_on(*box);
  ui::use_dialog_keys(*this);
}

QWidget* AgeRangeDialog::control(AgeRangeField which) const {
  switch (which) {
    case AgeRangeField::txtEdadIni: return txtEdadIni_;
    case AgeRangeField::cboTipoIni: return cboTipoIni_;
    case AgeRangeField::txtEdadFin: return txtEdadFin_;
    case AgeRangeField::cboTipoFin: return cboTipoFin_;
  }
  // Reached only by a value that matches none of the cases; the caller still gets a control to
  // focus, not a null pointer.
  return txtEdadIni_;
}

AgeRangeForm AgeRangeDialog::shown_form() const {
  return {text_of(txtEdadIni_), text_of(cboTipoIni_), text_of(txtEdadFin_), text_of(cboTipoFin_)};
}

void AgeRangeDialog::load() {
  // Starts from what the controls show, so a field that form.load() leaves alone is written back
  // as it was.
  AgeRangeForm form = shown_form();
  form.load(edad_ini_, edad_fin_);
  txtEdadIni_->setText(QString::fromStdString(form.txtEdadIni));
  // The list is not editable, so Qt selects the entry with this text and keeps the present
  // selection when none matches.
  cboTipoIni_->setCurrentText(QString::fromStdString(form.cboTipoIni));
  txtEdadFin_->setText(QString::fromStdString(form.txtEdadFin));
  cboTipoFin_->setCurrentText(QString::fromStdString(form.cboTipoFin));
}

void AgeRangeDialog::aceptar() {
  const AgeRangeForm form = shown_form();
  AgeRangeOutcome outcome = form.aceptar();
  if (outcome.refusal) {
    ui_.status_wait(outcome.refusal->message);
    control(outcome.refusal->focus)->setFocus(Qt::OtherFocusReason);
    return;
  }
  // Written only on success, so a dialog left through reject() without an accepted range still
  // returns the empty text.
  creturn_ = std::move(outcome.result);
  accept();
}

void AgeRangeDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Qt sends ActivationChange when the window loses activation as well as when it gains it; the
  // second test keeps only the gain. Coming back from another window therefore puts the two bounds
  // in place of what was typed.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) load();
}

std::string open_age_range_dialog(ui::UserInterface& ui, int edad_ini, int edad_fin, QWidget* parent) {
  AgeRangeDialog dialog(ui, edad_ini, edad_fin, parent);
  // The result code can be ignored, since creturn() is empty unless the range was accepted.
  dialog.exec();
  return dialog.creturn();
}

}  // namespace vok::talvero
