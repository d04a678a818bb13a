#pragma once
// The menu bar `vok_menu` of talvero: the five pads, every popup with its bars, and the
// command each bar runs. Report bars run their module with the report code as argument;
// form bars name the form ("reindexa", "importar", "especifico", "proc_inmuni", "fdni")
// and the about bar the box "acerca"; "Salir" runs "Finaliza".
//
// The prompts of "ambito" bars 2-4, 7-9, 11, 12, 14 and "filtro" bars 1, 3-6 are the ones
// shown before the scope and filter procedures first rewrite them (MenuPrompts).

#include "talvero/menu/menu_model.h"

namespace vok::talvero::menu {

// The program's menu. The popup "bucal" is defined but no pad or bar opens it.
const MenuDefinition& vok_menu();

}  // namespace vok::talvero::menu
