#pragma once
// The one exception of the file layer: names the path and what went wrong with it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vok::files {

class FileError : public std::runtime_error {
 public:
  // what() reads "<path>: <reason>".
  FileError(const std::filesystem::path& path, const std::string& reason);
  const std::filesystem::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

// The user's text for `err` (an errno value), in the user's language; a full disk or an
// exhausted quota is said to be a full disk in so many words, since that is what the user
// can act on. A value without a text of its own reads "error del sistema <err>".
std::string error_text(int err);
// The same for an error code of the system's categories; any other reads by its number.
std::string error_text(const std::error_code& ec);

// A FileError whose reason ends with the system's text for `err` (an errno value).
FileError system_error(const std::filesystem::path& path, const std::string& what, int err);

}  // namespace vok::files
