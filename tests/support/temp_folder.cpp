/*
 * Makes a uniquely named folder and deletes it with its owner.
 */
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vok::fixtures {

TempFolder::TempFolder() {
  // mkdtemp() fills in the X's in place, so it needs a writable string.
  std::string name = (std::filesystem::temp_directory_path() / "vok-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) {
    throw std::runtime_error("can't create a temporary folder " + name + ": " + std::strerror(errno));
  }
  path_ = name;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps failures from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vok::fixtures
