#include "platform/ui/workbook_opener.h"

#include <system_error>

#include "platform/files/process.h"

namespace vok::ui {

bool open_with_desktop(const std::filesystem::path& workbook, const std::string& launcher,
                       std::chrono::milliseconds timeout) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(workbook, ec);
  if (ec) return false;
  return files::run_and_wait({launcher, file.string()}, file.parent_path(), timeout) == 0;
}

}  // namespace vok::ui
