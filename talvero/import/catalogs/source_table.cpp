#include "talvero/import/catalogs/source_table.h"

#include <fmt/format.h>

#include "platform/dbf/compare.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::talvero {

std::vector<std::string_view> field_names(std::string_view joined) {
  std::vector<std::string_view> names;
  for (size_t start = 0;;) {
    const size_t plus = joined.find('+', start);
    names.push_back(dbf::trim(joined.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) return names;
    start = plus + 1;
  }
}

std::optional<dbf::Table> open_source_table(ui::UserInterface& user, const std::filesystem::path& path,
                                            const std::vector<std::string_view>& fields) {
  const std::filesystem::path found = files::resolve(path);
  const std::string name = found.filename().string();
  if (!files::path_exists(found)) {
    user.status_wait(fmt::format("No existe el archivo {}", name), 10);
    return std::nullopt;
  }
  std::optional<dbf::Table> table;
  try {
    table.emplace(dbf::Table::open(found, dbf::Access::ReadOnly));
  } catch (const dbf::TableError&) {
    user.status_wait(fmt::format("No se puede leer el archivo {}", name), 10);
    return std::nullopt;
  }
  for (const std::string_view field : fields) {
    if (!table->find_field(field)) {
      user.status_wait(fmt::format("El archivo {} no tiene el campo {}", name, field), 10);
      return std::nullopt;
    }
  }
  return table;
}

}  // namespace vok::talvero
