#pragma once
// The browser's cell colours as data: the rule table colour_rules.txt, embedded at build
// time, parsed into one rule per table and cell, and a table's rules attached to its columns
// (CellColours) so that a cell's colour is worked out from its row when the grid draws it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/ui/cell_colour.h"

namespace vok::quilmaro {

using ui::Rgb;

enum class ColourCondition {
  Flag,    // some field of `fields` holds 1
  Error,   // num_error is one of `values`, and the slot field (when named) holds `slot`
  Modulo,  // modulo holds values[0]
  Differ,  // fields[0] and fields[1] hold different numbers
};

// One rule of one cell of one table, its slots worked out.
struct ColourRule {
  std::string table;  // as written in the rule table
  std::string cell;   // a field name, or "*": every column no other rule of the table names
  ColourCondition condition = ColourCondition::Flag;
  std::vector<std::string> fields;  // Flag: the flags; Differ: the two fields; Error: the slot field, if any
  std::vector<int> values;          // Error: the error numbers; Modulo: the value
  int slot = 0;                     // Error with a slot field: the slot it must hold
  Rgb colour;
  int line = 0;  // of the rule table, for messages
  bool operator==(const ColourRule&) const = default;
};

// Parses a rule table (see colour_rules.txt for its form). Throws std::invalid_argument
// naming the line of the first mistake.
std::vector<ColourRule> parse_colour_rules(std::string_view text);

// The rule table shipped with the program, parsed once.
const std::vector<ColourRule>& colour_rules();

// The rules of one table attached to the columns of its open file, field handles resolved.
// A rule whose cell the table lacks is dropped; a flag it lacks counts as 0, a slot field or
// a compared field it lacks makes the rule never hold.
class CellColours {
 public:
  CellColours() = default;
  // `table_name` is matched without regard to case.
  CellColours(const std::vector<ColourRule>& rules, std::string_view table_name, const dbf::Table& table);

  // True when some rule colours the column.
  bool has_rules(size_t column) const { return column < columns_.size() && !columns_[column].empty(); }
  // The colour of the rule that holds first, white when none holds; nullopt for a column
  // without rules.
  std::optional<Rgb> colour(const dbf::Row& row, size_t column) const;

 private:
  struct Compiled {
    ColourCondition condition;
    std::vector<dbf::Field> fields;
    uint64_t values = 0;  // bit n: the number n (0 to 63)
    bool slot_field = false;
    int slot = 0;
    bool never = false;
    Rgb colour;
  };
  static bool holds(const Compiled& rule, const dbf::Row& row);

  std::vector<std::vector<Compiled>> columns_;
};

}  // namespace vok::quilmaro
