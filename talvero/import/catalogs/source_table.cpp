/*
 * Splits joined field names into a list, and opens a table after a check whose refusal becomes a
 * status text and an empty result.
 */
#include "talvero/import/catalogs/source_table.h"

#include "platform/dbf/compare.h"
#include "register/table_check.h"

namespace vok::talvero {

std::vector<std::string_view> field_names(std::string_view joined) {
  std::vector<std::string_view> names;
  // "a+b" gives two names and an empty text gives one empty name. The names are views into
  // `joined`, which must outlive them.
  for (size_t start = 0;;) {
    const size_t plus = joined.find('+', start);
    names.push_back(dbf::trim(joined.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) return names;
    start = plus + 1;
  }
}

std::optional<dbf::Table> open_source_table(ui::UserInterface& user, const std::filesystem::path& path,
                                            const std::vector<std::string_view>& fields) {
  reg::CheckedTable checked = reg::open_whole_table(path, fields);
  if (!checked.table) user.status_wait(checked.refusal, 10);
  return std::move(checked.table);
}

}  // namespace vok::talvero
