/*
 * Opens a SplashBox modally and checks what it shows with and without its picture file. Both tests
 * go through run_box, which looks at the box from inside its event loop, presses Escape and
 * returns what it saw as a Seen. Nothing here closes the box: exec() returns when the box ends
 * itself after close_after.
 */
#include "platform/ui/splash_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "platform/ui/qt_text.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

using namespace std::chrono_literals;

struct Seen {
  bool modal_and_shown = false;
  bool frameless = false;
  bool open_after_escape = false;
  QString text;
  QSize picture_size;
};

// Runs the box and records what it showed while it was open.
Seen run_box(const SplashBoxOptions& options) {
  SplashBox box(options);
  Seen seen;
  // Queued before exec() because that call blocks; the callback runs in the loop it starts. The
  // references to `box` and `seen` hold, as both outlive exec().
  QTimer::singleShot(0, [&] {
    seen.modal_and_shown = QApplication::activeModalWidget() == &box;
    seen.frameless = box.windowFlags().testFlag(Qt::FramelessWindowHint);
    auto* label = box.findChild<QLabel*>();
    seen.text = label->text();
    seen.picture_size = label->pixmap().size();
    QTest::keyClick(&box, Qt::Key_Escape);
    seen.open_after_escape = box.isVisible();
  });
  box.exec();
  return seen;
}

TEST(SplashBox, MissingPictureShowsCaptionAndClosesItself) {
  fixtures::TempFolder folder;
  Seen seen = run_box({.caption = "Acerca del sistema...", .picture = folder / "acerca de.png", .close_after = 5ms});
  EXPECT_TRUE(seen.modal_and_shown);
  EXPECT_TRUE(seen.frameless);
  EXPECT_TRUE(seen.open_after_escape);
  EXPECT_EQ(seen.text, "Acerca del sistema...");
}

TEST(SplashBox, ShowsThePicture) {
  fixtures::TempFolder folder;
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(path_to_qstring(folder / "acerca de.png")));
  Seen seen = run_box({.caption = "Acerca del sistema...", .picture = folder / "acerca de.png", .close_after = 5ms});
  EXPECT_EQ(seen.picture_size, QSize(40, 30));
  EXPECT_TRUE(seen.text.isEmpty());
}

}  // namespace
}  // namespace vok::ui
