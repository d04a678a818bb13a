/*
 * Builds the month's two table names, joins each to the located data folder and tests that the
 * file exists. The first one missing ends the search with a message, so a caller gets both paths
 * or nothing.
 */
#include "talvero/import/monthly/month_files.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "register/tables.h"

namespace vok::talvero {
namespace {

// The file's prefix in capitals, as the messages name it ("VOKA0319.dbf").
std::string message_name(std::string file_name) {
  // The name must have at least four characters. Only the prefix changes, so the lower-case
  // extension stays as it is.
  for (size_t i = 0; i < 4; ++i) file_name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(file_name[i])));
  return file_name;
}

}  // namespace

std::optional<MonthFiles> find_month_files(Session& session, const ImportMonth& month) {
  const std::filesystem::path folder = session.drives.locate(session.state.settings._vmpathvokdat);
  MonthFiles found;
  for (auto [name, path] : {std::pair{reg::voka_file_name(month.month, month.year), &found.voka},
                            std::pair{reg::vok1_file_name(month.month, month.year), &found.vok1}}) {
    *path = files::resolve(folder / name);
    if (!files::path_exists(*path)) {
      session.ui.status_wait(fmt::format("No existe el archivo {}", message_name(name)), 10);
      return std::nullopt;
    }
  }
  return found;
}

}  // namespace vok::talvero
