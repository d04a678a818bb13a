#pragma once
// One-byte reads and in-place one-byte patches of an existing file, such as the first
// header byte by which the register marks its tables open or closed.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vok::files {

// The byte at `offset` of the file at `path` (found without regard to case), or nullopt
// when the file is missing, can't be opened for reading or ends before `offset`.
// Throws FileError when the file opens but the read fails.
std::optional<uint8_t> read_byte(const std::filesystem::path& path, uint64_t offset);

// Writes `value` at `offset` of the existing file at `path` (found without regard to
// case), touching no other byte. Returns false, and changes nothing, when the file is
// missing, is no regular file, can't be opened for writing or ends before `offset`;
// a missing file is never created. Throws FileError when the file opens but the write fails.
bool write_byte(const std::filesystem::path& path, uint64_t offset, uint8_t value);

}  // namespace vok::files
