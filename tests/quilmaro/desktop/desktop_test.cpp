// The program on its real windows, offscreen: it starts with principal shown and ends
// through its exit sequence when the user closes the window; the about box closes itself.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include "quilmaro/desktop/acerca.h"
#include "quilmaro/desktop/menu1.h"
#include "quilmaro/desktop/principal_window.h"
#include "tests/quilmaro/desktop/desktop_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(DesktopTest, StartsWithPrincipalShownAndEndsThroughTheExitSequence) {
  write_catalogs();
  const fs::path diagnosticos = root() / "Tablas Diagnosticos_servicios";
  file_bytes::write(diagnosticos / "cie10.dbf", "x");
  file_bytes::write(diagnosticos / "listado.dbf", "x");

  bool shown = false;
  QString caption;
  // Once the loop runs, the user closes principal with its close box.
  QTimer::singleShot(0, &window, [&] {
    shown = window.isVisible() && frontend.principal() != nullptr && frontend.principal()->isVisible();
    caption = window.windowTitle();
    window.close();
  });
  program.run(places);

  EXPECT_TRUE(shown);
  EXPECT_EQ(caption, QString::fromUtf8("Control de Calidad VOK v1.00 ---> 15/06/2020 "));
  EXPECT_FALSE(fs::exists(diagnosticos / "cie10.dbf"));
  EXPECT_FALSE(fs::exists(diagnosticos / "listado.dbf"));
  EXPECT_EQ(launches, 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DesktopTest, TheAboutBoxStaysOnTopUnmodalAndClosesItselfOnItsTimer) {
  open_on_qt();
  frontend.menu()->acerca()->trigger();
  QPointer<Acerca> box = frontend.acerca();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(box->isModal());
  EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Acerca del sistema..."));
  const Qt::WindowFlags flags = box->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  ASSERT_TRUE(box->close_timer()->isActive());
  EXPECT_TRUE(box->close_timer()->isSingleShot());
  EXPECT_EQ(box->close_timer()->interval(), 2500);

  // The timer's time is up: the box closes and goes.
  ASSERT_TRUE(QMetaObject::invokeMethod(box->close_timer(), "timeout", Qt::DirectConnection));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(box);
}

}  // namespace
}  // namespace vok::quilmaro::testing
