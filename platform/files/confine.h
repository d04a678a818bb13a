#pragma once
// Keeping names read from tables to plain file names, and writes inside the folder they are
// meant for: a name such as "x\..\..\REG\voka0919" joined to a folder must never reach a
// file outside it.

#include <filesystem>
#include <string_view>

namespace vok::files {

// True for a text that can only name an entry directly in a folder: not empty, not "." or
// "..", and holding no drive ("C:"), no separator ("\" or "/"), none of the other characters
// a Windows file name can't hold (* ? " < > |) and no control character (below 0x20, or
// 0x7F). Dots elsewhere are fine ("tabla.v2", "Errores_PF"). Bytes from 0x80 on are taken
// as they are, so a name in a table's code page is judged as well as one in UTF-8.
bool is_plain_file_name(std::string_view name);

// `path` (a host path, such as a Windows-form path after DriveMap::to_host()) when it lies
// inside `folder` at any depth, both taken as absolute paths with "." and ".." applied and,
// as far as they exist, symbolic links followed (std::filesystem::weakly_canonical): a
// folder reached through a link is the folder the link leads to. The folder itself is not
// inside. Throws FileError naming `path` when it lies elsewhere.
const std::filesystem::path& require_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace vok::files
