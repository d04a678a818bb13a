/*
 * Finds the words for a caught exception by testing its dynamic type, special types before general
 * ones. Errors with a code of the operating system are worded by files::error_text, the program's
 * own runtime errors speak for themselves, and the rest get a fixed sentence.
 */
#include "platform/ui/exception_text.h"

#include <filesystem>
#include <new>
#include <regex>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "platform/files/file_error.h"

namespace vok::ui {
namespace {

// Errors of iostreams or futures are system_errors too, but have categories of their own and fail
// this test.
bool of_the_system(const std::error_code& ec) {
  return ec.category() == std::generic_category() || ec.category() == std::system_category();
}

std::string filesystem_text(const std::filesystem::filesystem_error& e) {
  std::string paths = e.path1().string();
  if (!e.path2().empty()) paths += (paths.empty() ? "" : ", ") + e.path2().string();
  const std::string reason = files::error_text(e.code());
  return paths.empty() ? reason : paths + ": " + reason;
}

// Runtime errors that the standard library and fmt raise with texts of their own.
bool foreign_runtime_error(const std::exception& e) {
  // All of these derive from std::runtime_error; without this list shown_text would show their
  // what().
  return dynamic_cast<const fmt::format_error*>(&e) != nullptr || dynamic_cast<const std::range_error*>(&e) != nullptr ||
         dynamic_cast<const std::overflow_error*>(&e) != nullptr ||
         dynamic_cast<const std::underflow_error*>(&e) != nullptr || dynamic_cast<const std::regex_error*>(&e) != nullptr;
}

}  // namespace

std::string shown_text(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return std::string(kNoMemoryText);
  // filesystem_error derives from system_error and that from runtime_error: testing the base first
  // would lose the paths.
  if (const auto* fs_error = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) {
    if (of_the_system(fs_error->code())) return filesystem_text(*fs_error);
    return std::string(kInternalErrorText);
  }
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
    if (of_the_system(system->code())) return files::error_text(system->code());
    return std::string(kInternalErrorText);
  }
  if (dynamic_cast<const std::runtime_error*>(&e) != nullptr && !foreign_runtime_error(e)) return e.what();
  return std::string(kInternalErrorText);
}

}  // namespace vok::ui
