/*
 * Builds a frameless modal dialog around one label, which holds the picture or, failing that, the
 * caption. The constructor only sets the timer up; showEvent starts it and its timeout calls
 * accept(), while reject() does nothing.
 */
#include "platform/ui/splash_box.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"

namespace vok::ui {
namespace {

constexpr QSize kPlainBoxSize(400, 240);  // size of the box when it has no picture

// A null pixmap means no picture: the path is empty or read() failed and gave a null image.
QPixmap load_picture(const std::filesystem::path& file) {
  if (file.empty()) return {};
  return QPixmap::fromImage(QImageReader(path_to_qstring(file)).read());
}

}  // namespace

SplashBox::SplashBox(const SplashBoxOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), close_timer_(new QTimer(this)) {
  setModal(true);
  setWindowTitle(to_qstring(options.caption));

  auto* label = new QLabel(this);
  label->setAlignment(Qt::AlignCenter);
  const QPixmap picture = load_picture(options.picture);
  if (picture.isNull()) {
    label->setTextFormat(Qt::PlainText);
    label->setText(to_qstring(options.caption));
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFixedSize(kPlainBoxSize);
  } else {
    label->setPixmap(picture);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  // With no margins the hint is the label's size. It is fixed before the centring below, which
  // uses size().
  setFixedSize(sizeHint());

  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  move(frame.topLeft());

  close_timer_->setSingleShot(true);
  close_timer_->setInterval(options.close_after);
  connect(close_timer_, &QTimer::timeout, this, &QDialog::accept);
}

SplashBox::~SplashBox() = default;

// QDialog turns both Escape and a window close into reject(), so an empty body keeps the box open.
void SplashBox::reject() {}

void SplashBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  close_timer_->start();
}

}  // namespace vok::ui
