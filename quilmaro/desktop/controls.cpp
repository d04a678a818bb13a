/*
 * Creates Qt widgets at fixed positions and paints a window's background picture. Each widget gets
 * its parent on creation, so Qt deletes it together with that parent.
 */
#include "quilmaro/desktop/controls.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "platform/ui/qt_text.h"

namespace vok::quilmaro {

QLabel* add_label(QWidget* parent, const char* text, QRect geometry) {
  auto* l = new QLabel(ui::to_qstring(text), parent);
  l->setGeometry(geometry);
  return l;
}

QFrame* add_container(QWidget* parent, const char* name, QRect geometry) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QString::fromLatin1(name));
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setGeometry(geometry);
  return frame;
}

QComboBox* add_list(QWidget* parent, const char* name, QRect geometry) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(geometry);
  return c;
}

void paint_background(QWidget& window, const QPixmap& background) {
  if (background.isNull()) return;
  QPainter painter(&window);
  // Drawing into the window's rectangle scales the picture to the current size, without keeping
  // its proportions.
  painter.drawPixmap(window.rect(), background);
}

}  // namespace vok::quilmaro
