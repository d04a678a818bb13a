#pragma once
// The scope and filter procedures of `filtros` as commands of the menu: "ZonaTrab" with the
// level as its argument, "p_TipoEstablecimiento" with the establishment-type code, and
// "p_Servicio", "p_Servicio2", "p_Periodo", "p_Edad", "p_GrupoProfesional",
// "p_GrupoProfesional2", "p_Personal", "p_GrupoMedicos", "p_Financiador", "p_Financiador2",
// "p_GrupoEtnico", "p_Etnia", "p_GrupoEtnico2" without argument.

#include "talvero/filters/filtros.h"
#include "talvero/menu/command_registry.h"

namespace vok::talvero::menu {

// Registers the commands above on `filtros`, which must outlive `commands`.
// "ZonaTrab" throws std::invalid_argument when its argument is not a whole number.
void add_scope_and_filter_commands(CommandRegistry& commands, Filtros& filtros);

}  // namespace vok::talvero::menu
