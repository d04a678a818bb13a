/*
 * Both waits run a local QEventLoop that a timer quits, so control returns here without blocking
 * the thread. The first also filters the whole application's events, and its watch quits the same
 * loop early; the second leaves input out of the loop's processing.
 */
#include "platform/ui/user_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace vok::ui {
namespace {

// Watches every object of the application for the first key press or click.
class UserInputWatch : public QObject {
 public:
  explicit UserInputWatch(QEventLoop& loop) : loop_(loop) {}
  bool seen() const { return seen_; }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
        seen_ = true;
        loop_.quit();
        // True stops the event here, so the widget it was sent to never receives it.
        return true;
      default:
        return false;
    }
  }

 private:
  QEventLoop& loop_;
  bool seen_ = false;
};

}  // namespace

WaitEnd wait_for_user(std::chrono::milliseconds limit) {
  QEventLoop loop;
  UserInputWatch watch(loop);
  QCoreApplication::instance()->installEventFilter(&watch);
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer.start(limit);
  loop.exec();
  QCoreApplication::instance()->removeEventFilter(&watch);
  // The loop ends the same way for both causes; only the watch's flag tells them apart.
  return watch.seen() ? WaitEnd::User : WaitEnd::Timeout;
}

void wait_without_input(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace vok::ui
