#pragma once
// The correction model of the results window: the row messages of the general-error table,
// the grid's key columns, the edits of a row stored in the shown copy (character values in
// capitals, the edit mark `modified` set where the table has one) and, for every row
// changed in this session, its values before the first edit and the values it was given.
//
// The changed rows are kept here, per shown table and row, for as long as the window is
// open: choosing another table, a category or a filter drops none of them, and a row
// changed again keeps the values it had before its first edit. "Guardar cambios" takes them
// all (write_back.h); the window's closing tells of the ones left unsaved.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// A care line's key in the month's record table; never editable in the grid.
inline constexpr std::array<std::string_view, 6> kKeyFields = {"cod_2000", "ano", "mes", "nom_lote", "num_pag",
                                                               "num_reg"};
// The fields a correction writes into the month's record table. dia and edad are numbers.
inline constexpr std::array<std::string_view, 34> kWrittenBackFields = {
    "fichafam", "dia",       "cod_dpto",  "cod_prov",  "cod_dist",  "edad",      "tip_edad", "sexo",      "establec",
    "servicio", "mt",        "dni",       "fi",        "et",        "st",        "esta_reg", "diagnost1", "codigo1",
    "labconf1", "diagnost2", "codigo2",   "labconf2",  "diagnost3", "codigo3",   "labconf3", "diagnost4", "codigo4",
    "labconf4", "diagnost5", "codigo5",   "labconf5",  "diagnost6", "codigo6",   "labconf6"};
// The page's care unit, written into the month's page table.
inline constexpr std::string_view kCareUnitField = "cod_servsa";

bool is_key_field(std::string_view field);

// The messages of the general checks whose flag t_error001 to t_error099 is 1 in `row`, in
// ascending order, each followed by a line feed (UTF-8). Flags the table lacks count as 0.
std::string row_messages(const dbf::Table& table, const dbf::Row& row);

// A field's value as a correction compares it: a character field without trailing blanks
// (bytes of the table's code page), a numeric field as its whole number in decimal.
std::string comparable_value(const dbf::Row& row, const dbf::Field& field);

// One cell given a new value, as typed (UTF-8).
struct CellEdit {
  std::string field;
  std::string value;
};

// A row changed in this session. Values are comparable_value()s.
struct ChangedRow {
  std::string table;     // the shown table's host path
  std::string tabla;     // nom_tabla of the shown table
  uint32_t position = 0; // 1 for the table's first row
  std::array<std::string, 6> key;            // kKeyFields
  std::map<std::string, std::string> before;  // written-back fields and cod_servsa the table has, before the first edit
  std::map<std::string, std::string> after;   // those of them changed, with their new values
};

class Corrections {
 public:
  // Stores `edits` in row `position` of the shown table `table` (host path) of `tabla`:
  // text in capitals in the table's code page, numbers as whole numbers; `modified` set to
  // 1 where the table has it. Returns the message that refuses the edits (a key field, a
  // field the table lacks, a number that is none or too wide, a row out of range), in which
  // case nothing is stored.
  std::optional<std::string> store_row(const std::filesystem::path& table, std::string_view tabla, uint32_t position,
                                       const std::vector<CellEdit>& edits);

  // The rows whose written-back fields or care unit differ from their values before the
  // first edit, by shown table and position.
  std::vector<ChangedRow> changed_rows() const;
  bool empty() const;
  // Forgets one row (written, or refused and told).
  void forget(const ChangedRow& row) { rows_.erase({row.table, row.position}); }
  void clear() { rows_.clear(); }

 private:
  std::map<std::pair<std::string, uint32_t>, ChangedRow> rows_;  // by (table, position)
};

}  // namespace vok::quilmaro
