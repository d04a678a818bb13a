#include "platform/files/resolve.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vok::files {
namespace {

// Lower case for ASCII and for the Latin-1 letters encoded in UTF-8 (0xC3 0x80-0x9E,
// the multiplication sign aside), which is what the register's names use ("AÑO").
std::string fold_case(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

bool name_exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The entry of `folder` spelled like `name` apart from case, the first in byte order.
std::optional<std::string> find_ignoring_case(const std::filesystem::path& folder, const std::string& name) {
  const std::string wanted = fold_case(name);
  std::optional<std::string> best;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (fold_case(entry) == wanted && (!best || entry < *best)) best = std::move(entry);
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
    found_so_far = on_disk.has_value();
    out /= on_disk ? std::filesystem::path(*on_disk) : part;
  }
  return out;
}

}  // namespace vok::files
