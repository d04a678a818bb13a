#pragma once
// Controls placed by position, as quilmaro's windows lay them out over their pictures.

#include <QRect>

class QComboBox;
class QPixmap;
class QFrame;
class QLabel;
class QWidget;

namespace vok::quilmaro {

// A label showing `text` (UTF-8) at `geometry` inside `parent`.
QLabel* add_label(QWidget* parent, const char* text, QRect geometry);
// A framed container named `name` at `geometry` inside `parent`.
QFrame* add_container(QWidget* parent, const char* name, QRect geometry);
// A drop-down list named `name` at `geometry` inside `parent`.
QComboBox* add_list(QWidget* parent, const char* name, QRect geometry);
// Paints `background` over the whole of `window`, from its paint event; a null picture paints nothing.
void paint_background(QWidget& window, const QPixmap& background);

}  // namespace vok::quilmaro
