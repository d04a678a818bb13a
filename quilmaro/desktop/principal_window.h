#pragma once
// The controls of the main window `principal`: the month-tables folder with "...", the
// period group contPeriodo and the DISA group contLocalizacion, over the picture
// "pantalla inicial.png". It shows session.state.principal and holds no logic: every
// control calls an event operation of quilmaro/shell/principal.h and shows the state again.

#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string_view>

#include "quilmaro/shell/principal.h"
#include "quilmaro/shell/state.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace vok::quilmaro {

class PrincipalWindow final : public QWidget {
 public:
  // How a button runs its work under the program's error box (Program::run_command).
  using CommandRun = std::function<bool(std::string_view name, const std::function<void()>& work)>;

  // `session` and `desktop` (the folder dialog) must outlive the window. The buttons run
  // their work through `run_command`, "OK" calling `on_ok`. A missing `background` file shows none.
  PrincipalWindow(Session& session, PrincipalDesktop& desktop, CommandRun run_command, std::function<void()> on_ok,
                  const std::filesystem::path& background, QWidget* parent = nullptr);
  ~PrincipalWindow() override;

  // Shows session.state.principal: texts, choices, enabled and shown states, the DISA
  // list. A focus the state asks for is given once and the request then dropped.
  void show_state();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect geometry,
                      std::function<void()> work);
  void run(const std::function<void()>& work);
  // contLocalizacion received the focus from another control of the window.
  void focus_changed(QWidget* old, QWidget* now);

  Session& session_;
  PrincipalDesktop& desktop_;
  CommandRun run_;
  std::function<void()> on_ok_;
  QPixmap background_;
  QLineEdit* txtRutaBase_;
  QFrame* contPeriodo_;
  QComboBox* ComboAnio_;
  QComboBox* ComboMes_;
  QPushButton* btnPeriodo_;
  QFrame* contLocalizacion_;
  QComboBox* ComboDisa_;
  QPushButton* btnLocalizacion_;
};

}  // namespace vok::quilmaro
