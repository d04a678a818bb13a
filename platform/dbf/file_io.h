#pragma once
// Whole reads and writes at an offset, and the flush of a folder entry, as every part of the
// engine writes its files. Internal to the engine.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"

namespace vok::dbf::detail {

// Writes all `size` bytes at `offset` of `fd`. Throws TableError naming `path`.
void pwrite_all(int fd, const std::filesystem::path& path, const char* data, size_t size, uint64_t offset);
// Writes all `size` bytes at the position of `fd`. Throws TableError naming `path`.
void write_all(int fd, const std::filesystem::path& path, const char* data, size_t size);
// Writes `bytes` as the whole new file `path`: through an AtomicFile, or with
// Durability::AtCommit or Never in place and without a flush. Throws TableError naming `path`.
void write_new_file(const std::filesystem::path& path, std::string_view bytes, Durability durability);
// Starts writing `size` bytes at `offset` of `fd` to the disk, without waiting: a long run
// of rows then leaves little for the flush that makes it durable. Failures are left to
// that flush to report.
void start_writeback(int fd, size_t size, uint64_t offset);
// Gives the `size` bytes at `offset` of `fd` their disk blocks now, leaving the file's size
// as it is: a long run of rows written there afterwards costs the file system far less than
// rows that find their blocks one write at a time. Only a hint: a file system that can't,
// or a disk without the room, leaves it to the writes, which report what fails.
void reserve_space(int fd, size_t size, uint64_t offset);
// Reads all `size` bytes at `offset` of `fd`. Throws TableError naming `path`, also when
// the file ends first.
void pread_all(int fd, const std::filesystem::path& path, char* data, size_t size, uint64_t offset);
// The folder flush every part of the engine uses.
using files::sync_folder;

}  // namespace vok::dbf::detail
