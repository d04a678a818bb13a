/*
 * Builds main windows from an options struct and checks what Qt reports about them: frame, colour,
 * status bar, icon, close behaviour and layout. Each test starts from the same basic frame and
 * changes what it needs. Tests that depend on visibility or layout show the window first, because
 * Qt settles both at that point.
 */
#include "platform/ui/application_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStatusBar>

#include "platform/ui/qt_text.h"
#include "tests/support/temp_folder.h"

namespace vok::ui {
namespace {

ApplicationWindowOptions report_generator_frame() {
  return {.caption = "Generador de Reportes VOK v3.05 ---> 28/12/2018 ",
          .width = 800,
          .height = 614,
          .background = QColor(165, 195, 239)};
}

TEST(ApplicationWindow, FixedFrameWithCaptionAndColour) {
  ApplicationWindow window(report_generator_frame());
  // The caption's trailing space is part of the expected title and must not be trimmed.
  EXPECT_EQ(window.windowTitle(), QString("Generador de Reportes VOK v3.05 ---> 28/12/2018 "));
  EXPECT_EQ(window.size(), QSize(800, 614));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowTitleHint));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(window.grab().toImage().pixelColor(400, 300), QColor(165, 195, 239));
  EXPECT_EQ(window.findChild<QStatusBar*>(), nullptr);
}

TEST(ApplicationWindow, StatusBarOnRequest) {
  ApplicationWindowOptions options = report_generator_frame();
  options.status_bar = true;
  ApplicationWindow window(options);
  window.show();
  ASSERT_NE(window.findChild<QStatusBar*>(), nullptr);
  // A child widget counts as visible only when its window is shown too, hence the show above.
  EXPECT_TRUE(window.findChild<QStatusBar*>()->isVisible());
}

TEST(ApplicationWindow, IconOnlyFromAReadablePicture) {
  fixtures::TempFolder folder;
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(path_to_qstring(folder / "VOK.png"), "PNG"));

  ApplicationWindowOptions options = report_generator_frame();
  // No file of this name was written. The window must still be built, merely without an icon.
  options.icon_file = folder / "VOK.ICO";
  EXPECT_TRUE(ApplicationWindow(options).windowIcon().isNull());
  options.icon_file = folder / "VOK.png";
  EXPECT_FALSE(ApplicationWindow(options).windowIcon().isNull());
}

TEST(ApplicationWindow, CloseHookDecidesWhetherTheWindowCloses) {
  struct Case {
    const char* name;
    bool has_hook;
    bool answer;
    bool hook_removes_itself;
    bool closes;
  };
  const Case cases[] = {
      {"hook refuses", true, false, false, false},
      {"hook accepts", true, true, false, true},
      {"hook removes itself and accepts", true, true, true, true},
      {"no hook", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApplicationWindow window(report_generator_frame());
    int runs = 0;
    if (c.has_hook) {
      window.set_close_hook([&] {
        ++runs;
        // Replacing the hook while it runs must not destroy the closure being executed: the next
        // line still reads the answer through its captures.
        if (c.hook_removes_itself) window.set_close_hook({});
        return c.answer;
      });
    }
    window.show();
    // QWidget::close returns whether the close was accepted, so a refusing hook gives false and
    // leaves the window visible.
    EXPECT_EQ(window.close(), c.closes);
    EXPECT_EQ(window.isVisible(), !c.closes);
    EXPECT_EQ(runs, c.has_hook ? 1 : 0);
  }
}

TEST(ApplicationWindow, MainWidgetFillsTheClientArea) {
  ApplicationWindow window(report_generator_frame());
  // Created without a parent. Once it is placed under the window, Qt deletes it together with the
  // window.
  auto* main = new QWidget;
  window.set_main_widget(main);
  window.show();
  EXPECT_TRUE(window.isAncestorOf(main));
  EXPECT_EQ(main->size(), window.centralWidget()->size());
}

}  // namespace
}  // namespace vok::ui
