#pragma once
// quilmaro on its real windows, offscreen, over the register of QuilmaroTest: the frame,
// the frontend and the program, with the launcher counted.

#include <QMenuBar>

#include "platform/ui/application_window.h"
#include "quilmaro/desktop/qt_frontend.h"
#include "quilmaro/shell/program.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"

namespace vok::quilmaro::testing {

class DesktopTest : public QuilmaroTest {
 protected:
  DesktopTest() {
    frontend.set_commands({[this](std::string_view name, const std::function<void()>& work) {
                             return program.run_command(name, work);
                           },
                           [this] { program.salir(); }, [this] { ++oks; }});
  }

  // The opening sequence on the Qt frontend and principal shown, as the start does them.
  void open_on_qt() {
    write_catalogs();
    opening_sequence(session, frontend, places, [](std::string_view, const std::function<void()>& work) { work(); });
    frontend.open_principal();
  }

  const Places places{std::string(kRutamatriz), std::string(kRutabase)};
  ui::ApplicationWindow window{principal_frame_options()};
  QtFrontend frontend{window, session};
  int launches = 0, oks = 0;
  Program program{session, frontend, [this] { ++launches; }};
};

}  // namespace vok::quilmaro::testing
