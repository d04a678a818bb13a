#pragma once
// The reconciliation's launcher `proc_inmuni`, "Verificar Archivo a Procesar": the files
// waiting in the two input folders and the three numbered steps, over ProcInmuni.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string_view>

#include "talvero/reconciliation/proc_inmuni.h"
#include "talvero/state/session.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vok::talvero {

class ProcInmuniDialog final : public QDialog {
 public:
  // Runs a command's work where unexpected errors are handled (a CommandRunner's run).
  using CommandStarter = std::function<void(std::string_view name, const std::function<void()>& work)>;
  // The table dialog of (2): the chosen path, or an empty text when cancelled.
  using TableChooser = std::function<QString(QWidget* parent)>;
  // Opens the comparison form modally and returns when it is closed.
  using ComparisonOpener = std::function<void(QWidget* parent)>;

  // Modeless, centred on the screen, without minimise and maximise buttons; List1 filled.
  //   " (1)  Procesar ":          the dose extract, then the list rebuilt
  //   "(2)  Ubicar DBF FARQON":   the table dialog "Importar Archivo"; the pick copied in and
  //                               the list rebuilt (ProcInmuni::ubicar)
  //   " (3) Procesar Comparativo": medicamento updated and the question; on Yes the comparison
  //                               form, and the launcher closes with it
  //   "Salir":                     closes the launcher
  // REQUIRES: `session` outlives the dialog.
  ProcInmuniDialog(Session& session, CommandStarter start_command, QWidget* parent = nullptr);
  ~ProcInmuniDialog() override;

  void set_table_chooser(TableChooser chooser) { choose_table_ = std::move(chooser); }
  void set_comparison_opener(ComparisonOpener opener) { open_comparison_ = std::move(opener); }

  // The controls, for the program's own tests.
  QListWidget* List1() const { return List1_; }
  QLineEdit* Text1() const { return Text1_; }
  QPushButton* Command6() const { return Command6_; }
  QPushButton* Command7() const { return Command7_; }
  QPushButton* Command1() const { return Command1_; }
  QPushButton* Command2() const { return Command2_; }

 private:
  void show_list();
  void ubicar();
  void procesar_comparativo();

  Session& session_;
  CommandStarter start_command_;
  TableChooser choose_table_;
  ComparisonOpener open_comparison_;
  std::unique_ptr<ProcInmuni> launcher_;
  QListWidget* List1_;
  QLineEdit* Text1_;
  QPushButton* Command6_;
  QPushButton* Command7_;
  QPushButton* Command1_;
  QPushButton* Command2_;
};

// The platform's file dialog of (2): tables ("dbf"), titled "Importar Archivo", its open
// button "Importar".
QString choose_table_with_file_dialog(QWidget* parent);

}  // namespace vok::talvero
