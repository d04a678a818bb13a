/*
 * Presents three numbered steps over a ProcInmuni, which does the work, and shows its list of
 * lines. Each step runs inside start_command_, after which the window is refreshed from the
 * ProcInmuni or moves on to the comparison form. The starter has to finish the work before it
 * returns, since results are read straight afterwards and some work refers to local variables.
 */
#include "talvero/desktop/proc_inmuni_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/qota_jux_dialog.h"

namespace vok::talvero {

// Cancelling gives an empty text, which ubicar() turns into "no file". The filter lists both
// spellings of the extension because name matching is case-sensitive on some platforms.
QString choose_table_with_file_dialog(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Importar Archivo"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("Tablas (*.dbf *.DBF)"));
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Importar"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

// The file dialog and the comparison form are held as replaceable functions; the setters swap
// these defaults, so a caller can drive the steps without opening either window.
ProcInmuniDialog::ProcInmuniDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent),
      session_(session),
      start_command_(std::move(start_command)),
      choose_table_(choose_table_with_file_dialog),
      open_comparison_([this](QWidget* parent) {
        QotaJuxDialog form(session_, start_command_, parent);
        form.exec();
      }) {
  setWindowTitle(ui::to_qstring("Verificar Archivo a Procesar"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(false);

  List1_ = new QListWidget;
  List1_->setObjectName("List1");
  List1_->setMinimumWidth(520);
  Text1_ = new QLineEdit;
  Text1_->setObjectName("Text1");
  Text1_->setReadOnly(true);
  Command6_ = new QPushButton(ui::to_qstring(" (1)  Procesar "));
  Command7_ = new QPushButton(ui::to_qstring("(2)  Ubicar DBF FARQON"));
  Command1_ = new QPushButton(ui::to_qstring(" (3) Procesar Comparativo"));
  Command2_ = new QPushButton(ui::to_qstring("Salir"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(List1_);
  layout->addWidget(new QLabel(ui::to_qstring("Archivo para Procesar Comparativo")));
  layout->addWidget(Text1_);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {Command6_, Command7_, Command1_, Command2_}) buttons->addWidget(b);
  layout->addLayout(buttons);

  // The opening fill reads only folders, but runs where errors are handled like the rest.
  start_command_("proc_inmuni", [this] { launcher_ = std::make_unique<ProcInmuni>(session_); });
  // launcher_ stays null when its construction fails inside the starter. The list is then empty,
  // and the steps test the pointer before using it.
  show_list();

  connect(Command6_, &QPushButton::clicked, this, [this] {
    if (launcher_) start_command_("proc_inmuni", [this] { launcher_->procesar(); });
    // Runs whatever the outcome, so the list also reflects a step that stopped halfway.
    show_list();
  });
  connect(Command7_, &QPushButton::clicked, this, [this] { ubicar(); });
  connect(Command1_, &QPushButton::clicked, this, [this] { procesar_comparativo(); });
  connect(Command2_, &QPushButton::clicked, this, [this] { close(); });

  adjustSize();
  move(screen()->availableGeometry().center() - rect().center());
  ui::use_dialog_keys(*this);
}

ProcInmuniDialog::~ProcInmuniDialog() = default;

void ProcInmuniDialog::show_list() {
  List1_->clear();
  if (!launcher_) return;
  for (const std::string& line : launcher_->list()) List1_->addItem(ui::to_qstring(line));
}

void ProcInmuniDialog::ubicar() {
  if (!launcher_) return;
  const QString chosen = choose_table_(this);
  // A cancelled choice is still reported, as nullopt, so the launcher decides what it means. The
  // file dialog itself has already closed before the command starts.
  start_command_("proc_inmuni", [&] {
    if (chosen.isEmpty())
      launcher_->ubicar(std::nullopt);
    else
      launcher_->ubicar(std::filesystem::path(QFile::encodeName(chosen).toStdString()));
  });
  Text1_->setText(ui::to_qstring(launcher_->text1()));
  show_list();
}

void ProcInmuniDialog::procesar_comparativo() {
  if (!launcher_) return;
  // Stays false when the work fails before its result is assigned, so the form does not open after
  // an error.
  bool go_on = false;
  start_command_("proc_inmuni", [&] { go_on = launcher_->procesar_comparativo(); });
  if (!go_on) return;
  // Opened outside the starter, because the form sends its own work through its copy of it. The
  // opener returns when the form closes, and then the launcher closes too.
  open_comparison_(this);
  close();
}

}  // namespace vok::talvero
