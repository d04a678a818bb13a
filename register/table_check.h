#pragma once
// Whether a table of the register reads as a program reads it, and why not in the user's
// words. The register's tables come from outside the programs: a copy cut short or a layout
// changed by hand is refused by name before anything is read from it or written after it.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dbf/field.h"
#include "platform/dbf/table.h"

namespace vok::reg {

// A table opened after its checks, or why it was refused.
struct CheckedTable {
  std::optional<dbf::Table> table;  // set when the table passed
  std::string refusal;              // otherwise why not, naming the file
};

// Opens the table at `path` (as found without regard to case) read-only when it reads
// whole and holds every field of `fields`. Whole: its header parses and the file holds
// every record the header counts, so each record can be read. Refusals name the file as it
// is spelled on disk: "No existe el archivo tabdiag.dbf", "No se puede leer el archivo
// tabdiag.dbf", "El archivo tabdiag.dbf no tiene el campo diag". Throws nothing of its own.
CheckedTable open_whole_table(const std::filesystem::path& path, std::span<const std::string_view> fields);

// A field as a program reads it: by its name and type and, where the register fixes it,
// its width and decimals.
struct ExpectedField {
  dbf::FieldDef def;
  bool fixed_width = true;
};

// The refusal for the first field of `expected` that `table` lacks ("El archivo X no tiene
// el campo Y"), holds with another type or width ("El campo Y del archivo X es N(6), no
// C(6)") or, with `in_order`, holds in another place than its place in `expected` ("El campo
// Y del archivo X está en la posición 21, no en la 18"); fields after the expected ones are
// free. `shown` is the file as the messages name it. nullopt when the table agrees.
std::optional<std::string> layout_refusal(const dbf::Table& table, std::string_view shown,
                                          std::span<const ExpectedField> expected, bool in_order);

}  // namespace vok::reg
