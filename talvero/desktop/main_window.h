#pragma once
// The main window `talvero`: a read-only board of the current scope and filters, with the
// one-letter buttons that change them. It shows a MainWindowModel and holds no logic: every
// button and combo runs a procedure of `filtros`, which writes the model back.

#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "talvero/filters/filtros.h"
#include "talvero/state/main_window_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vok::talvero {

class MainWindow final : public QWidget {
 public:
  // How a button runs its procedure under the program's error box (Program::run_command).
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // `model` and `filtros` must outlive the window. `background` is the picture shown
  // behind the controls; a missing file shows none.
  MainWindow(const MainWindowModel& model, Filtros& filtros, CommandRun run, const std::filesystem::path& background,
             QWidget* parent = nullptr);

  // Shows the model: every field, "-" button, combo and title.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* field(const char* name);
  QPushButton* button(const char* name, const char* caption, std::string_view procedure, std::function<void()> work);
  QComboBox* combo(const char* name, std::span<const ComboItem> items, std::string_view procedure,
                   std::function<void(std::string_view code)> choose);
  void run(std::string_view procedure, const std::function<void()>& work);

  const MainWindowModel& model_;
  Filtros& filtros_;
  CommandRun run_;
  QPixmap background_;
};

}  // namespace vok::talvero
