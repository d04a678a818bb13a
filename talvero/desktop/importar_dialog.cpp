#include "talvero/desktop/importar_dialog.h"

#include <fmt/format.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <ctime>

#include "platform/files/file_error.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/reindexa_dialog.h"
#include "talvero/filters/period.h"
#include "talvero/import/catalogs/reindexvok.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {
namespace {


int current_month() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_mon + 1;
}

QString choose_with_file_dialog(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, QString(), start);
}

}  // namespace

YearMonthFields year_and_month_fields() {
  YearMonthFields f{new QLineEdit(QString::number(current_year())), new QComboBox, new QGridLayout};
  f.txtAnno->setInputMask(QStringLiteral("9999"));
  for (int month = 1; month <= 12; ++month) f.cboMes->addItem(ui::to_qstring(dcmonth(dbf::Date::from_ymd(2000, month, 1))));
  f.cboMes->setCurrentIndex(current_month() - 1);
  f.grid->addWidget(new QLabel(ui::to_qstring("Año:")), 0, 0);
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

std::optional<int> accepted_import_year(Session& session, QLineEdit& txtAnno) {
  bool number = false;
  const int year = txtAnno.text().trimmed().toInt(&number);
  if (const std::optional<std::string_view> refusal = import_year_refusal(number ? year : 0, current_year())) {
    session.ui.status_wait(*refusal, 10);
    txtAnno.setFocus();
    return std::nullopt;
  }
  return year;
}

ImportarDialog::ImportarDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent),
      session_(session),
      start_command_(std::move(start_command)),
      choose_folder_(choose_with_file_dialog) {
  setWindowTitle(ui::to_qstring("Procesar DATOS del VOK"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setModal(false);

  const YearMonthFields year_month = year_and_month_fields();
  txtAnno_ = year_month.txtAnno;
  cboMes_ = year_month.cboMes;
  txtRuta_ = new QLineEdit(ui::to_qstring(session_.state.settings._vmpathvokdat));
  txtRuta_->setReadOnly(true);
  cmdRuta_ = new QPushButton(QStringLiteral("..."));
  cmdIniciar_ = new QPushButton(QStringLiteral("Iniciar"));
  cmdCancelar_ = new QPushButton(QStringLiteral("Cancelar"));
  lbl1_ = new QLabel(ui::to_qstring(" - - - PROCESANDO - - -"));
  lbl2_ = new QLabel(ui::to_qstring(
      "Espere mientras se procese los Datos VOK. Esta operación puede durar algunos minutos"));
  lbl2_->setWordWrap(true);
  lbl3_ = new QLabel(ui::to_qstring("Verifique la Cuenta de Avance..."));
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) label->hide();

  QGridLayout* fields = year_month.grid;
  fields->addWidget(new QLabel(ui::to_qstring("Ruta de BD VOK:")), 2, 0);
  auto* folder = new QHBoxLayout;
  folder->addWidget(txtRuta_, 1);
  folder->addWidget(cmdRuta_);
  fields->addLayout(folder, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) layout->addWidget(label);
  layout->addLayout(button_row({cmdIniciar_, cmdCancelar_}));
  setMinimumWidth(420);

  connect(cmdRuta_, &QPushButton::clicked, this, [this] { choose_folder(); });
  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { start(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, [this] { reject(); });

  adjustSize();
  const QRect area = parent != nullptr ? parent->frameGeometry() : screen()->availableGeometry();
  move(area.center() - rect().center());
}

void ImportarDialog::reject() {
  if (!running_) QDialog::reject();
}

void ImportarDialog::choose_folder() {
  QString start;
  try {
    start = ui::path_to_qstring(session_.drives.to_host(session_.state.settings._vmpathvokdat));
  } catch (const files::FileError&) {
    // A drive that is not mapped: the folder dialog starts where it likes.
  }
  const QString chosen = choose_folder_(this, start);
  if (chosen.isEmpty()) return;
  session_.state.settings._vmpathvokdat =
      register_folder_setting(session_.drives, std::filesystem::path(QFile::encodeName(chosen).toStdString()));
  txtRuta_->setText(ui::to_qstring(session_.state.settings._vmpathvokdat));
}

void ImportarDialog::start() {
  const std::optional<int> year = accepted_import_year(session_, *txtAnno_);
  if (!year) return;

  running_ = true;
  txtAnno_->setEnabled(false);
  cboMes_->setEnabled(false);
  for (QPushButton* button : {cmdRuta_, cmdIniciar_, cmdCancelar_}) button->hide();
  for (QLabel* label : {lbl1_, lbl2_, lbl3_}) label->show();
  QCoreApplication::processEvents();  // the labels show before the long work

  const std::string lanno = fmt::format("{:04}", *year);
  const std::string lmes = fmt::format("{:02}", cboMes_->currentIndex() + 1);
  start_command_("importar", [&] {
    reindexvok(session_);
    Gen_Form(session_, lanno, lmes);
  });
  running_ = false;
  close();
}

}  // namespace vok::talvero
