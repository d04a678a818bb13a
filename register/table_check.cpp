/*
 * Decides whether a dbf table can be used and words the refusal for the user. One check opens a
 * table from its path and asks only that the named fields exist; the other takes a table already
 * open and compares types, widths and, on request, places. Both stop at the first mismatch, so a
 * table that differs in several fields is refused for one of them.
 */
#include "register/table_check.h"

#include <fmt/format.h>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::reg {
namespace {

// "C(6)", "N(4)", "N(10,2)": a field's type and width as the messages show them.
std::string shape(const dbf::FieldDef& def, bool with_width) {
  // Where the width is free only the type letter shows, as in "es C, no N"; a width there would
  // suggest that it mattered.
  if (!with_width) return std::string(1, def.type);
  if (def.decimals > 0) return fmt::format("{}({},{})", def.type, def.length, def.decimals);
  return fmt::format("{}({})", def.type, def.length);
}

bool same_shape(const dbf::FieldDef& found, const ExpectedField& expected) {
  if (found.type != expected.def.type) return false;
  return !expected.fixed_width || (found.length == expected.def.length && found.decimals == expected.def.decimals);
}

}  // namespace

CheckedTable open_whole_table(const std::filesystem::path& path, std::span<const std::string_view> fields) {
  const std::filesystem::path found = files::resolve(path);
  const std::string name = found.filename().string();
  CheckedTable checked;
  if (!files::path_exists(found)) {
    checked.refusal = fmt::format("No existe el archivo {}", name);
    return checked;
  }
  try {
    // Opening checks the header against the file's size: every counted record lies in it.
    checked.table.emplace(dbf::Table::open(found, dbf::Access::ReadOnly));
  } catch (const dbf::TableError&) {
    checked.refusal = fmt::format("No se puede leer el archivo {}", name);
    return checked;
  }
  for (const std::string_view field : fields) {
    if (!checked.table->find_field(field)) {
      // The opened table is dropped first, so a result never carries both a table and a refusal.
      checked.table.reset();
      checked.refusal = fmt::format("El archivo {} no tiene el campo {}", name, field);
      return checked;
    }
  }
  return checked;
}

std::optional<std::string> layout_refusal(const dbf::Table& table, std::string_view shown,
                                          std::span<const ExpectedField> expected, bool in_order) {
  for (size_t place = 0; place < expected.size(); ++place) {
    const ExpectedField& e = expected[place];
    const std::optional<dbf::Field> f = table.find_field(e.def.name);
    if (!f) return fmt::format("El archivo {} no tiene el campo {}", shown, e.def.name);
    // Places count from 0 here and from 1 in the message: index 20 where 17 was expected reads
    // "posición 21, no en la 18".
    if (in_order && f->index != place)
      return fmt::format("El campo {} del archivo {} está en la posición {}, no en la {}", e.def.name, shown,
                         f->index + 1, place + 1);
    const dbf::FieldDef& found = table.fields()[f->index];
    if (!same_shape(found, e))
      return fmt::format("El campo {} del archivo {} es {}, no {}", e.def.name, shown, shape(found, e.fixed_width),
                         shape(e.def, e.fixed_width));
  }
  return std::nullopt;
}

}  // namespace vok::reg
