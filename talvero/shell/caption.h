#pragma once
// The program's caption: the application window's title, the title of a box asked without
// one, and the name and version the about picture shows.

#include <string_view>

namespace vok::talvero {

inline constexpr std::string_view kApplicationCaption = "Generador de Reportes VOK v3.05 ---> 28/12/2018 ";

}  // namespace vok::talvero
