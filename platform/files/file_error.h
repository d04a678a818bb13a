#pragma once
// The one exception of the file layer: names the path and what went wrong with it.

#include <filesystem>
#include <stdexcept>
#include <string>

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

// The system's text for `err` (an errno value); a full disk or an exhausted quota is said
// to be a full disk in so many words, in the user's language, since that is what the user
// can act on: "el disco está lleno (...)".
std::string error_text(int err);

// A FileError whose reason ends with the system's text for `err` (an errno value).
FileError system_error(const std::filesystem::path& path, const std::string& what, int err);

}  // namespace vok::files
