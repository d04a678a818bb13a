#pragma once
// The login dialog `login` without a screen: the check of a user name and a password
// against Datos\usuarios.dbf (fields usr_logi and usr_pass), and what its two buttons do.
// The table keeps the passwords as typed; they are compared here and go nowhere else.

#include <filesystem>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// Characters the user-name and password boxes hold (typed in capitals).
inline constexpr int kLoginTextLength = 12;
inline constexpr std::string_view kLoginRefused = "El Nombre de usuario o la Contraseña no es válida";

// True when the first row of the user table `usuarios` (deleted rows aside) whose usr_logi
// equals `user_name` holds `password` in usr_pass. Both comparisons are exact, trailing
// blanks aside; a later row with the same login name is never tried. Texts are UTF-8, as
// the boxes hold them. Throws dbf::TableError when the table can't be opened or lacks a field.
bool login_valid(const std::filesystem::path& usuarios, std::string_view user_name, std::string_view password);

// "Aceptar": checks the boxes against usuarios.dbf of _pathdatos. On success closes every
// open table and returns true; else shows kLoginRefused with ui.status (no waiting) and
// returns false. Throws as login_valid does.
bool login_aceptar(Session& session, std::string_view user_name, std::string_view password);

// "Cancelar": empties _pathraiz, which is how the dialog's opener learns of the cancel.
void login_cancelar(State& state);

}  // namespace vok::talvero
