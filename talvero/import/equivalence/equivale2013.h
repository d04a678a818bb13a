#pragma once
// The 2013 code equivalence: the codes of the register's twelve monthly record tables of
// 2013 brought to that year's code lists, through the shipped table Datos\equivale2013,
// and the polio-vaccine code of January to September split by a fixed rule.
//
// Each month is converted once and never half: its new table is written whole beside it,
// then a copy of the month as it was (the backup voka<mm>13_old.dbf, a plain dBASE III
// table), both flushed; the new table is renamed over the month and the backup to its
// name. A month whose backup exists is a converted month and is left alone. A run cut
// short is finished or started afresh by the next one: a temporary backup found beside a
// temporary new month means neither was put in place; found alone, the month was renamed
// already and only the backup's rename is left.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "talvero/state/session.h"

namespace vok::talvero {

// A slot's code as stored: six characters, left-aligned and blank-padded.
using SlotCode = std::array<char, 6>;
using SlotCodes = std::array<SlotCode, 6>;

// codigo_a -> codigo_n of equivale2013, rows with a blank codigo_n left out.
using Equivalences = std::unordered_map<std::string, SlotCode>;

// Reads Datos\equivale2013.dbf whole. When it is missing, shows "No existe el archivo
// equivale2013.dbf" for up to 5 seconds; when an old code stands in two rows, says which
// for up to 10 seconds; nullopt then, and no month may be touched.
std::optional<Equivalences> load_equivalences(Session& session);

// Each slot code found in `table` takes its new code; the others stay.
void equivalencia(SlotCodes& codes, const Equivalences& table);

// Every "Z240" becomes "90713" when the record's other five codes, joined, contain
// "Z2061", and "90712" when none of them is exactly "Z2061"; run on the codes as
// equivalencia() left them.
void reemplazar_qota(SlotCodes& codes);

// The files of one month in the register's data folder `folder`, `period` "0113" to
// "1213": the month, its backup, and the two files a conversion writes before it puts
// them in place.
struct ConversionFiles {
  std::filesystem::path month, backup, new_month, new_backup;
};
ConversionFiles conversion_files(const std::filesystem::path& folder, std::string_view period);

// The utility of the menu entry "Ejecutar EQUIVALENCIA de códigos 2013": the months
// "0113" to "1213" of the register's data folder, in order. A missing month shows "No
// existe el archivo VOKA<mm>13.dbf" for up to 5 seconds, twice from January to September
// (once for each step), and a converted one "El archivo VOKA<mm>13.dbf ya fue convertido
// (existe VOKA<mm>13_old.dbf)". Each month's marker is closed again on every way out.
// Without a usable equivalence table no month is touched and session.ended_early is set.
// Throws dbf::TableError when a month can't be read or written; that month is then as
// it was, and the months before it stay converted.
void equivale2013(Session& session);

}  // namespace vok::talvero
