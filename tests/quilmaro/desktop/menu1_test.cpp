// The menu bar menu1 on Qt: its pads, bars, access keys and disabled states.

#include "quilmaro/desktop/menu1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "tests/quilmaro/desktop/desktop_fixture.h"

namespace vok::quilmaro::testing {
namespace {

// SetUp opens principal without calling program.run(), so no event loop runs here and each
// trigger() has done its work by the time it returns.
class Menu1Test : public DesktopTest {
 protected:
  void SetUp() override { open_on_qt(); }
  // Dereferences unchecked, so call it only once open_on_qt() has run.
  Menu1& menu() { return *frontend.menu(); }
};

TEST_F(Menu1Test, HasThreePadsWithTheirBarsAndAccessKeys) {
  QStringList pads;
  // text() keeps the ampersand that marks the access key: "A&yuda" answers to Alt+Y, not Alt+A.
  for (QAction* pad : window.menuBar()->actions()) pads << pad->text();
  EXPECT_EQ(pads, (QStringList{"&Archivo", "&Opciones", "A&yuda"}));
  // Qt draws what follows the tab in the shortcut column, but that is only text; the working key
  // is checked separately.
  EXPECT_EQ(menu().salir()->text(), "Salir\tALT+F4");
  EXPECT_EQ(menu().salir()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
  QStringList opciones;
  // A separator is written as "-" so that its position is compared too.
  for (QAction* bar : menu().opciones()->actions()) opciones << (bar->isSeparator() ? "-" : bar->text());
  EXPECT_EQ(opciones, (QStringList{"Actualizar Tablas de Establecimientos", "-",
                                   QString::fromUtf8("Resultados, Evaluación y Corrección")}));
  EXPECT_EQ(menu().acerca()->text(), "Acerca del sistema");
  EXPECT_TRUE(menu().salir()->isEnabled() && menu().acerca()->isEnabled());
  EXPECT_FALSE(menu().resultados()->isEnabled());
}

TEST_F(Menu1Test, TheRefreshIsDisabledUntilDotsIsPressed) {
  // Must hold first, since trigger() does nothing on a disabled action.
  ASSERT_TRUE(menu().refresh()->isEnabled());
  menu().refresh()->trigger();
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "Actualización Completada!!");
  EXPECT_FALSE(menu().refresh()->isEnabled());
  session.state.bandindex = false;  // what "..." does
  // Emitted by hand in place of opening the pad, after the flag has changed.
  Q_EMIT menu().opciones()->aboutToShow();
  EXPECT_TRUE(menu().refresh()->isEnabled());
  EXPECT_FALSE(menu().resultados()->isEnabled());
}

TEST_F(Menu1Test, SalirAnsweredNoLeavesTheProgramRunning) {
  // Queued before the trigger, because the question is asked and answered inside it.
  ui.answers.push_back(ui::Answer::No);
  menu().salir()->trigger();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "¿Desea salir de la aplicación?");
  EXPECT_EQ(launches, 0);
}

}  // namespace
}  // namespace vok::quilmaro::testing
