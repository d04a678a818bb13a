#pragma once
// The results window `cobertura` on Qt: a top-level window beside principal over the
// picture "pantalla cobertura.png". It shows the model of quilmaro/results/cobertura.h and
// calls its handlers; the only thing of its own is the one-second wait of the hidden
// administrator switch, which needs the event loop.

#include <QPixmap>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "quilmaro/results/cobertura.h"
#include "quilmaro/results/exportar.h"
#include "quilmaro/shell/state.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vok::ui {
class TableGrid;
}

namespace vok::quilmaro {

// How long a key press waits for a further key before the switch tests it.
inline constexpr int kKeyWaitMilliseconds = 1000;

// The code the administrator key setting names for a key press: a printable key its
// character code, F1 28, F2 to F10 -1 to -9, F11 and F12 133 and 134 (with Shift 135 and
// 136, Ctrl 137 and 138, Alt 139 and 140). nullopt for a key without a code.
std::optional<int> administrator_key_code(const QKeyEvent& event);

class CoberturaWindow final : public QWidget {
 public:
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // A modeless, centred top-level window (owned by `parent` when given) with a minimise
  // and no maximise button, showing `model`. Its controls run their handlers through
  // `run_command`. It deletes itself when it closes. A missing `background` or `icon` file
  // shows none.
  CoberturaWindow(std::unique_ptr<Cobertura> model, CommandRun run_command, const std::filesystem::path& background,
                  const std::filesystem::path& icon, QWidget* parent = nullptr);
  ~CoberturaWindow() override;

  // Shows the model's controls and the scope choice of the session's state.
  void show_state();

  const Cobertura& model() const { return *model_; }
  // The grid Grid1 of the result-table browser.
  ui::TableGrid& grid() const { return *Grid1_; }
  // The single-shot timer of the key wait, running while a key waits for a further one.
  QTimer* key_wait() const { return key_wait_; }
  // Replaces the save dialog of "Exportar Tabla" and "Exportar" (qt_save_dialog()).
  void set_save_dialog(SaveDialog dialog) { save_dialog_ = std::move(dialog); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // One scope level: its option group of two options and its combo.
  struct Level {
    QFrame* group;
    QButtonGroup* options;
    QComboBox* combo;
  };

  void add_level(QWidget* parent, ScopeLevel level, const char* group, const char* first, const char* second,
                 const char* combo, int top);
  // The combos of the four levels in one column right of the widest option group, and the
  // container wide enough for them.
  void align_levels(QFrame& container);
  void add_period(QWidget* parent);
  void run(const std::function<void()>& work);
  void show_level(ScopeLevel level, const OptionGroup& group, const ScopeCombo& combo, int option,
                  const std::string& code);
  // The wait is over: the last key pressed goes to the model's switch.
  void test_key(std::optional<int> code);
  // The browsing controls: the combos, the criterion box, the lock label, the grid and the
  // edition panel, placed below the scope and period controls.
  void add_browser();
  void show_browser();
  // The grid on the browser's table afresh: its columns, hidden columns, colour rules and
  // read-only key columns; no table when the browser has none.
  void show_grid();
  // "Más": the error-detail window, modal; "Filtrar" there shows the filtered rows.
  void open_detalles();
  // "Exportar Todos": the grid lets its table go (its edited row stored) before the
  // question; the window closes once every table is exported.
  void exportar_todos();

  std::unique_ptr<Cobertura> model_;
  CommandRun run_;
  QPixmap background_;
  QLabel* lblTitulo_;
  std::array<Level, 4> levels_{};
  QComboBox* ComboAnioCobertura_ = nullptr;
  QComboBox* ComboMesCobertura_ = nullptr;
  QPushButton* btnConfirmar_ = nullptr;
  QLabel* lblGrid_;
  std::filesystem::path pictures_;  // the folder of the window pictures
  std::filesystem::path icon_;
  QWidget* browser_ = nullptr;  // every browsing control
  QComboBox* ComboCategoria_ = nullptr;
  QComboBox* ComboTablas_ = nullptr;
  QPlainTextEdit* Edit1_ = nullptr;
  ui::TableGrid* Grid1_ = nullptr;
  QPushButton *btnCorregir_ = nullptr, *btnGuardar_ = nullptr, *Exp_excel_ = nullptr, *Exp_todos_ = nullptr,
              *btnExpGeneral_ = nullptr, *btnMas_ = nullptr;
  std::string grid_shown_;    // the table and alias the grid shows
  bool grid_stale_ = false;   // a table choice or a filter: the grid is built afresh
  SaveDialog save_dialog_;
  QTimer* key_wait_;
  std::optional<int> waiting_key_;  // the key that started the wait
};

}  // namespace vok::quilmaro
