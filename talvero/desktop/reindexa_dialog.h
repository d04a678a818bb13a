#pragma once
// The catalog-rebuild dialog `reindexa`: the register's data folder, a button to choose
// another, and the buttons that start the rebuild or leave.

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/files/drive_map.h"
#include "talvero/state/state.h"

class QLineEdit;
class QPushButton;

namespace vok::talvero {

// The setting _vmpathvokdat for the host folder `chosen`: its Windows form ending with a
// backslash ("C:\VOK\VOKDAT\") when it lies in a mapped drive's folder (the deepest such
// drive), else the host path itself ending with "/", which the drive map takes as it is.
std::string register_folder_setting(const files::DriveMap& drives, const std::filesystem::path& chosen);

// The folder dialog: given the folder to start at, the folder chosen, or empty when cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;
// The platform's folder dialog (QFileDialog::getExistingDirectory).
QString choose_folder_with_file_dialog(QWidget* parent, const QString& start);
// "..." of the dialogs that show the register's data folder in `txtRuta`: `choose` starts
// at the mapped folder of _vmpathvokdat; a chosen folder replaces txtRuta and _vmpathvokdat
// (register_folder_setting); cancelling changes nothing.
void choose_register_folder(Settings& settings, const files::DriveMap& drives, QWidget* parent,
                            const FolderChooser& choose, QLineEdit& txtRuta);

// Caption "Reindexar Tablas del VOK", centred on its parent (or the screen), always on top,
// without maximise and minimise buttons, not modal.
//   txtRuta      "Ruta de BD VOK:", read-only, starts at _vmpathvokdat
//   cmdRuta      "...": the folder dialog at the mapped folder of txtRuta; a chosen folder
//                replaces txtRuta and _vmpathvokdat (register_folder_setting); cancelling
//                changes nothing
//   cmdIniciar   "Iniciar": hides the three buttons, runs `iniciar`, closes the dialog
//   cmdCancelar  "Salir", also Escape: closes the dialog
// Enter presses the button that has the focus, and only it.
class ReindexaDialog : public QDialog {
 public:
  using FolderChooser = talvero::FolderChooser;

  // `settings` and `drives` must outlive the dialog. `iniciar` runs the rebuild (and
  // handles its errors); the dialog closes when it returns.
  ReindexaDialog(Settings& settings, const files::DriveMap& drives, std::function<void()> iniciar,
                 QWidget* parent = nullptr);

  // Replaces the folder dialog (QFileDialog::getExistingDirectory).
  void set_folder_chooser(FolderChooser chooser) { choose_folder_ = std::move(chooser); }

  // Escape does nothing while the rebuild runs.
  void reject() override;

 private:
  void cmdRuta_click();
  void cmdIniciar_click();

  Settings& settings_;
  const files::DriveMap& drives_;
  std::function<void()> iniciar_;
  FolderChooser choose_folder_;
  QLineEdit* txtRuta_;
  QPushButton* cmdRuta_;
  QPushButton* cmdIniciar_;
  QPushButton* cmdCancelar_;
  bool running_ = false;
};

}  // namespace vok::talvero
