/*
 * Builds a fixed-size main window and sends each way of ending it through one replaceable hook. A
 * user's close and a session end heed the hook's answer; the event loop's end only runs it. The
 * hook stays installed after a close it allowed, so it can run again when the application quits.
 */
#include "platform/ui/application_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace vok::ui {
namespace {

// Paints its colour itself, so that the colour does not pass to the widgets it holds.
class Desk : public QWidget {
 public:
  explicit Desk(QColor colour) : colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

QIcon load_icon(const std::filesystem::path& file) {
  if (file.empty()) return {};
  const QString name = path_to_qstring(file);
  // QIcon may put off loading its file, so a null icon would not reliably show a bad one; the
  // reader looks first.
  if (!QImageReader(name).canRead()) return {};
  return QIcon(name);
}

}  // namespace

ApplicationWindow::ApplicationWindow(const ApplicationWindowOptions& options) : desk_(new Desk(options.background)) {
  // CustomizeWindowHint drops the default title bar buttons, so the maximise button is absent
  // because it isn't listed.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(to_qstring(options.caption));
  setWindowIcon(load_icon(options.icon_file));
  auto* layout = new QVBoxLayout(desk_);
  layout->setContentsMargins(0, 0, 0, 0);
  setCentralWidget(desk_);
  if (options.status_bar) statusBar();
  // The size includes the menu bar and status bar, which take their height from the client area.
  setFixedSize(options.width, options.height);

  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  move(frame.topLeft());

  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    if (!run_close_hook()) manager.cancel();
  });
  // Quitting can't be refused at this point, so the answer is dropped.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { run_close_hook(); });
}

ApplicationWindow::~ApplicationWindow() = default;

void ApplicationWindow::set_close_hook(CloseHook hook) { close_hook_ = std::move(hook); }

void ApplicationWindow::set_close_action(std::function<void()> action) {
  if (!action) {
    set_close_hook({});
    return;
  }
  set_close_hook([action = std::move(action)] {
    const std::function<void()> copy = action;  // the action may replace the hook while it runs
    copy();
    return true;
  });
}

void ApplicationWindow::set_main_widget(QWidget* widget) {
  // The QPointer is null if the widget was already destroyed elsewhere, and deleting null does
  // nothing. Deletion also takes the old widget out of the layout.
  delete main_widget_;
  main_widget_ = widget;
  if (widget != nullptr) desk_->layout()->addWidget(widget);
}

void ApplicationWindow::closeEvent(QCloseEvent* event) {
  if (run_close_hook()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool ApplicationWindow::run_close_hook() {
  // A copy, because the hook may replace itself while it runs.
  CloseHook hook = close_hook_;
  return !hook || hook();
}

}  // namespace vok::ui
