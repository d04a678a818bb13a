#pragma once
// The text forms of the fixture builder's descriptions, turned into field values.
//
//   field=value pairs   "cod_2000=000006208 dia=15 desc='LIMA NORTE' dni="
//                       separated by blanks; a value with blanks is quoted with single
//                       quotes; an empty value leaves the field blank.
//   "|" rows            "01|LIMA NORTE": values in field order; missing ones stay blank.
//   slot texts          "DZ001  1  ": type(1) + code(6) + lab value(3), blank-padded.
//
// Values are read by the field's type: C as UTF-8 (stored in the table's code page),
// N and F in decimal, D as YYYY-MM-DD, L as T or F. Every mistake throws
// std::invalid_argument saying what is wrong; the builder adds the table and the line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::fixtures {

// The pairs of a field=value line, in the order given.
std::vector<std::pair<std::string, std::string>> parse_pairs(std::string_view line);

// The values of a "|" row.
std::vector<std::string> split_row(std::string_view row);

// Stores `value`, in its text form, into the field `name` of `record` (a record of `table`).
// Throws for an unknown field, a text too long for the field, or a value that does not
// read as the field's type or does not fit its width.
void set_from_text(const dbf::Table& table, dbf::RecordBuffer& record, std::string_view name, std::string_view value);

// Applies a field=value line to `record`.
void apply_pairs(const dbf::Table& table, dbf::RecordBuffer& record, std::string_view line);

// Fills diagnost<k>, codigo<k> and labconf<k> from the k-th slot text. Throws for more than
// six slots, a text longer than ten characters, or a table without slots.
void apply_slots(const dbf::Table& table, dbf::RecordBuffer& record, const std::vector<std::string>& slots);

}  // namespace vok::fixtures
