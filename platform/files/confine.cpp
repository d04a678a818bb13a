/*
 * Checks single file names and tests whether a path lies below a folder. Both paths are settled to
 * the same absolute form first, so links and ".." are resolved before they are compared.
 */
#include "platform/files/confine.h"

#include <algorithm>
#include <system_error>

#include "platform/files/file_error.h"

namespace vok::files {
namespace {

// `path` absolute, its existing part through its links, "." and ".." applied.
std::filesystem::path settled(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  std::filesystem::path out = std::filesystem::weakly_canonical(absolute, ec);
  // When links can't be resolved, "." and ".." are still applied on the text alone.
  if (ec) out = absolute.lexically_normal();
  // "folder/" and "folder" are one folder.
  return out.has_filename() || out == out.root_path() ? out : out.parent_path();
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
  });
}

const std::filesystem::path& require_inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  const std::filesystem::path outer = settled(folder), inner = settled(path);
  // Compares whole components, so "/a/bc" is not inside "/a/b". The folder itself is refused too,
  // as nothing of the inner path is left.
  const auto [end_of_outer, at] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  if (end_of_outer != outer.end() || at == inner.end())
    throw FileError(path, "queda fuera de la carpeta " + folder.string());
  return path;
}

}  // namespace vok::files
