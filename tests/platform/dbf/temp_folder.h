/*
 * Gives a test a private directory that lives as long as its object, with helpers that read and
 * write whole files byte for byte.
 */
#pragma once
// A fresh folder per test, removed afterwards.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace vok::testing {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> n{0};
    // The pid separates test processes running at once, the counter the folders within one
    // process: vok-dbf-4711-0, then vok-dbf-4711-1.
    path_ = std::filesystem::temp_directory_path() /
            ("vok-dbf-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    // An ended process with the same pid may have left this name behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vok::testing
