#pragma once
// The fixed places and texts of quilmaro, and the one lock that keeps a second quilmaro
// off a root: two runs would empty each other's scratch folders.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/folder_lock.h"

namespace vok::quilmaro {

// The program's root and the register's data folder: fixed, not settings.
inline constexpr std::string_view kRutamatriz = "C:\\vok_\\";
inline constexpr std::string_view kRutabase = "C:\\VOK\\VOKV4\\VOKDAT\\";

// The error box's last line: whom the user reports the error to.
inline constexpr std::string_view kErrorReportTo = "a la PELMORA - TEKAR";

// The main window's caption: the program, its version and its release date.
inline constexpr std::string_view kCaption = "Control de Calidad VOK v1.00 ---> 15/06/2020 ";

inline constexpr std::string_view kRootLockFileName = "quilmaro.lck";

// The root's folder of the backup copies the correction save makes of the month tables.
inline constexpr std::string_view kRespaldos = "Respaldos\\";

// "La carpeta <root> está en uso por otra sesión del programa".
std::string root_in_use_text(std::string_view root);

// Takes the root `root` (a host folder, created when missing) for this run; empty when
// another quilmaro holds it. Throws files::FileError when the lock file can't be made.
std::optional<files::FolderLock> take_root(const std::filesystem::path& root);

// The folders of the root that the installation ships, by their names under the root.
inline constexpr std::string_view kRootFolders[] = {
    "Tablas Ubigeo_tiempo", "Tablas Establecimientos", "Tablas Diagnosticos_servicios", "Tablas Calidad",
    "Tablas Calidad/Indicadores", "Temp", "Exportados", "Revision", "Informes", "imagenes"};

// Makes the folders of kRootFolders that `root` (a host folder) lacks. Throws
// files::FileError when one can't be made.
void lay_out_root(const std::filesystem::path& root);

// Sets what the whole run relies on: "." as the decimal point whatever the user's locale.
// Hidden deleted rows and the text comparisons are how the table layers work already.
void apply_environment();

}  // namespace vok::quilmaro
