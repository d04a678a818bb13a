#pragma once
// A zip file written entry by entry: each entry's local header, its data as given (already
// compressed), then the central directory and the end records. Sizes and offsets that reach
// 4 GiB take the ZIP64 fields. Internal to platform/workbook.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vok::workbook::detail {

// What the headers say of an entry.
struct ZipEntry {
  std::string name;
  uint16_t method = 8;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t compressed_size = 0;
  uint64_t size = 0;  // uncompressed
  uint16_t dos_time = 0;
  uint16_t dos_date = 0x21;  // 1980-01-01
};

class ZipWriter {
 public:
  static constexpr uint64_t kZip64Limit = 0xFFFFFFFFu;

  // Creates or truncates `path`. Errors name `shown`. A size or offset of `zip64_from`
  // bytes or more is written in the ZIP64 fields (tests give a small one).
  ZipWriter(const std::filesystem::path& path, const std::filesystem::path& shown, uint64_t zip64_from = kZip64Limit);
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  ~ZipWriter();

  // Writes the local header of `entry`; its data follows in write_data() calls, which must
  // add up to entry.compressed_size bytes before the next begin() or finish().
  void begin(const ZipEntry& entry);
  // The same for an entry whose CRC and sizes are known only once its data is written: the
  // header takes the ZIP64 fields as `bounds` (its sizes at most) would need them, and
  // end_unsized() writes it in its place with `entry`'s CRC and sizes.
  void begin_unsized(const ZipEntry& bounds);
  // Throws std::runtime_error when the data written differs from entry.compressed_size or a
  // size passes its bound.
  void end_unsized(const ZipEntry& entry);
  void write_data(std::string_view bytes);
  // The same for `pieces`, one after another, written on `threads` threads at once, each to
  // its own stretch of the file.
  void write_data(std::span<const std::string_view> pieces, unsigned threads);
  // Asks the system to start putting what is written so far on the disk, so that the flush
  // that ends the file finds less to wait for.
  void start_writeback();
  // Writes the central directory and the end records, and closes the file.
  // Throws std::runtime_error when an entry's data fell short or a write failed.
  void finish();

 private:
  struct Written {
    ZipEntry entry;
    uint64_t offset;  // of its local header
  };

  void check_entry_complete() const;
  // The local header of `entry`, its sizes in the ZIP64 field when `big_sizes`.
  void local_header(const ZipEntry& entry, bool big_sizes);
  void write(const void* data, size_t size);
  void write_central_entry(const Written& w);
  bool big(uint64_t value) const { return value >= zip64_from_; }

  std::filesystem::path shown_;
  uint64_t zip64_from_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;  // the file's write buffer
  uint64_t offset_ = 0;
  uint64_t written_back_ = 0;  // what start_writeback() has sent to the disk
  uint64_t data_left_ = 0;  // of the current entry
  bool unsized_ = false;    // the current entry's header waits for end_unsized()
  bool unsized_big_ = false;
  std::vector<Written> entries_;
  std::string scratch_;
};

}  // namespace vok::workbook::detail
