/*
 * Rebuilds a path from its root one component at a time, keeping a name that exists as given and
 * otherwise scanning the folder resolved so far for a spelling that differs only in case. Listing
 * errors land in error codes and end the scan.
 */
#include "platform/files/resolve.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/text/latin_case.h"

namespace vok::files {
namespace {

bool name_exists(const std::filesystem::path& p) {
  std::error_code ec;
  // The link itself is asked, not its target, so a dangling link still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The entry of `folder` spelled like `name` apart from case, the first in byte order.
std::optional<std::string> find_ignoring_case(const std::filesystem::path& folder, const std::string& name) {
  const std::string wanted = text::lower_latin(name);
  std::optional<std::string> best;
  std::error_code ec;
  // A relative path starts with `out` empty, which can't be listed, hence ".".
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (text::lower_latin(entry) == wanted && (!best || entry < *best)) best = std::move(entry);
  }
  return best;
}

}  // namespace

std::filesystem::path resolve(const std::filesystem::path& path) {
  std::filesystem::path out = path.root_path();
  bool found_so_far = true;
  for (const std::filesystem::path& part : path.relative_path()) {
    const std::string name = part.string();
    if (!found_so_far || name.empty() || name == "." || name == "..") {
      out /= part;
      continue;
    }
    if (name_exists(out / part)) {
      out /= part;
      continue;
    }
    std::optional<std::string> on_disk = find_ignoring_case(out, name);
    // Once false it stays false, so the remaining components are appended without touching the
    // disk.
    found_so_far = on_disk.has_value();
    out /= on_disk ? std::filesystem::path(*on_disk) : part;
  }
  return out;
}

}  // namespace vok::files
