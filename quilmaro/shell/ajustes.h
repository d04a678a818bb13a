#pragma once
// The root's settings file ajustes.txt: settings of an installation that the program reads
// and never writes. One "name = value" a line; '#' starts a comment line; blank lines are
// skipped; names compare without regard to case.

#include <optional>
#include <string>
#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kAjustesFile = "ajustes.txt";
// The key code that switches the results window to the administrator mode.
inline constexpr std::string_view kClaveAdministrador = "clave_administrador";

// The value of setting `name` in rutamatriz's ajustes.txt, trimmed; nullopt when the file
// or the setting is missing.
std::optional<std::string> read_setting(const Session& session, std::string_view name);

// The administrator key code; nullopt when it is not set or not a whole number, and then no
// key switches the mode.
std::optional<int> admin_key_code(const Session& session);

}  // namespace vok::quilmaro
