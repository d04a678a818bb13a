/*
 * Runs a small modal window where a year and two dates are typed, leaving the rules to a
 * PeriodForm. read_fields() copies the displayed texts into the form, the form applies a rule, and
 * the outcome either returns to the edits through show_fields() or closes the dialog. The edits
 * must be read before a rule runs, or it works on old texts. The year rule starts from a focus
 * event caught in eventFilter(), the final check from the accept button.
 */
#include "talvero/desktop/period_dialog.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

// The edit has no parent yet; the dialog's layout gives it one. The mask is set first so that
// setText() fits the text into its places.
QLineEdit* masked_field(const char* name, const QString& mask, const std::string& text) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  edit->setInputMask(mask);
  edit->setText(ui::to_qstring(text));
  return edit;
}

// The text as the field shows it, blanks in the places not typed, so that the first six
// characters of a date stay the day, the month and their separators.
std::string shown(const QLineEdit* edit) { return edit->displayText().toStdString(); }

}  // namespace

// form_ is declared ahead of the edits in the class, so it is loaded by the time masked_field()
// takes its texts.
PeriodDialog::PeriodDialog(Settings& settings, ui::UserInterface& ui, int current_year, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      form_(settings, current_year),
      ui_(ui),
      txtAnno_(masked_field("txtAnno", QStringLiteral("0000"), form_.txtAnno)),
      txtFechaIni_(masked_field("txtFechaIni", QStringLiteral("00-00-0000"), form_.txtFechaIni)),
      txtFechaFin_(masked_field("txtFechaFin", QStringLiteral("00-00-0000"), form_.txtFechaFin)),
      cmdAceptar_(new QPushButton(QStringLiteral("Aceptar"))),
      cmdCancelar_(new QPushButton(QStringLiteral("Cancelar"))) {
  setWindowTitle(QStringLiteral("Seleccionar Periodo"));
  setModal(true);
  cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
  cmdCancelar_->setObjectName(QStringLiteral("cmdCancelar"));

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(ui::to_qstring("Año/Periodo:")), 0, 0);
  fields->addWidget(txtAnno_, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("De:")), 1, 0);
  fields->addWidget(txtFechaIni_, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("A:")), 2, 0);
  fields->addWidget(txtFechaFin_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdAceptar_);
  buttons->addWidget(cmdCancelar_);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  // Enter in a field moves on instead of pressing "Aceptar" past the year rule.
  for (QLineEdit* edit : {txtAnno_, txtFechaIni_, txtFechaFin_}) ui::enter_moves_on(*edit);
  txtAnno_->installEventFilter(this);
  ui::use_dialog_keys(*this);
  // QDialog closes on Escape through reject(), as "Cancelar" does.
  connect(cmdAceptar_, &QPushButton::clicked, this, [this] { aceptar(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);

  adjustSize();
  // rect() starts at (0, 0), so its centre is the offset from the window's corner to its middle.
  // With an area centred on (960, 540) and a dialog of 300 by 160 the offset is (149, 79) and the
  // corner goes to (811, 461).
  const QRect area = parent != nullptr ? parent->frameGeometry() : screen()->availableGeometry();
  move(area.center() - rect().center());
}

QLineEdit* PeriodDialog::field(PeriodField which) const {
  switch (which) {
    case PeriodField::txtAnno: return txtAnno_;
    case PeriodField::txtFechaIni: return txtFechaIni_;
    case PeriodField::txtFechaFin: return txtFechaFin_;
  }
  return txtAnno_;
}

void PeriodDialog::read_fields() {
  form_.txtAnno = shown(txtAnno_);
  form_.txtFechaIni = shown(txtFechaIni_);
  form_.txtFechaFin = shown(txtFechaFin_);
}

void PeriodDialog::show_fields() {
  txtFechaIni_->setText(ui::to_qstring(form_.txtFechaIni));
  txtFechaFin_->setText(ui::to_qstring(form_.txtFechaFin));
}

// The dates are read along with the year because show_fields() overwrites both edits with what the
// form holds; dates typed since the last read would otherwise be lost.
void PeriodDialog::txtAnno_valid() {
  read_fields();
  form_.txtAnno_valid();
  show_fields();
}

void PeriodDialog::aceptar() {
  read_fields();
  // An empty optional means the period was accepted; a refusal keeps the dialog open and names the
  // field to correct.
  const std::optional<PeriodRefusal> refusal = form_.aceptar();
  if (!refusal) {
    accept();
    return;
  }
  ui_.status(refusal->message);
  field(refusal->focus)->setFocus(Qt::OtherFocusReason);
}

bool PeriodDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == txtAnno_) {
    // Leaving the field, not the window: switching to another window is no validation.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) txtAnno_valid();
  }
  // Passing the event on lets the edit do its own focus handling, after the dates have been
  // rewritten.
  return QDialog::eventFilter(watched, event);
}

bool open_period_dialog(Settings& settings, ui::UserInterface& ui, int current_year, QWidget* parent) {
  PeriodDialog dialog(settings, ui, current_year, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vok::talvero
