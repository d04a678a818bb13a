#include "platform/ui/caption_room.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vok::ui {
namespace {

// The width a window was last widened to, so that showing it again adds nothing.
constexpr const char* kRoomProperty = "vok_caption_room";

// A layout that sizes its window (a fixed-size dialog, a message box that fits itself to its
// layout at every change) overrides the window's minimum width: the room goes into the
// layout. False for a window without a box or grid layout.
bool widen_layout(QWidget& window, int wanted) {
  QLayout* layout = window.layout();
  if (layout == nullptr) return false;
  const QMargins margins = layout->contentsMargins();
  const int inner = wanted - margins.left() - margins.right();
  auto* box = qobject_cast<QBoxLayout*>(layout);
  auto* grid = qobject_cast<QGridLayout*>(layout);
  if (box != nullptr && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop))
    box->addStrut(inner);
  else if (grid != nullptr)
    grid->addItem(new QSpacerItem(inner, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  std::max(1, grid->columnCount()));
  else
    return false;
  layout->activate();  // now, so that a window about to be shown appears at its new size
  return true;
}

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
  if (window.property(kRoomProperty).toInt() >= wanted) return;
  window.setProperty(kRoomProperty, wanted);
  if (!widen_layout(window, wanted) && window.minimumWidth() < wanted) window.setMinimumWidth(wanted);
  if (window.width() < wanted) window.resize(wanted, window.height());
}

void keep_captions_whole(QCoreApplication& app) { app.installEventFilter(new CaptionRoom(&app)); }

}  // namespace vok::ui
