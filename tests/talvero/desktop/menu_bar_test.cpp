// The menu bar offscreen: its pads, the prompts the scope and filter procedures rewrite,
// and commands run with their arguments through the error box's runner.

#include "talvero/desktop/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "talvero/desktop/importar_dialog.h"
#include "talvero/desktop/proc_inmuni_dialog.h"
#include "talvero/desktop/qt_frontend.h"
#include "talvero/menu/filter_commands.h"
#include "talvero/menu/vok_menu.h"
#include "tests/talvero/filters/fake_dialogs.h"

namespace vok::talvero::testing {
namespace {

// Builds the menu bar from the program's menu table and checks its pads, prompts and commands.
// Triggering a bar looks its command up in the registry and runs it through the runner, which
// notes the name; the scope and filter procedures then rewrite prompts, bold and enabled state,
// and the bar's actions follow. Commands have to be registered before the bar is built, since a
// bar without a registered command is disabled. The last test goes through the same steps with the
// frontend and a real application window.
struct MenuFixture : FiltrosFixture {
  MenuFixture() {
    menu::add_scope_and_filter_commands(commands, filtros);
    // Stands in for a report: it only keeps the argument, which is enough to tell apart the bars
    // that share this command.
    commands.add("r_morb", [this](std::string_view argument) { report_arguments.emplace_back(argument); });
  }
  // Built on first use, so that a test can register more commands first.
  MenuBar& menu_bar() {
    if (!bar) {
      // Before `::` the word `menu` names the namespace; alone, as the fourth argument, it is the
      // fixture's inherited member, the one whose prompts the procedures rewrite.
      bar = std::make_unique<MenuBar>(widget, menu::vok_menu(), commands, menu,
                                      [this](std::string_view name, const std::function<void()>& work) {
                                        run_names.emplace_back(name);
                                        work();
                                        return true;
                                      });
    }
    return *bar;
  }
  // Bars are numbered from 1, whereas Qt's `actions()` counts from 0: bar 2 of "ambito" is
  // `actions()[1]`.
  QAction* action(std::string_view popup, int number) { return menu_bar().action(popup, number); }
  bool action_bold(std::string_view popup, int number) { return action(popup, number)->font().bold(); }

  menu::CommandRegistry commands;
  std::vector<std::string> report_arguments;
  std::vector<std::string> run_names;
  // Comes before `bar` so that the `MenuBar` is destroyed while the widget and the registry it was
  // given still exist.
  QMenuBar widget;
  std::unique_ptr<MenuBar> bar;
};

TEST(MenuBar, ShowsTheFivePadsWithTheirKeysAndNothingOfBucal) {
  MenuFixture f;
  // Called only to build the bar, as the checks below read the widget directly.
  f.menu_bar();
  QStringList titles;
  for (QAction* pad : f.widget.actions()) titles << pad->text();
  EXPECT_EQ(titles, (QStringList{"&Ambito", "&Filtro", "&Reportes", "&Utilitarios", "&Ayuda"}));
  EXPECT_EQ(f.widget.actions()[0]->menu()->objectName(), "ambito");
  EXPECT_EQ(f.widget.findChild<QMenu*>("bucal"), nullptr);
  EXPECT_NE(f.widget.findChild<QMenu*>("inmunizacive"), nullptr);

  QMenu* estrategia = f.menu_bar().popup_menu("estrategia");
  ASSERT_NE(estrategia, nullptr);
  EXPECT_EQ(estrategia->actions()[14]->text(), QString::fromUtf8("Medicina Alternativa"));
  EXPECT_TRUE(estrategia->actions()[15]->isSeparator());
  // Qt draws what follows the tab in the shortcut column of the menu.
  EXPECT_EQ(f.action("ambito", 16)->text(), "Salir\tALT+F4");
  EXPECT_EQ(f.action("utilitario", 3)->statusTip(),
            "Permite actualizar las tablas Diresa/Disa, Dpto, ServiSal, Profesio, Tabdiag, TabEtniia, etc.");
  EXPECT_TRUE(f.action("profesiona", 2)->font().italic());
}

TEST(MenuBar, AScopeChangeRewritesItsPromptInBoldAndKeepsTheSubmenu) {
  MenuFixture f;
  // One blank after the colon is the menu table's own prompt, two are what `p_Ambito1` writes, so
  // the pair of checks shows that the rewrite reached the action.
  EXPECT_EQ(f.action("ambito", 2)->text(), "   DIRESA/DISA : - - -");
  f.filtros.p_Ambito1();
  EXPECT_EQ(f.action("ambito", 2)->text(), "   DIRESA/DISA :  - - -");
  EXPECT_FALSE(f.action_bold("ambito", 2));

  f.dialogs.answers[Picker::hdisa] = "34;" + padded("LIMA SUR & CALLAO", 40);
  f.action("diresa", 1)->trigger();
  EXPECT_EQ(f.run_names, std::vector<std::string>{"ZonaTrab"});
  EXPECT_EQ(f.dialogs.opened, std::vector<Picker>{Picker::hdisa});
  // The ampersand in the name is doubled, because Qt would take a single one as the mark of an
  // access key and not show it.
  EXPECT_EQ(f.action("ambito", 2)->text(), "   DIRESA/DISA :  LIMA SUR && CALLAO");
  EXPECT_TRUE(f.action_bold("ambito", 2));
  // The rewrite changes the action in place: it keeps its submenu and its position in the popup.
  EXPECT_EQ(f.action("ambito", 2)->menu(), f.menu_bar().popup_menu("diresa"));
  EXPECT_EQ(f.menu_bar().popup_menu("ambito")->actions()[1], f.action("ambito", 2));

  f.filtros.p_DisaNo();
  EXPECT_EQ(f.action("ambito", 2)->text(), "   DIRESA/DISA :  - - -");
  EXPECT_FALSE(f.action_bold("ambito", 2));
}

TEST(MenuBar, TheEstablishmentTypeBarIsDisabledWhileTheScopeIsOneEstablishment) {
  MenuFixture f;
  f.filtros.p_Ambito1();
  f.action("tipodeesta", 4)->trigger();
  EXPECT_EQ(f.action("ambito", 11)->text(), "Tipo de Establecimiento :  SOLO HOSPITALES");
  EXPECT_TRUE(f.action_bold("ambito", 11));
  EXPECT_TRUE(f.action("ambito", 11)->isEnabled());

  // Choosing one establishment also drops the type chosen above: the prompt goes back to "- - -"
  // and its bar is disabled until `p_EstablecimientoNo` clears the establishment.
  f.dialogs.answers[Picker::hestable] = "34;" + padded("LIMA SUR", 40) + ";02;" + padded("RED VILLA", 40) + ";05;" +
                                        padded("MR SAN JUAN", 40) + ";000001234;" + padded("CS ALFA", 100);
  f.action("establecim", 1)->trigger();
  EXPECT_EQ(f.action("ambito", 12)->text(), "Establecimiento :  CS ALFA");
  EXPECT_EQ(f.action("ambito", 11)->text(), "Tipo de Establecimiento :  - - -");
  EXPECT_FALSE(f.action("ambito", 11)->isEnabled());

  f.filtros.p_EstablecimientoNo();
  EXPECT_TRUE(f.action("ambito", 11)->isEnabled());
}

TEST(MenuBar, ARegisteredReportRunsWithItsArgumentAndAnUnregisteredOneIsDisabled) {
  MenuFixture f;
  // Bars 1 and 3 run the same command and differ only in the argument from the menu table, 10301
  // and 10303.
  f.action("morbilidad", 1)->trigger();
  f.action("morbilidad", 3)->trigger();
  EXPECT_EQ(f.report_arguments, (std::vector<std::string>{"10301", "10303"}));
  EXPECT_EQ(f.run_names, (std::vector<std::string>{"r_morb", "r_morb"}));

  // The first element is written out as `std::pair` to give the list its type; the braced ones
  // after it convert to that type.
  for (const auto& [popup, number] : {std::pair{"metax", 4}, {"generales", 3}, {"morbilidad", 6}, {"utilitario", 5},
                                      {"utilitario", 8}, {"epidemia", 1}, {"ambito", 1}}) {
    EXPECT_FALSE(f.action(popup, number)->isEnabled()) << popup << " " << number;
  }
  EXPECT_TRUE(f.action("filtro", 3)->isEnabled());
  EXPECT_TRUE(f.action("reportes", 7)->isEnabled());
}

TEST(MenuBar, TheFrontendBuildsItOnTheApplicationWindowWithTheGivenCommands) {
  MenuFixture f;
  bool about = false;
  f.commands.add("acerca", [&about] { about = true; });
  ui::ApplicationWindow window(ui::ApplicationWindowOptions{"talvero", 800, 614, QColor(), {}, true});
  QtFrontend frontend(window, f.folder.session, f.folder.root() / "acerca de.png", std::chrono::milliseconds(1));
  // The command needs the frontend, so it joins the registry only once the frontend exists, and
  // still before the menu is built.
  f.commands.add("proc_inmuni", [&frontend] { frontend.open_proc_inmuni(); });
  // Without commands `build_menu` has nothing to connect: it creates no bar and leaves the
  // window's menu empty. The second call, after `set_commands`, builds the five pads.
  frontend.build_menu();
  EXPECT_EQ(frontend.menu_bar(), nullptr);
  EXPECT_TRUE(window.menuBar()->actions().isEmpty());

  std::vector<std::string> names;
  // The runner is handed over before the menu is built, and "acerca" must arrive through it.
  frontend.run_commands_through([&names](std::string_view name, const std::function<void()>& work) {
    names.emplace_back(name);
    work();
    return true;
  });
  frontend.set_commands(f.commands);
  frontend.build_menu();
  ASSERT_NE(frontend.menu_bar(), nullptr);
  EXPECT_EQ(window.menuBar()->actions().size(), 5);
  frontend.menu_bar()->action("ayuda", 1)->trigger();
  EXPECT_TRUE(about);
  EXPECT_EQ(names, std::vector<std::string>{"acerca"});

  // Called directly, not from the menu. The dialog is then looked up among the window's children,
  // so it has to be created with the window as its parent.
  frontend.open_import();
  const auto* importar = window.findChild<ImportarDialog*>();
  ASSERT_NE(importar, nullptr);
  EXPECT_TRUE(importar->isVisible());
  EXPECT_FALSE(importar->isModal());

  // "Procesar Comparativo QOTA y JUX" opens the reconciliation's launcher, modeless.
  QAction* reconcile = frontend.menu_bar()->action("utilitario", 10);
  // Enabled only because "proc_inmuni" was registered above, before the menu was built.
  ASSERT_TRUE(reconcile->isEnabled());
  reconcile->trigger();
  const auto* launcher = window.findChild<ProcInmuniDialog*>();
  ASSERT_NE(launcher, nullptr);
  EXPECT_TRUE(launcher->isVisible());
  EXPECT_FALSE(launcher->isModal());
}

}  // namespace
}  // namespace vok::talvero::testing
