#pragma once
// The tables the catalog rebuild reads, opened and checked before anything is replaced.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/ui/user_interface.h"

namespace vok::talvero {

// The names of `joined` ("cod_disa+cod_red"), trimmed, in order.
std::vector<std::string_view> field_names(std::string_view joined);

// Opens the table at `path` (as found without regard to case) read-only, after checking
// that it holds every field of `fields`. When it is missing, can't be read or lacks one of
// them, shows why in the status window for 10 seconds, naming the file ("No existe el
// archivo capitulo.dbf", "No se puede leer el archivo ...", "El archivo ... no tiene el
// campo ..."), and returns nullopt.
std::optional<dbf::Table> open_source_table(ui::UserInterface& user, const std::filesystem::path& path,
                                            const std::vector<std::string_view>& fields);

}  // namespace vok::talvero
