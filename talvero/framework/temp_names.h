#pragma once
// Names for temporary work tables and index files in the program's Temp folder.

#include <filesystem>
#include <system_error>
#include <utility>

#include "talvero/state/state.h"

namespace vok::talvero {

// A free temporary file name: <_pathraiz>/Temp/~XXXXXXX.tmp, the seven characters being
// upper-case letters and digits that no earlier call of this run gave. Tries up to 200
// names and returns the first for which no file exists in any spelling of case (after
// 200 that all exist, the 200th). Creates nothing; the caller creates the file and erases
// it when done. The Temp folder is taken in the spelling it has on disk.
// Thread-safe.
std::filesystem::path NomArchTmp(const State& state);

// Erases a temporary file when it goes, however the work that made it ends.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vok::talvero
