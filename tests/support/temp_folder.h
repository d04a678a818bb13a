#pragma once
// A fresh folder for one test's tables, removed with everything in it when the object goes.

#include <filesystem>
#include <string_view>

namespace vok::fixtures {

class TempFolder {
 public:
  // Creates a new, empty folder under the system's temporary directory.
  // Throws std::runtime_error when it can't.
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Removes the folder and its contents; errors are ignored.
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vok::fixtures
