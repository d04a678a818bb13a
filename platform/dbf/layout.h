#pragma once
// The header of a table file: parsing with every check of a damaged file, and building.
// Internal to the engine.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/date.h"
#include "platform/dbf/field.h"
#include "platform/dbf/table.h"

namespace vok::dbf::detail {

struct Layout {
  uint8_t version = 0x03;
  Format format = Format::DBase3;
  Codepage codepage = Codepage::Unknown;
  uint8_t codepage_mark = 0;
  Date last_update;
  uint32_t record_count = 0;
  uint32_t header_length = 0;
  uint16_t record_length = 1;
  std::vector<FieldDef> defs;          // user fields
  std::vector<Field> handles;          // same order as defs
  std::optional<Field> null_flags;     // FoxPro _NullFlags
};

inline constexpr size_t kHeaderPrefix = 32;
inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kBacklinkSize = 263;
inline constexpr char kEndOfFile = 0x1A;

// Parses the header bytes (at least the first `header_length`, or the whole file when it is
// shorter). `file_size` is checked against the record count. Throws TableError.
Layout parse_header(const std::filesystem::path& path, std::string_view bytes, uint64_t file_size);

// The header bytes of a new table with these fields. Fills `layout` (record_count 0).
std::string build_header(const std::filesystem::path& path, const std::vector<FieldDef>& fields, Format format,
                         uint8_t version, Codepage codepage, Layout& layout);

// Writes the record count and today's date into header bytes.
void stamp_header(std::string& header, uint32_t record_count);
void stamp_count(char* header_prefix, uint32_t record_count);

bool is_foxpro_version(uint8_t version);
// Types whose blank value is binary zeros.
bool is_binary_type(char type, uint16_t length);

}  // namespace vok::dbf::detail
