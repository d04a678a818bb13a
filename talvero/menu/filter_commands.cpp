#include "talvero/menu/filter_commands.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace vok::talvero::menu {
namespace {

int level_argument(std::string_view argument) {
  int level = 0;
  const char* end = argument.data() + argument.size();
  const auto [stop, error] = std::from_chars(argument.data(), end, level);
  if (argument.empty() || error != std::errc() || stop != end)
    throw std::invalid_argument("ZonaTrab: the scope level must be a number, not \"" + std::string(argument) + "\"");
  return level;
}

}  // namespace

void add_scope_and_filter_commands(CommandRegistry& commands, Filtros& filtros) {
  Filtros& f = filtros;
  commands.add("ZonaTrab", [&f](std::string_view level) { f.ZonaTrab(level_argument(level)); });
  commands.add("p_TipoEstablecimiento", [&f](std::string_view code) { f.p_TipoEstablecimiento(code); });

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
    commands.add(name, CommandRegistry::PlainWork([&f, procedure] { (f.*procedure)(); }));
  }
}

}  // namespace vok::talvero::menu
