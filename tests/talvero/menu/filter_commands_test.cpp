// The scope and filter procedures as menu commands.

#include "talvero/menu/filter_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "talvero/menu/vok_menu.h"
#include "tests/talvero/filters/fake_dialogs.h"

namespace vok::talvero::testing {
namespace {

struct CommandsFixture : FiltrosFixture {
  // The base class is constructed before this body runs, so filtros exists when the commands are
  // bound to it.
  CommandsFixture() { menu::add_scope_and_filter_commands(commands, filtros); }
  menu::CommandRegistry commands;
};

// Every command of the bars under `popup`, submenus included.
void commands_under(const menu::Popup& popup, std::vector<menu::MenuCommand>& out) {
  // Headings and separators add nothing. The recursion ends because the popups form a tree with no
  // way back up.
  for (const menu::Bar& bar : popup.bars) {
    if (bar.kind == menu::BarKind::command) out.push_back(bar.command);
    if (bar.kind == menu::BarKind::submenu) commands_under(*menu::vok_menu().find(bar.submenu), out);
  }
}

TEST(FilterCommands, EveryScopeAndFilterEntryOfTheMenuIsRegistered) {
  CommandsFixture f;
  std::vector<menu::MenuCommand> named;
  for (const char* popup : {"ambito", "filtro"}) commands_under(*menu::vok_menu().find(popup), named);
  // Keeps the loop below from passing on an empty or nearly empty list.
  ASSERT_GT(named.size(), 20u);
  for (const menu::MenuCommand& command : named) {
    // "Salir" runs the program's exit, which the program registers itself.
    EXPECT_EQ(f.commands.contains(command.name), command.name != "Finaliza") << command.name;
  }
}

TEST(FilterCommands, TheArgumentsReachTheProcedures) {
  CommandsFixture f;
  // The picked answer holds two code and name pairs, the names padded to 40 characters. The red
  // prompt shows the second name without its padding.
  f.dialogs.answers[Picker::hred] = "34;" + padded("LIMA SUR", 40) + ";02;" + padded("RED VILLA", 40);
  f.commands.run("ZonaTrab", "3");
  EXPECT_EQ(f.dialogs.opened, std::vector<Picker>{Picker::hred});
  EXPECT_EQ(f.settings()._vmnivel, 3);
  EXPECT_EQ(f.prompt("ambito", 3), "   Red :  RED VILLA");

  f.commands.run("p_TipoEstablecimiento", "2");
  EXPECT_EQ(f.settings()._vmtipoestablecimiento, "2");
  EXPECT_EQ(f.prompt("ambito", 11), "Tipo de Establecimiento :  SOLO CENTROS DE SALUD");

  f.commands.run("p_GrupoMedicos");
  EXPECT_TRUE(f.settings()._vmgrupomedicos);
  // Run straight after p_GrupoMedicos to show that choosing all staff clears the doctors-only
  // flag.
  f.commands.run("p_GrupoProfesional2");
  EXPECT_FALSE(f.settings()._vmgrupomedicos);
}

TEST(FilterCommands, ALevelThatIsNotANumberIsRefusedAndChangesNothing) {
  CommandsFixture f;
  // The whole text must be a number: "2a" fails on its tail and " 2" on its leading space.
  for (const char* level : {"", "2a", "dos", " 2"}) {
    EXPECT_THROW(f.commands.run("ZonaTrab", level), std::invalid_argument) << level;
  }
  EXPECT_TRUE(f.dialogs.opened.empty());
  EXPECT_EQ(f.settings()._vmnivel, 1);
}

}  // namespace
}  // namespace vok::talvero::testing
