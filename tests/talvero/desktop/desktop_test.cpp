// The program on its real windows, offscreen: it starts, shows its frame and ends through
// Finaliza when the user closes the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "talvero/desktop/qt_frontend.h"
#include "talvero/shell/program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_folder.h"
#include "tests/talvero/shell/recorders.h"

namespace vok::talvero {
namespace {

TEST(Desktop, StartsShowsItsFrameAndEndsThroughFinaliza) {
  fixtures::TempFolder tmp;
  const auto program_folder = tmp / "talvero";
  for (const char* idx : {"dpto.idx", "bypass.idx", "mstrpers.idx"}) file_bytes::write(program_folder / "Datos" / idx, "");
  file_bytes::write(tmp / "C/brenvale/brenvale.exe", "");
  files::DriveMap drives;
  drives.map('C', tmp / "C");

  fixtures::RecordingUi user;
  Session session(user, drives);
  ShowProcedures shows;
  testing::RecordingStarter starter;
  reg::Launcher launcher(drives, starter);
  const ApplicationWindowLook look{std::string(kApplicationCaption), kApplicationWidth, kApplicationHeight,
                                   kApplicationBackground, program_folder / "VOK.ICO"};
  ui::ApplicationWindow window(window_options(look));
  QtFrontend frontend(window, session, program_folder / "acerca de.png", std::chrono::milliseconds(5));
  Program program(session, frontend, shows, launcher);
  frontend.on_main_window_destroyed([&program] { program.Finaliza(); });

  QString caption;
  QSize size;
  QTimer watch;
  // Once the frame shows (after the splash box), the user closes it.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    watch.stop();
    caption = window.windowTitle();
    size = window.size();
    window.close();
  });
  watch.start(5);
  program.run(program_folder);

  EXPECT_EQ(caption, QString::fromUtf8("Generador de Reportes VOK v3.05 ---> 28/12/2018 "));
  EXPECT_EQ(size, QSize(800, 614));
  const std::string saved = file_bytes::read(program_folder / "talvero.mem");
  EXPECT_NE(saved.find("_vmambitoeess"), std::string::npos);
  ASSERT_EQ(starter.starts.size(), 1u);

  window.set_main_widget(nullptr);  // the main window's destruction runs Finaliza again
  EXPECT_EQ(file_bytes::read(program_folder / "talvero.mem"), saved);
  EXPECT_EQ(starter.starts.size(), 1u);
  EXPECT_TRUE(user.messages.empty());
}

}  // namespace
}  // namespace vok::talvero
