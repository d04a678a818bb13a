/*
 * Makes temporary names next to a destination and later recognises them by their suffix to clear
 * them away. The two sides must agree: a change to the form built by beside_path() needs the same
 * change in is_beside_name().
 */
#include "platform/files/beside.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <system_error>

#include "platform/files/file_ops.h"

namespace vok::files {
namespace {

namespace fs = std::filesystem;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// "<digits><separator><digits>"
bool digit_pair(std::string_view text, char separator) {
  const size_t at = text.find(separator);
  return at != std::string_view::npos && all_digits(text.substr(0, at)) && all_digits(text.substr(at + 1));
}

}  // namespace

fs::path beside_path(const fs::path& dest) {
  // Atomic, so threads calling at once get different numbers.
  static std::atomic<unsigned> counter{0};
  return dest.parent_path() /
         (dest.filename().string() + ".~" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
}

bool is_beside_name(std::string_view name) {
  const size_t at = name.rfind(".~");
  // Nothing before ".~" means no destination name, so ".~new" is refused. The last ".~" counts:
  // "a.dbf.~12_0" leaves "12_0".
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view suffix = name.substr(at + 2);
  if (suffix == "new") return true;
  if (suffix.substr(0, 4) == "copy") return digit_pair(suffix.substr(4), '-');
  return digit_pair(suffix, '_');
}

std::vector<std::string> remove_leftovers(const fs::path& folder, const std::function<bool(std::string_view)>& also) {
  std::vector<std::string> removed;
  for (const std::string& name : list_folder(folder)) {
    if (!is_beside_name(name) && !(also && also(name))) continue;
    const fs::path path = folder / name;
    std::error_code ec;
    // symlink_status() does not follow links, so a link with a matching name stays. A failed
    // status is skipped as well.
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) continue;
    if (remove_file(path)) removed.push_back(name);
  }
  return removed;
}

}  // namespace vok::files
