#pragma once
// The box a program shows at start and from its about entry: a picture that closes itself.

#include <QDialog>

#include <chrono>
#include <filesystem>
#include <string>

class QShowEvent;
class QTimer;

namespace vok::ui {

struct SplashBoxOptions {
  std::string caption;                     // UTF-8; shown only when the picture is missing
  std::filesystem::path picture;           // missing or unreadable: a plain box with the caption
  std::chrono::milliseconds close_after{};  // time the box stays once shown
};

// A modal box without border or title bar, centred on the primary screen. Each time it is
// shown, a timer closes it after `close_after`; nothing else does (Escape and the
// window system's close are ignored), so exec() returns once the time is up.
class SplashBox : public QDialog {
  Q_OBJECT

 public:
  explicit SplashBox(const SplashBoxOptions& options, QWidget* parent = nullptr);
  ~SplashBox() override;

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTimer* close_timer_;
};

}  // namespace vok::ui
