// The command registry and what a bar shows: an entry is enabled exactly when its command
// is registered, a command gets its bar's argument, rewritten prompts replace the menu's.

#include "talvero/menu/command_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "talvero/menu/bar_view.h"
#include "talvero/menu/vok_menu.h"

namespace vok::talvero::menu {
namespace {

// Looks up the popup, then the bar by its number. A wrong pair throws with both values in the
// message, so a mistyped case fails by name instead of dereferencing null.
const Bar& bar_of(std::string_view popup, int number) {
  const Popup* p = vok_menu().find(popup);
  const Bar* bar = p != nullptr ? p->find(number) : nullptr;
  if (bar == nullptr) throw std::logic_error("no bar " + std::to_string(number) + " in " + std::string(popup));
  return *bar;
}

// view_bar needs the popup as well as the bar because rewritten prompts are keyed by popup name
// and bar number.
BarView view(std::string_view popup, int number, const CommandRegistry& commands, const MenuPrompts& prompts) {
  return view_bar(*vok_menu().find(popup), bar_of(popup, number), commands, prompts);
}

TEST(CommandRegistry, AnEntryCanBeChosenExactlyWhenItsCommandIsRegistered) {
  CommandRegistry commands;
  commands.add("r_morb", [](std::string_view) {});
  commands.add("fdni", [] {});
  commands.add("ZonaTrab", [](std::string_view) {});
  // Each row isolates one reason. fdni is registered above only to show that the always-disabled
  // flag on utilitario 8 wins over registration, and the submenus are choosable whatever is
  // registered beneath them.
  const struct {
    std::string_view popup;
    int bar;
    bool choosable;
  } cases[] = {
      {"morbilidad", 1, true},    // registered report
      {"metax", 4, false},        // report not registered
      {"morbilidad", 6, false},   // form not registered
      {"utilitario", 8, false},   // registered, but always disabled
      {"epidemia", 1, false},     // heading
      {"ambito", 1, false},       // heading
      {"ambito", 5, false},       // separator
      {"ambito", 2, true},        // submenu
      {"reportes", 7, true},      // a submenu of headings still opens
  };
  for (const auto& c : cases) {
    EXPECT_EQ(can_choose(bar_of(c.popup, c.bar), commands), c.choosable) << c.popup << " " << c.bar;
  }
}

TEST(CommandRegistry, ACommandGetsItsBarsArgument) {
  CommandRegistry commands;
  std::vector<std::string> runs;
  commands.add("r_morb", [&](std::string_view argument) { runs.emplace_back(argument); });
  commands.add("r_tran", [&] { runs.emplace_back("r_tran"); });
  // Bars 1 and 4 of morbilidad share the handler r_morb, so only the argument tells them apart:
  // 10301 and 10304. The third pair covers a bar with no argument, which reaches a handler taking
  // no parameters.
  for (const auto& [popup, number] : {std::pair{"morbilidad", 1}, {"morbilidad", 4}, {"generales", 9}}) {
    const MenuCommand& command = bar_of(popup, number).command;
    commands.run(command.name, command.argument);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"10301", "10304", "r_tran"}));
}

TEST(CommandRegistry, RefusesWhatItCannotRun) {
  CommandRegistry commands;
  commands.add("p_Edad", [] {});
  // A second registration under the same name is refused rather than replacing the first, and an
  // empty function is refused when it is added, not when it is run.
  EXPECT_THROW(commands.add("p_Edad", [] {}), std::logic_error);
  EXPECT_THROW(commands.add("r_vacio", CommandRegistry::Work()), std::logic_error);
  // Caught by hand because the message matters too: it has to name the command that was asked for.
  try {
    commands.run("r_inmun_fto");
    FAIL() << "an unregistered command ran";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("r_inmun_fto"), std::string::npos);
  }
  // p_Edad was added with a handler that takes no parameters, so an argument is an error instead
  // of being dropped silently.
  EXPECT_THROW(commands.run("p_Edad", "901"), std::invalid_argument);
  EXPECT_NO_THROW(commands.run("p_Edad"));
}

TEST(BarView, ARewrittenPromptReplacesTextAndStyleButNeverEnablesAnUnregisteredEntry) {
  CommandRegistry commands;
  MenuPrompts prompts;
  BarView disa = view("ambito", 2, commands, prompts);
  EXPECT_EQ(disa.text, "   DIRESA/DISA : - - -");
  EXPECT_FALSE(disa.bold);
  // Enabled although no command is registered, because this bar opens a submenu.
  EXPECT_TRUE(disa.enabled);

  prompts.set("ambito", 2, "   DIRESA/DISA :  LIMA SUR", true);
  disa = view("ambito", 2, commands, prompts);
  EXPECT_EQ(disa.text, "   DIRESA/DISA :  LIMA SUR");
  EXPECT_TRUE(disa.bold);

  prompts.set("ambito", 11, "Tipo de Establecimiento :  - - -", false);
  // Bar 11 is a submenu and would otherwise be enabled, so the false below can only come from this
  // call.
  prompts.set_enabled("ambito", 11, false);
  EXPECT_FALSE(view("ambito", 11, commands, prompts).enabled);

  // A prompt for a bar whose command is missing keeps it disabled.
  prompts.set("filtro", 3, "Edad :  Según ETAPAS DE VIDA", false);
  const BarView edad = view("filtro", 3, commands, prompts);
  EXPECT_EQ(edad.text, "Edad :  Según ETAPAS DE VIDA");
  EXPECT_FALSE(edad.enabled);

  // No prompt was set for this bar, so bold and italic come from the menu's own style.
  const BarView b40 = view("profesiona", 2, commands, prompts);
  EXPECT_TRUE(b40.bold);
  EXPECT_TRUE(b40.italic);
}

}  // namespace
}  // namespace vok::talvero::menu
