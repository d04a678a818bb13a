/*
 * Builds a fixed-size window around one picture and gives it a short life. The constructor lays
 * out the picture and prepares a timer without starting it; showEvent centres the window and
 * starts the countdown, whose timeout closes the window and thereby deletes it.
 */
#include "quilmaro/desktop/acerca.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace vok::quilmaro {

Acerca::Acerca(const std::filesystem::path& picture, const std::filesystem::path& icon, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      close_timer_(new QTimer(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Acerca del sistema..."));
  setWindowIcon(QIcon(ui::path_to_qstring(icon)));
  auto* content = new QLabel(this);
  content->setPixmap(QPixmap(ui::path_to_qstring(picture)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  // The size hint comes from the layout, so the picture must be set and the label added before it
  // is read.
  setFixedSize(sizeHint());
  close_timer_->setSingleShot(true);
  close_timer_->setInterval(kAcercaMilliseconds);
  connect(close_timer_, &QTimer::timeout, this, &QWidget::close);
}

void Acerca::showEvent(QShowEvent* event) {
  QRect frame = frameGeometry();
  frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  move(frame.topLeft());
  close_timer_->start();
  QWidget::showEvent(event);
}

}  // namespace vok::quilmaro
