/*
 * Translates Windows paths to host paths and back through a table of 26 drive slots, filled from a
 * configuration text or with a single default drive. On the way in, to_host() looks up the drive
 * and appends the path's cleaned components to its folder, and locate() passes that on to
 * resolve(). On the way out, to_windows() compares a host path with the mapped folders as text.
 * Bad configuration lines and paths that can't be placed raise FileError.
 */
#include "platform/files/drive_map.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/files/resolve.h"

namespace vok::files {
namespace {

// The slot in drives_: 'C' and 'c' both give 2. Anything outside the two ASCII ranges gives
// nullopt, which keeps the index within the 26 slots.
std::optional<size_t> drive_index(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return std::nullopt;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The components of `rest`, with "." and empty ones dropped and ".." applied. With
// `rooted`, ".." stops at the root; without, leading ".." are kept.
std::vector<std::string_view> components(std::string_view rest, bool rooted) {
  // The parts are views into `rest`, so the text behind it must outlive the result.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = i;
    while (j < rest.size() && !is_separator(rest[j])) ++j;
    std::string_view part = rest.substr(i, j - i);
    // Steps over the separator; after the last part i passes rest.size() and the loop ends.
    // Doubled separators give an empty part, dropped below.
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." that was kept can't be cancelled by the next one: unrooted "a\..\..\b" drops "a",
      // then keeps ".." and gives "..", "b".
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
        continue;
      }
      if (rooted) continue;
    }
    out.push_back(part);
  }
  return out;
}

std::string_view trim_blanks(std::string_view s) {
  // "\r" is among the blanks so that a drives.conf with CRLF line ends parses the same.
  const char* blanks = " \t\r";
  size_t b = s.find_first_not_of(blanks);
  // A blank line has to leave here: substr() with npos as its start would throw.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

bool absolute_folder(const char* value) { return value != nullptr && value[0] == '/'; }

// `path` without trailing separators, "." and ".." applied.
std::filesystem::path normal_folder(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  // lexically_normal() keeps a closing slash, as in "/a/b/", which has an empty last element;
  // parent_path() removes it. Without this, to_windows() would count one level too many for such a
  // folder.
  return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

}  // namespace

void DriveMap::map(char letter, const std::filesystem::path& host_folder) {
  std::optional<size_t> index = drive_index(letter);
  // Both checks come before the slot is written, so a refused mapping leaves the earlier one in
  // place.
  if (!index) throw FileError(host_folder, fmt::format("'{}' no es una letra de unidad", letter));
  if (!host_folder.is_absolute()) throw FileError(host_folder, "la carpeta de una unidad debe ser una ruta absoluta");
  drives_[*index] = host_folder;
}

std::optional<std::filesystem::path> DriveMap::host_folder(char letter) const {
  std::optional<size_t> index = drive_index(letter);
  if (!index) return std::nullopt;
  return drives_[*index];
}

std::filesystem::path DriveMap::to_host(std::string_view path) const {
  // A host path goes back untouched: its "." and ".." are not applied here.
  if (!path.empty() && path.front() == '/') return std::filesystem::path(path);
  if (!path.empty() && path.front() == '\\') {
    throw FileError(std::filesystem::path(path), "una ruta sin letra de unidad no se puede ubicar en este equipo");
  }
  std::filesystem::path out;
  std::string_view rest = path;
  // What follows the colon needs no separator: "C:x" and "C:\x" both land directly in the folder
  // of C. A prefix such as "1:" is no drive and stays an ordinary component of a relative path.
  bool rooted = path.size() >= 2 && path[1] == ':' && drive_index(path[0]).has_value();
  if (rooted) {
    std::optional<std::filesystem::path> folder = host_folder(path[0]);
    if (!folder) {
      throw FileError(std::filesystem::path(path),
                      fmt::format("la unidad {}: no corresponde a ninguna carpeta de este equipo (vea drives.conf)", path[0]));
    }
    out = *folder;
    rest = path.substr(2);
  }
  // No part holds a '/', so each "/=" appends. An absolute operand would replace what `out`
  // already holds, the drive's folder included.
  for (std::string_view part : components(rest, rooted)) out /= std::filesystem::path(part);
  return out;
}

std::filesystem::path DriveMap::locate(std::string_view path) const { return resolve(to_host(path)); }

std::string DriveMap::shown(const std::filesystem::path& host) const {
  const std::optional<std::string> windows = to_windows(host);
  return windows ? *windows + " (" + host.string() + ")" : host.string();
}

std::string DriveMap::shown_as_written(std::string_view path) const {
  // The catch also covers a path that begins with a backslash, which to_host() refuses; such a
  // path is shown as it was written.
  try {
    const std::string on_host = locate(path).string();
    // A host path that differs from the located one just by a closing slash counts as equal and is
    // not repeated in parentheses.
    if (on_host == path || on_host + "/" == path) return std::string(path);
    return std::string(path) + " (" + on_host + ")";
  } catch (const FileError&) {
    return std::string(path);  // a drive this desktop does not map
  }
}

std::optional<std::string> DriveMap::to_windows(const std::filesystem::path& host) const {
  const std::filesystem::path path = normal_folder(host);
  std::optional<std::string> windows;
  std::ptrdiff_t deepest = 0;
  for (size_t i = 0; i < drives_.size(); ++i) {
    if (!drives_[i]) continue;
    const std::filesystem::path root = normal_folder(*drives_[i]);
    const std::filesystem::path inside = path.lexically_relative(root);
    // Depth counts path elements, the root included. With C=/vok/C (3) and D=/vok/C/Temp (4),
    // "/vok/C/Temp/x" fits both, and the deeper D gives "D:\x".
    const std::ptrdiff_t depth = std::distance(root.begin(), root.end());
    // An empty result means that no relative path exists, and it must be tested before begin() is
    // dereferenced. A leading ".." puts the path outside this drive. With equal depths the first
    // letter stays, so two letters for one folder give the earlier one.
    if (inside.empty() || *inside.begin() == ".." || (windows && depth <= deepest)) continue;
    std::string form = std::string(1, static_cast<char>('A' + i)) + ":\\";
    for (const std::filesystem::path& part : inside) {
      // The drive's own folder comes out as ".", which is skipped and leaves "C:\".
      if (part == "." || part.empty()) continue;
      if (form.back() != '\\') form += '\\';
      form += part.string();
    }
    windows = std::move(form);
    deepest = depth;
  }
  return windows;
}

DriveMap DriveMap::parse(std::string_view text, const std::filesystem::path& source) {
  DriveMap drives;
  int line_number = 0;
  size_t i = 0;
  while (i <= text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim_blanks(text.substr(i, end - i));
    // For a last line without a newline, end is text.size(), so i moves past it and the loop
    // stops.
    i = end + 1;
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    // Splits at the first '=', so the folder's name may itself contain one.
    size_t eq = line.find('=');
    std::string_view letter = trim_blanks(line.substr(0, eq == std::string_view::npos ? 0 : eq));
    std::string_view folder = eq == std::string_view::npos ? std::string_view{} : trim_blanks(line.substr(eq + 1));
    // These checks cover what map() would refuse too, but here the error can name the
    // configuration and the line.
    if (eq == std::string_view::npos || letter.size() != 1 || !drive_index(letter[0]) || folder.empty() ||
        folder.front() != '/') {
      throw FileError(source, fmt::format("línea {}: \"{}\" no tiene la forma <letra de unidad>=<carpeta absoluta del equipo>",
                                          line_number, line));
    }
    // map() would silently replace the earlier folder. The lookup ignores case, so "c=" after "C="
    // is caught as well.
    if (drives.host_folder(letter[0])) {
      throw FileError(source, fmt::format("línea {}: la unidad {} figura dos veces", line_number, letter[0]));
    }
    drives.map(letter[0], std::filesystem::path(folder));
  }
  return drives;
}

DriveMap DriveMap::load_file(const std::filesystem::path& config) {
  std::ifstream in(config, std::ios::binary);
  if (!in) throw FileError(config, "no se puede leer la configuración de unidades");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw FileError(config, "no se puede leer la configuración de unidades");
  return parse(text.str(), config);
}

std::filesystem::path DriveMap::default_config_path(const char* xdg_config_home, const char* home) {
  if (absolute_folder(xdg_config_home)) return std::filesystem::path(xdg_config_home) / "vok" / "drives.conf";
  if (absolute_folder(home)) return std::filesystem::path(home) / ".config" / "vok" / "drives.conf";
  throw FileError("drives.conf", "ni XDG_CONFIG_HOME ni HOME indican una carpeta donde buscarlo");
}

DriveMap DriveMap::load_default(const char* xdg_config_home, const char* home) {
  std::filesystem::path config = default_config_path(xdg_config_home, home);
  std::error_code ec;
  if (std::filesystem::exists(config, ec)) return load_file(config);
  // The configuration path may have come from XDG_CONFIG_HOME alone, so `home` can still be null
  // here; it must be checked before a path is built from it.
  if (!absolute_folder(home)) throw FileError(config, "no hay configuración de unidades y HOME no está definido");
  DriveMap drives;
  drives.map('C', std::filesystem::path(home) / "vok" / "C");
  return drives;
}

DriveMap DriveMap::load_default() { return load_default(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

}  // namespace vok::files
