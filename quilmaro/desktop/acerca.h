#pragma once
// The about box `acerca`: the picture "acerca de.png" in a small window of its own that
// stays on top of the others, is not modal and closes itself 2.5 seconds after it shows.

#include <QWidget>

#include <filesystem>

class QTimer;

namespace vok::quilmaro {

inline constexpr int kAcercaMilliseconds = 2500;

class Acerca final : public QWidget {
 public:
  // A top-level window (owned by `parent` when given) titled "Acerca del sistema...",
  // with `icon` and a title bar without minimise and maximise buttons, sized to `picture`
  // and centred on the primary screen. It deletes itself when it closes. A missing
  // picture or icon leaves the box empty or without icon.
  Acerca(const std::filesystem::path& picture, const std::filesystem::path& icon, QWidget* parent = nullptr);

  // The single-shot timer that closes the box, started each time it shows.
  QTimer* close_timer() const { return close_timer_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTimer* close_timer_;
};

}  // namespace vok::quilmaro
