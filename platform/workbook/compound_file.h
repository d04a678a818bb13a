#pragma once
// The compound file that holds a legacy workbook: a small file system of 512-byte sectors
// with one stream in its root storage.

#include <string>
#include <string_view>

#include "platform/dbf/atomic_file.h"

namespace vok::workbook {

// Streams this long or longer live in ordinary sectors; shorter ones would need the mini stream.
inline constexpr size_t kMiniStreamCutoff = 4096;

// Writes a compound file whose root storage holds the one stream `name` (ASCII, at most 31
// characters) with the bytes `stream`, from the start of `file`.
// REQUIRES: stream.size() >= kMiniStreamCutoff, so that no mini stream is needed.
void write_compound_file(dbf::AtomicFile& file, std::string_view name, std::string_view stream);

}  // namespace vok::workbook
