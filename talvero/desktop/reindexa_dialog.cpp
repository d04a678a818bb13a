/*
 * Lets the user choose the register's data folder and start the rebuild. A chosen folder goes from
 * the host path through register_folder_setting() into the settings, and the text field then shows
 * the stored form. Starting hides the buttons and runs the work synchronously in the click
 * handler, with running_ blocking reject() until it returns.
 */
#include "talvero/desktop/reindexa_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/files/file_error.h"
#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

}  // namespace

QString choose_folder_with_file_dialog(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, QString(), start);
}

void choose_register_folder(Settings& settings, const files::DriveMap& drives, QWidget* parent,
                            const FolderChooser& choose, QLineEdit& txtRuta) {
  QString start;
  try {
    start = ui::path_to_qstring(drives.to_host(settings._vmpathvokdat));
  } catch (const files::FileError&) {
    // A drive that is not mapped: the folder dialog starts where it likes.
  }
  const QString chosen = choose(parent, start);
  // An empty string means the user cancelled, so the setting and the field keep their values.
  if (chosen.isEmpty()) return;
  settings._vmpathvokdat = register_folder_setting(drives, fs::path(QFile::encodeName(chosen).toStdString()));
  txtRuta.setText(ui::to_qstring(settings._vmpathvokdat));
}

std::string register_folder_setting(const files::DriveMap& drives, const fs::path& chosen) {
  if (std::optional<std::string> windows = drives.to_windows(chosen)) {
    // A drive's root already ends with a backslash, so "C:\" stays as it is while "C:\VOK" becomes
    // "C:\VOK\".
    if (windows->back() != '\\') *windows += '\\';
    return *windows;
  }
  // Normalises the text alone, without reading the disk or resolving links:
  // "/data/./vok/../vokdat" becomes "/data/vokdat", then "/data/vokdat/". An empty path would give
  // "/".
  std::string host = chosen.lexically_normal().string();
  if (host.empty() || host.back() != '/') host += '/';
  return host;
}

ReindexaDialog::ReindexaDialog(Settings& settings, const files::DriveMap& drives, std::function<void()> iniciar,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      settings_(settings),
      drives_(drives),
      iniciar_(std::move(iniciar)),
      choose_folder_(choose_folder_with_file_dialog),
      txtRuta_(new QLineEdit(ui::to_qstring(settings._vmpathvokdat))),
      cmdRuta_(new QPushButton(QStringLiteral("..."))),
      cmdIniciar_(new QPushButton(QStringLiteral("Iniciar"))),
      cmdCancelar_(new QPushButton(QStringLiteral("Salir"))) {
  setWindowTitle(QStringLiteral("Reindexar Tablas del VOK"));
  setModal(false);
  txtRuta_->setObjectName(QStringLiteral("txtRuta"));
  txtRuta_->setReadOnly(true);
  txtRuta_->setMinimumWidth(300);
  cmdRuta_->setObjectName(QStringLiteral("cmdRuta"));
  cmdIniciar_->setObjectName(QStringLiteral("cmdIniciar"));
  cmdCancelar_->setObjectName(QStringLiteral("cmdCancelar"));

  auto* layout = new QGridLayout(this);
  // Keeps the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(new QLabel(QStringLiteral("Ruta de BD VOK:")), 0, 0);
  layout->addWidget(txtRuta_, 0, 1);
  layout->addWidget(cmdRuta_, 0, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdIniciar_);
  buttons->addWidget(cmdCancelar_);
  layout->addLayout(buttons, 1, 0, 1, 3);

  // QDialog closes on Escape through reject(), as "Salir" does.
  connect(cmdRuta_, &QPushButton::clicked, this, [this] { cmdRuta_click(); });
  connect(cmdIniciar_, &QPushButton::clicked, this, [this] { cmdIniciar_click(); });
  connect(cmdCancelar_, &QPushButton::clicked, this, &QDialog::reject);
  ui::use_dialog_keys(*this);

  // The size must be final before centring, as rect() is used below. With an area of 1000 by 800
  // at the origin and a dialog of 400 by 100, the centres are (499, 399) and (199, 49), so it
  // moves to (300, 350).
  adjustSize();
  const QRect area = parent != nullptr ? parent->frameGeometry() : screen()->availableGeometry();
  move(area.center() - rect().center());
}

void ReindexaDialog::cmdRuta_click() { choose_register_folder(settings_, drives_, this, choose_folder_, *txtRuta_); }

void ReindexaDialog::cmdIniciar_click() {
  cmdRuta_->hide();
  cmdIniciar_->hide();
  cmdCancelar_->hide();
  QApplication::processEvents();  // the hidden buttons show so before the long work
  running_ = true;
  // Must handle its own errors: an exception leaving it would skip the lines below, with the
  // buttons hidden and running_ still set.
  iniciar_();
  // Cleared before close(), because QDialog's close event goes through reject(), which would
  // otherwise keep the dialog open.
  running_ = false;
  close();
}

// Also covers the title bar's close button, which arrives here through the close event when the
// work lets events through.
void ReindexaDialog::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace vok::talvero
