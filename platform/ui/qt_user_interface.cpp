#include "platform/ui/qt_user_interface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

#include "platform/ui/browse_window.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/user_wait.h"
#include "platform/ui/workbook_opener.h"

namespace vok::ui {
namespace {

constexpr int kStatusMargin = 8;  // distance of the status window from the anchor's corner

struct ButtonSet {
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button;
  bool escape_allowed;  // Escape or the close button may end the box
  Answer when_closed;   // the answer when the box ends without a button
};

ButtonSet button_set(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return {QMessageBox::Ok, QMessageBox::Ok, true, Answer::Ok};
    case Buttons::OkCancel:
      return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, true, Answer::Cancel};
    case Buttons::YesNo:
      return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, false, Answer::No};
    case Buttons::YesNoDefaultNo:
      return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No, false, Answer::No};
    case Buttons::AbortRetryIgnore:
      return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort, false,
              Answer::Ignore};
  }
  return {QMessageBox::Ok, QMessageBox::Ok, true, Answer::Ok};
}

QMessageBox::Icon qt_icon(Icon icon) {
  switch (icon) {
    case Icon::None:
      return QMessageBox::NoIcon;
    case Icon::Stop:
      return QMessageBox::Critical;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Information:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

Answer answer_of(QMessageBox::StandardButton button, Answer when_closed) {
  switch (button) {
    case QMessageBox::Ok:
      return Answer::Ok;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Abort:
      return Answer::Abort;
    case QMessageBox::Retry:
      return Answer::Retry;
    case QMessageBox::Ignore:
      return Answer::Ignore;
    default:
      return when_closed;
  }
}

// Keeps Escape and the close button from ending a box that must be answered by a button.
class EscapeBlocker : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
  }
};

std::unique_ptr<QLabel> make_status_window() {
  auto label = std::make_unique<QLabel>();
  label->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus);
  label->setAttribute(Qt::WA_ShowWithoutActivating);
  label->setObjectName(QStringLiteral("vok_status_window"));
  label->setTextFormat(Qt::PlainText);
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setMargin(kStatusMargin);
  label->setBackgroundRole(QPalette::ToolTipBase);
  label->setForegroundRole(QPalette::ToolTipText);
  label->setAutoFillBackground(true);
  return label;
}

}  // namespace

QtUserInterface::QtUserInterface(QWidget* anchor) : anchor_(anchor), status_window_(make_status_window()) {}

QtUserInterface::~QtUserInterface() = default;

QWidget* QtUserInterface::owner_window() const {
  return anchor_ ? anchor_.data() : QApplication::activeWindow();
}

void QtUserInterface::place_status_window() {
  const QWidget* owner = owner_window();
  QRect area = owner != nullptr && owner->isVisible() ? owner->geometry()
                                                      : QGuiApplication::primaryScreen()->availableGeometry();
  status_window_->adjustSize();
  status_window_->move(area.right() - status_window_->width() - kStatusMargin, area.top() + kStatusMargin);
}

void QtUserInterface::status(std::string_view text) {
  status_window_->setText(to_qstring(text));
  place_status_window();
  status_window_->show();
  status_window_->raise();
  status_window_->repaint();
  // Let the window system put it on screen; clicks and keys wait for the command to end.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUserInterface::status_wait(std::string_view text, int seconds) {
  status(text);
  if (seconds > 0) wait_for_user(std::chrono::seconds(seconds));
  clear_status();
}

void QtUserInterface::clear_status() {
  status_window_->hide();
  status_window_->clear();
}

QString QtUserInterface::shown_status() const {
  return status_window_->isVisible() ? status_window_->text() : QString();
}

Answer QtUserInterface::message(std::string_view text, std::string_view title, Icon icon, Buttons buttons) {
  const ButtonSet set = button_set(buttons);
  QMessageBox box(qt_icon(icon), to_qstring(title), to_qstring(text), set.buttons, owner_window());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(set.default_button);
  if (!set.escape_allowed) box.installEventFilter(new EscapeBlocker(&box));
  box.exec();
  return answer_of(box.standardButton(box.clickedButton()), set.when_closed);
}

void QtUserInterface::browse_table(const std::filesystem::path& table, std::string_view title) {
  BrowseWindow window(dbf::Table::open(table, dbf::Access::ReadOnly), to_qstring(title), owner_window());
  window.exec();
}

Handoff QtUserInterface::open_workbook(const std::filesystem::path& workbook) {
  return open_with_desktop(workbook, wait_without_input);
}

}  // namespace vok::ui
