#include "platform/ui/qt_user_interface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "platform/ui/browse_window.h"
#include "platform/ui/caption_room.h"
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
    case Buttons::RetryCancel:
      return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, true, Answer::Cancel};
  }
  return {QMessageBox::Ok, QMessageBox::Ok, true, Answer::Ok};
}

// The program speaks Spanish: every button of its boxes says so, whatever Qt's language.
void name_buttons(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, const char*> names[] = {
      {QMessageBox::Ok, "Aceptar"},    {QMessageBox::Cancel, "Cancelar"},  {QMessageBox::Yes, "Sí"},
      {QMessageBox::No, "No"},         {QMessageBox::Abort, "Anular"},     {QMessageBox::Retry, "Reintentar"},
      {QMessageBox::Ignore, "Omitir"},
  };
  for (const auto& [which, name] : names)
    if (QAbstractButton* button = box.button(which)) button->setText(QString::fromUtf8(name));
}

bool stays_on_top(const QWidget* window) {
  return window != nullptr && window->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Shows `window`, which belongs to `owner`, above it and with the focus: a window opened
// from an always-on-top dialog stays on top too, and one that ends a command must not open
// beneath the spreadsheet application the command started.
void show_in_front(QWidget& window, QWidget* owner) {
  if (stays_on_top(owner)) window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (owner != nullptr && owner->window()->windowHandle() != nullptr) {
    window.winId();
    window.windowHandle()->setTransientParent(owner->window()->windowHandle());
  }
  window.show();
  window.raise();
  window.activateWindow();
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

constexpr Qt::WindowFlags kStatusWindowFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;

std::unique_ptr<QLabel> make_status_window() {
  auto label = std::make_unique<QLabel>();
  label->setWindowFlags(kStatusWindowFlags);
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

// A text shown without waiting goes at the user's next key press or click, as the
// status texts of the register's programs always have; the event goes on as it came. It
// also notes the program's windows as they become active.
class QtUserInterface::InputWatch final : public QObject {
 public:
  explicit InputWatch(QtUserInterface& ui) : ui_(ui) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        if (auto* w = qobject_cast<QWidget*>(watched); w != nullptr && w->isWindow()) ui_.note_activated(w);
        break;
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
        if (!ui_.waiting_ && ui_.status_window_->isVisible()) ui_.clear_status();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QtUserInterface& ui_;
};

QtUserInterface::QtUserInterface(QWidget* anchor, QString caption)
    : anchor_(anchor),
      caption_(std::move(caption)),
      status_window_(make_status_window()),
      input_watch_(std::make_unique<InputWatch>(*this)) {
  QCoreApplication::instance()->installEventFilter(input_watch_.get());
}

QtUserInterface::~QtUserInterface() { QCoreApplication::instance()->removeEventFilter(input_watch_.get()); }

// The window the user is working in: a modal dialog running, else the active window, else
// the window the previous box or grid belonged to while it is shown (the box just closed
// took the activation with it, and the window system gives it back only later), else the
// window active last that still shows (between a dialog's closing and the window system's
// activating the window it came from no window is active), else the main window.
QWidget* QtUserInterface::owner_window() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) return active;
  if (last_owner_ && last_owner_->isVisible()) return last_owner_.data();
  for (auto last = activated_.rbegin(); last != activated_.rend(); ++last)
    if (*last && (*last)->isVisible()) return last->data();
  return anchor_.data();
}

void QtUserInterface::note_activated(QWidget* window) {
  if (window == status_window_.get()) return;
  std::erase_if(activated_, [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
  activated_.emplace_back(window);
  if (activated_.size() > kActivatedKept) activated_.erase(activated_.begin());
}

QWidget* QtUserInterface::take_owner() {
  QWidget* owner = owner_window();
  last_owner_ = owner != nullptr ? owner->window() : nullptr;
  return owner;
}

void QtUserInterface::place_status_window() {
  // Above the program's window in use and below other applications: a transient of that
  // window, on top of everything only while that window is.
  QWidget* owner = owner_window();
  const Qt::WindowFlags flags = kStatusWindowFlags | (stays_on_top(owner) ? Qt::WindowStaysOnTopHint : Qt::Widget);
  if (status_window_->windowFlags() != flags) status_window_->setWindowFlags(flags);
  if (owner != nullptr && owner->window()->windowHandle() != nullptr) {
    status_window_->winId();
    status_window_->windowHandle()->setTransientParent(owner->window()->windowHandle());
  }
  const QWidget* anchor = anchor_ ? anchor_.data() : owner;
  QRect area = anchor != nullptr && anchor->isVisible() ? anchor->geometry()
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
  waiting_ = true;
  if (seconds > 0) wait_for_user(std::chrono::seconds(seconds));
  waiting_ = false;
  clear_status();
}

void QtUserInterface::clear_status() {
  status_window_->hide();
  status_window_->clear();
}

QString QtUserInterface::shown_status() const {
  return status_window_->isVisible() ? status_window_->text() : QString();
}

const QWidget& QtUserInterface::status_window() const { return *status_window_; }

Answer QtUserInterface::message(std::string_view text, std::string_view title, Icon icon, Buttons buttons) {
  const ButtonSet set = button_set(buttons);
  QWidget* owner = take_owner();
  QMessageBox box(qt_icon(icon), title.empty() ? caption_ : to_qstring(title), to_qstring(text), set.buttons, owner);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(set.default_button);
  name_buttons(box);
  keep_caption_whole(box);
  if (!set.escape_allowed) box.installEventFilter(new EscapeBlocker(&box));
  show_in_front(box, owner);
  box.exec();
  return answer_of(box.standardButton(box.clickedButton()), set.when_closed);
}

void QtUserInterface::browse_table(const std::filesystem::path& table, std::string_view title) {
  QWidget* owner = take_owner();
  BrowseWindow window(dbf::Table::open(table, dbf::Access::ReadOnly), to_qstring(title), owner);
  window.setModal(true);  // before it is shown: exec() does not make a shown window modal
  show_in_front(window, owner);
  window.exec();
}

Handoff QtUserInterface::open_workbook(const std::filesystem::path& workbook) {
  return open_with_desktop(workbook, wait_without_input);
}

}  // namespace vok::ui
