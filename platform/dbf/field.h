#pragma once
// Field descriptors of a dBASE table and the handle used to read a field in a scan.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::dbf {

// Field types the engine reads and writes as values. Any other type letter
// (I, B, Y, T, M, F, G, ...) is kept as raw bytes so that copies carry it.
namespace type {
inline constexpr char Character = 'C';
inline constexpr char Numeric = 'N';
inline constexpr char Float = 'F';  // read like N
inline constexpr char Date = 'D';
inline constexpr char Logical = 'L';
inline constexpr char Integer = 'I';   // FoxPro 4-byte little-endian integer
inline constexpr char Double = 'B';    // FoxPro 8-byte double
inline constexpr char Currency = 'Y';  // FoxPro 8-byte integer, 4 implied decimals
inline constexpr char DateTime = 'T';  // FoxPro 8 bytes; kept raw
inline constexpr char Memo = 'M';      // block number only; memo content is not read
inline constexpr char NullFlags = '0'; // FoxPro _NullFlags system field
}  // namespace type

// What a caller asks for when creating a table or adding a column.
struct FieldDef {
  std::string name;       // at most 10 characters; compared without regard to case
  char type = type::Character;
  uint16_t length = 1;    // bytes in the record
  uint8_t decimals = 0;   // N and F only
  bool nullable = false;  // FoxPro tables only: the field gets a bit in _NullFlags

  static FieldDef character(std::string name, uint16_t length) { return {std::move(name), type::Character, length, 0, false}; }
  static FieldDef numeric(std::string name, uint16_t length, uint8_t decimals = 0) {
    return {std::move(name), type::Numeric, length, decimals, false};
  }
  static FieldDef date(std::string name) { return {std::move(name), type::Date, 8, 0, false}; }
  static FieldDef logical(std::string name) { return {std::move(name), type::Logical, 1, 0, false}; }
  FieldDef as_nullable() const { FieldDef d = *this; d.nullable = true; return d; }
  bool operator==(const FieldDef&) const = default;
};

// A field as laid out in one open table: resolved once, then used for every row.
// A handle belongs to the table (layout) it came from.
struct Field {
  uint16_t index = 0;     // position among the user fields (the _NullFlags field is not counted)
  uint32_t offset = 0;    // from the start of the record, the delete flag being byte 0
  uint16_t length = 0;
  uint8_t decimals = 0;
  char type = type::Character;
  int16_t null_bit = -1;  // bit in _NullFlags, or -1 when the field is not nullable
};

// Field names compare without regard to case and are stored upper-case.
bool same_field_name(std::string_view a, std::string_view b);

}  // namespace vok::dbf
