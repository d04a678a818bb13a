/*
 * Puts the scope and filter procedures into the command registry, so that a bar or the headless
 * driver can run them by name. The callables hold a reference to one shared Filtros object. The
 * two commands with an argument also register an acceptance test, kept apart from the work so that
 * it can be asked without running anything. The procedures without argument are registered from a
 * table of member pointers.
 */
#include "talvero/menu/filter_commands.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "talvero/state/main_window_model.h"

namespace vok::talvero::menu {
namespace {

// The scope level the argument writes, or 0 when it is no number.
int parsed_level(std::string_view argument) {
  int level = 0;
  const char* end = argument.data() + argument.size();
  const auto [stop, error] = std::from_chars(argument.data(), end, level);
  // The number must fill the whole text: "5" gives 5, while "5a", empty text and a number too
  // large for int give 0.
  return argument.empty() || error != std::errc() || stop != end ? 0 : level;
}

int level_argument(std::string_view argument) {
  const int level = parsed_level(argument);
  // 0 also stands for a failed parse, so the text itself tells a written "0" from one.
  if (level == 0 && argument != "0")
    throw std::invalid_argument("ZonaTrab: the scope level must be a number, not \"" + std::string(argument) + "\"");
  return level;
}

}  // namespace

void add_scope_and_filter_commands(CommandRegistry& commands, Filtros& filtros) {
  Filtros& f = filtros;
  // The pickers are of the levels 2 to 11; the types, those of the main window's list.
  commands.add(
      "ZonaTrab", [&f](std::string_view level) { f.ZonaTrab(level_argument(level)); },
      [](std::string_view level) {
        // Text that is no number arrives here as 0 and fails the lower bound.
        const int number = parsed_level(level);
        return number >= 2 && number <= 11;
      });
  commands.add(
      "p_TipoEstablecimiento", [&f](std::string_view code) { f.p_TipoEstablecimiento(code); },
      [](std::string_view code) { return !combo_caption(kTipoEstablecimientoItems, code).empty(); });

  using Procedure = void (Filtros::*)();
  const struct {
    const char* name;
    Procedure procedure;
  } plain[] = {
      {"p_Servicio", &Filtros::p_Servicio},
      {"p_Servicio2", &Filtros::p_Servicio2},
      {"p_Periodo", &Filtros::p_Periodo},
      {"p_Edad", &Filtros::p_Edad},
      {"p_GrupoProfesional", &Filtros::p_GrupoProfesional},
      {"p_GrupoProfesional2", &Filtros::p_GrupoProfesional2},
      {"p_Personal", &Filtros::p_Personal},
      {"p_GrupoMedicos", &Filtros::p_GrupoMedicos},
      {"p_Financiador", &Filtros::p_Financiador},
      {"p_Financiador2", &Filtros::p_Financiador2},
      {"p_GrupoEtnico", &Filtros::p_GrupoEtnico},
      {"p_Etnia", &Filtros::p_Etnia},
      {"p_GrupoEtnico2", &Filtros::p_GrupoEtnico2},
  };
  for (const auto& [name, procedure] : plain) {
    // `procedure` is captured by value because the table ends with this function.
    commands.add(name, CommandRegistry::PlainWork([&f, procedure] { (f.*procedure)(); }));
  }
}

}  // namespace vok::talvero::menu
