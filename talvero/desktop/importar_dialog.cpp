/*
 * Lets the user pick a year, a month and the register's folder, then runs the catalog rebuild and
 * that month's import while the dialog waits. The base class makes the shared controls but leaves
 * them outside any layout, so a derived constructor calls lay_out_fields before it adds its own
 * rows. start() checks the year, locks the controls, hands the work to start_command_ and closes.
 * The running_ flag ties start() to reject(), which ignores attempts to leave while it is set.
 */
#include "talvero/desktop/importar_dialog.h"

#include <fmt/format.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <ctime>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/reindexa_dialog.h"
#include "talvero/filters/period.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {
namespace {

// Width of the dialog's controls, so that the folder shows whole.
constexpr int kDialogWidth = 400;

int current_month() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0, so January's 0 becomes 1.
  return local.tm_mon + 1;
}

}  // namespace

// The controls have no parent yet; they get the dialog as parent once lay_out_fields puts the grid
// into its layout.
YearMonthFields year_and_month_fields(std::string_view year_label) {
  YearMonthFields f{new QLineEdit(QString::number(current_year())), new QComboBox, new QGridLayout};
  f.txtAnno->setInputMask(QStringLiteral("9999"));
  // Only the month of each date matters. The items go in from January on, so an item's index is
  // its month less 1, which start() relies on.
  for (int month = 1; month <= 12; ++month) f.cboMes->addItem(ui::to_qstring(dcmonth(dbf::Date::from_ymd(2000, month, 1))));
  f.cboMes->setCurrentIndex(current_month() - 1);
  f.grid->addWidget(new QLabel(ui::to_qstring(year_label)), 0, 0);
  f.grid->addWidget(f.txtAnno, 0, 1);
  f.grid->addWidget(new QLabel(ui::to_qstring("Mes:")), 1, 0);
  f.grid->addWidget(f.cboMes, 1, 1);
  return f;
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

int typed_year(const QLineEdit& txtAnno) {
  bool number = false;
  const int year = txtAnno.text().trimmed().toInt(&number);
  // An emptied box fails the conversion and gives 0, which then passes through the same range
  // check as a typed year.
  return number ? year : 0;
}

std::optional<int> accepted_import_year(Session& session, QLineEdit& txtAnno) {
  const int year = typed_year(txtAnno);
  if (const std::optional<std::string_view> refusal = import_year_refusal(year, current_year())) {
    session.ui.status_wait(*refusal, 10);
    txtAnno.setFocus();
    return std::nullopt;
  }
  return year;
}

RegisterMonthDialog::RegisterMonthDialog(Session& session, CommandStarter start_command, std::string_view caption,
                                         std::string_view year_label, QWidget* parent)
    : QDialog(parent),
      session_(session),
      start_command_(std::move(start_command)),
      choose_folder_(choose_folder_with_file_dialog) {
  setWindowTitle(ui::to_qstring(caption));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setModal(false);

  const YearMonthFields year_month = year_and_month_fields(year_label);
  txtAnno_ = year_month.txtAnno;
  cboMes_ = year_month.cboMes;
  fields_ = year_month.grid;
  txtRuta_ = new QLineEdit(ui::to_qstring(session_.state.settings._vmpathvokdat));
  txtRuta_->setReadOnly(true);
  cmdRuta_ = new QPushButton(QStringLiteral("..."));
  fields_->addWidget(new QLabel(ui::to_qstring("Ruta de BD VOK:")), 2, 0);
  auto* folder = new QHBoxLayout;
  folder->addWidget(txtRuta_, 1);
  folder->addWidget(cmdRuta_);
  fields_->addLayout(folder, 2, 1);
  ui::enter_moves_on(*txtAnno_);

  // choose_folder_ is read at the click, so a chooser set after construction is the one used.
  connect(cmdRuta_, &QPushButton::clicked, this,
          [this] { choose_register_folder(session_.state.settings, session_.drives, this, choose_folder_, *txtRuta_); });
}

QVBoxLayout* RegisterMonthDialog::lay_out_fields() {
  auto* layout = new QVBoxLayout(this);
  // The dialog follows its contents' size, so it grows by itself when start() shows the labels.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // In a vertical layout a strut sets the least width, not a height.
  layout->addStrut(kDialogWidth);
  layout->addLayout(fields_);
  return layout;
}

void RegisterMonthDialog::reject() {
  if (!running_) QDialog::reject();
}

ImportarDialog::ImportarDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : RegisterMonthDialog(session, std::move(start_command), "Procesar DATOS del VOK", "Año:", parent) {
  cmdIniciar_ = new QPushButton(QStringLiteral("Iniciar"));
  cmdCancelar_ = new QPushButton(QStringLiteral("Cancelar"));
  lbl1_ = new QLabel(ui::to_qstring(" - - - PROCESANDO - - -"));
  lbl2_ = new QLabel(ui::to_qstring(
      "Espere mientras se procese los Datos VOK. Esta operación puede durar algunos minutos"));
  lbl2_->setWordWrap(true);
  lbl3_ = new QLabel(ui::to_qstring("Verifique la Cuenta de Avance..."));
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) label->hide();

  QVBoxLayout* layout = lay_out_fields();
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) layout->addWidget(label);
  layout->addLayout(button_row({cmdIniciar_, cmdCancelar_}));
  ui::use_dialog_keys(*this);

  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, [this] { reject(); });

  adjustSize();
  // The size must be settled by adjustSize first, since half of it is taken off the centre: a 400
  // by 200 dialog on centre (960, 540) goes to (761, 441).
  const QRect area = parent != nullptr ? parent->frameGeometry() : screen()->availableGeometry();
  move(area.center() - rect().center());
}

void ImportarDialog::start() {
  const std::optional<int> year = accepted_import_year(session_, *txtAnno());
  if (!year) return;

  // Set before processEvents below, which may deliver a waiting Escape or close click; reject()
  // then leaves the dialog open.
  running_ = true;
  txtAnno()->setEnabled(false);
  cboMes()->setEnabled(false);
  for (QPushButton* button : {cmdRuta(), cmdIniciar_, cmdCancelar_}) button->hide();
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) label->show();
  QCoreApplication::processEvents();  // the labels show before the long work

  // The import takes its period as padded text: 2024 and March give "2024" and "03".
  const std::string lanno = fmt::format("{:04}", *year);
  const std::string lmes = fmt::format("{:02}", cboMes()->currentIndex() + 1);
  // The work refers to local variables, so start_command_ must finish it before returning. The
  // catalogs are rebuilt before the month is imported.
  start_command_("importar", [&] {
    reindexvok(session_);
    Gen_Form(session_, lanno, lmes);
  });
  // close() ends in reject(), which does nothing while running_ is set, so the flag is cleared
  // first.
  running_ = false;
  close();
}

}  // namespace vok::talvero
