#include "platform/ui/caption_room.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>

namespace vok::ui {
namespace {

class CaptionRoom final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog != nullptr && dialog->isWindow() && !dialog->windowFlags().testFlag(Qt::FramelessWindowHint))
        keep_caption_whole(*dialog);
    }
    return false;
  }
};

}  // namespace

void keep_caption_whole(QWidget& window) {
  if (window.windowTitle().isEmpty()) return;
  QFont font = window.font();
  font.setBold(true);  // most title bars draw their caption bold
  const int wanted = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
  if (window.minimumWidth() < wanted) window.setMinimumWidth(wanted);
  if (window.width() < wanted) window.resize(wanted, window.height());
}

void keep_captions_whole(QCoreApplication& app) { app.installEventFilter(new CaptionRoom(&app)); }

}  // namespace vok::ui
