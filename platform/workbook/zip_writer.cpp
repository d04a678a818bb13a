/*
 * Lays out a zip file front to back through a buffered stdio stream, with offset_ as the running
 * count of bytes handed over, and remembers every entry with the offset of its header. Callers
 * alternate a begin call with its data, and finish() turns the remembered entries into the central
 * directory. data_left_ links the steps: begin() loads it with the promised size, write_data()
 * draws it down, and the next begin() or finish() refuses to go on unless it is zero. Two paths go
 * round the stream with pwrite, the rewritten header and the threaded pieces, so they first flush
 * it.
 */
#include "platform/workbook/zip_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include "platform/workbook/little_endian.h"
#include "platform/workbook/xlsx_library.h"

namespace vok::workbook::detail {
namespace {

constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfCentral = 0x06054b50;
constexpr uint32_t kZip64EndOfCentral = 0x06064b50;
constexpr uint32_t kZip64Locator = 0x07064b50;
constexpr uint16_t kZip64Extra = 0x0001;
constexpr uint16_t kVersion = 20;       // deflate
constexpr uint16_t kZip64Version = 45;  // ZIP64 fields
constexpr uint16_t kUtf8Names = 1 << 11;

// The UTF-8 flag is set only when a byte lies outside ASCII; a plain ASCII name reads the same
// either way and leaves the flags at 0.
uint16_t name_flags(std::string_view name) {
  for (const char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return kUtf8Names;
  return 0;
}

// All ones in a 32-bit field tells the reader to take the real value from the ZIP64 field, so
// whoever passes `big` must also write that field.
uint32_t low32(bool big, uint64_t value) { return big ? 0xFFFFFFFFu : static_cast<uint32_t>(value); }

// The fields the local and the central header share, from the version needed to the length
// of the extra field.
void put_entry_fields(std::string& out, uint16_t version, const ZipEntry& e, bool big_compressed, bool big_size,
                      size_t extra_length) {
  put16(out, version);
  put16(out, name_flags(e.name));
  put16(out, e.method);
  put16(out, e.dos_time);
  put16(out, e.dos_date);
  put32(out, e.crc);
  put32(out, low32(big_compressed, e.compressed_size));
  put32(out, low32(big_size, e.size));
  put16(out, static_cast<uint16_t>(e.name.size()));
  put16(out, static_cast<uint16_t>(extra_length));
}

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& path, const std::filesystem::path& shown, uint64_t zip64_from)
    : shown_(shown), zip64_from_(zip64_from), buffer_(size_t{1} << 20) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
  // Must come before any other operation on the stream. buffer_ has to outlive the stream, which
  // holds because the destructor closes the file before the members go.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

ZipWriter::~ZipWriter() {
  if (file_) std::fclose(file_);
}

// offset_ counts bytes given to the stream, some of which may still sit in its buffer, so it can
// run ahead of what the file holds.
void ZipWriter::write(const void* data, size_t size) {
  if (size > 0 && std::fwrite(data, 1, size, file_) != size)
    fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
  offset_ += size;
}

// Before the first entry unsized_ is false and data_left_ is 0, so entries_.back() is reached only
// when there is an entry.
void ZipWriter::check_entry_complete() const {
  if (unsized_) fail(shown_, fmt::format("la entrada {} nunca recibió sus tamaños", entries_.back().entry.name));
  if (data_left_ != 0)
    fail(shown_, fmt::format("a la entrada {} le faltan {} de sus {} bytes", entries_.back().entry.name, data_left_,
                             entries_.back().entry.compressed_size));
}

void ZipWriter::begin(const ZipEntry& entry) {
  check_entry_complete();
  if (entry.name.size() > std::numeric_limits<uint16_t>::max()) fail(shown_, "el nombre de una entrada es demasiado largo");
  // The local header's sizes go to the ZIP64 field together, as readers expect them.
  const bool big_sizes = big(entry.size) || big(entry.compressed_size);
  entries_.push_back({entry, offset_});
  local_header(entry, big_sizes);
  write(scratch_.data(), scratch_.size());
  data_left_ = entry.compressed_size;
}

void ZipWriter::local_header(const ZipEntry& entry, bool big_sizes) {
  scratch_.clear();
  put32(scratch_, kLocalHeader);
  // The extra field takes 20 bytes: a 2-byte tag, a 2-byte length and two 8-byte sizes.
  put_entry_fields(scratch_, big_sizes ? kZip64Version : kVersion, entry, big_sizes, big_sizes, big_sizes ? 20 : 0);
  scratch_ += entry.name;
  if (big_sizes) {
    put16(scratch_, kZip64Extra);
    put16(scratch_, 16);
    put64(scratch_, entry.size);
    put64(scratch_, entry.compressed_size);
  }
}

void ZipWriter::begin_unsized(const ZipEntry& bounds) {
  begin(bounds);
  unsized_ = true;
  unsized_big_ = big(bounds.size) || big(bounds.compressed_size);
}

void ZipWriter::end_unsized(const ZipEntry& entry) {
  Written& w = entries_.back();
  if (!unsized_ || entry.name != w.entry.name) fail(shown_, "terminó una entrada que no había comenzado");
  // begin_unsized() loaded data_left_ with the upper bound, so the difference is what was really
  // written: a bound of 1000 with 700 left means 300 bytes.
  const uint64_t written = w.entry.compressed_size - data_left_;
  if (written != entry.compressed_size || entry.size > w.entry.size)
    fail(shown_, fmt::format("la entrada {} tiene {} bytes, no los {} que dice su cabecera", entry.name, written,
                             entry.compressed_size));
  // Uses the choice made from the bounds, not from the final sizes, so that the new header is
  // exactly as long as the one it replaces and the data after it stays intact.
  local_header(entry, unsized_big_);
  // The provisional header may still be in the stream's buffer; flushed after the pwrite below, it
  // would overwrite the final one. pwrite leaves the file position alone, so later writes go on at
  // the end.
  if (std::fflush(file_) != 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
  for (size_t done = 0; done < scratch_.size();) {
    const ssize_t n = ::pwrite(fileno(file_), scratch_.data() + done, scratch_.size() - done,
                               static_cast<off_t>(w.offset + done));
    if (n <= 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(n < 0 ? errno : ENOSPC));
    done += static_cast<size_t>(n);
  }
  // The central directory must repeat the final values, not the bounds. The unused part of the
  // bound is dropped too, or the next completeness check would fail.
  w.entry = entry;
  data_left_ = 0;
  unsized_ = false;
}

void ZipWriter::write_data(std::string_view bytes) {
  if (entries_.empty() || bytes.size() > data_left_)
    fail(shown_, "los datos de una entrada son más largos de lo que dice su cabecera");
  write(bytes.data(), bytes.size());
  data_left_ -= bytes.size();
}

void ZipWriter::write_data(std::span<const std::string_view> pieces, unsigned threads) {
  uint64_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  if (entries_.empty() || total > data_left_) fail(shown_, "los datos de una entrada son más largos de lo que dice su cabecera");
  if (pieces.empty()) return;
  // At least one thread, and no more than there are pieces, since a piece is never split between
  // threads.
  threads = static_cast<unsigned>(std::min<size_t>(std::max(threads, 1u), pieces.size()));
  // The pieces go straight to the file, not through its buffer, which would only copy them.
  if (std::fflush(file_) != 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
  const int fd = fileno(file_);
  // Each thread writes the pieces that begin in its share of the bytes.
  std::vector<uint64_t> at(pieces.size());
  uint64_t offset = offset_;
  for (size_t i = 0; i < pieces.size(); offset += pieces[i++].size()) at[i] = offset;
  std::atomic<int> error{0};
  const auto write_share = [&](unsigned share) {
    // One share ends where the next begins, so each piece with data has exactly one writer. With
    // 10 bytes and 3 threads the shares start at 0, 3 and 6; a piece beginning at byte 5 belongs
    // wholly to the second, even if it runs past 6.
    const uint64_t from = offset_ + total * share / threads, to = offset_ + total * (share + 1) / threads;
    for (size_t i = 0; i < pieces.size() && error.load() == 0; ++i) {
      if (at[i] < from || at[i] >= to) continue;
      for (size_t done = 0; done < pieces[i].size();) {
        const ssize_t n = ::pwrite(fd, pieces[i].data() + done, pieces[i].size() - done, static_cast<off_t>(at[i] + done));
        if (n <= 0) {
          int expected = 0;
          // Keeps the first error only; the other threads see it before their next piece and stop.
          error.compare_exchange_strong(expected, n < 0 ? errno : ENOSPC);
          return;
        }
        done += static_cast<size_t>(n);
      }
    }
  };
  {
    // Leaving this block joins the threads, so the error is read, and the offsets go away, only
    // after the last one is done.
    std::vector<std::jthread> workers;
    for (unsigned share = 1; share < threads; ++share) workers.emplace_back(write_share, share);
    write_share(0);
  }
  if (error.load() != 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(error.load()));
  offset_ += total;
  data_left_ -= total;
  // pwrite did not move the stream's position; without this seek the next header would land on top
  // of the pieces.
  if (fseeko(file_, static_cast<off_t>(offset_), SEEK_SET) != 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
}

void ZipWriter::start_writeback() {
  if (std::fflush(file_) != 0) fail(shown_, "no se puede escribir el libro: " + files::error_text(errno));
  // Only a hint: a failure to write shows in the flush at the end.
  ::sync_file_range(fileno(file_), static_cast<off_t>(written_back_), static_cast<off_t>(offset_ - written_back_),
                    SYNC_FILE_RANGE_WRITE);
  written_back_ = offset_;
}

void ZipWriter::write_central_entry(const Written& w) {
  const ZipEntry& e = w.entry;
  const bool big_size = big(e.size), big_compressed = big(e.compressed_size), big_offset = big(w.offset);
  std::string extra;
  // Unlike the local header, only the values that overflow are listed, in this fixed order, as a
  // reader matches them to the fields holding all ones. If just the offset is big, the field holds
  // 8 bytes and takes 12 with its tag and length.
  if (big_size) put64(extra, e.size);
  if (big_compressed) put64(extra, e.compressed_size);
  if (big_offset) put64(extra, w.offset);
  const bool zip64 = !extra.empty();
  scratch_.clear();
  put32(scratch_, kCentralHeader);
  put16(scratch_, zip64 ? kZip64Version : kVersion);  // made by, on MS-DOS
  put_entry_fields(scratch_, zip64 ? kZip64Version : kVersion, e, big_compressed, big_size, zip64 ? 4 + extra.size() : 0);
  put16(scratch_, 0);  // comment
  put16(scratch_, 0);  // disk
  put16(scratch_, 0);  // internal attributes
  put32(scratch_, 0);  // external attributes
  put32(scratch_, low32(big_offset, w.offset));
  scratch_ += e.name;
  if (zip64) {
    put16(scratch_, kZip64Extra);
    put16(scratch_, static_cast<uint16_t>(extra.size()));
    scratch_ += extra;
  }
  write(scratch_.data(), scratch_.size());
}

void ZipWriter::finish() {
  check_entry_complete();
  const uint64_t central_offset = offset_;
  for (const Written& w : entries_) write_central_entry(w);
  const uint64_t central_size = offset_ - central_offset;
  const uint64_t count = entries_.size();
  // 0xFFFF is itself the marker for a ZIP64 count, so exactly 65,535 entries already need the
  // larger record.
  const bool big_count = count >= 0xFFFF || big(count);
  const bool zip64 = big_count || big(central_size) || big(central_offset);
  std::string end;
  if (zip64) {
    const uint64_t zip64_end = offset_;
    put32(end, kZip64EndOfCentral);
    // Leaves out the signature and this size field: 2 + 2 + 4 + 4 + 4 × 8 = 44.
    put64(end, 44);  // the size of the rest of this record
    put16(end, kZip64Version);
    put16(end, kZip64Version);
    put32(end, 0);  // this disk
    put32(end, 0);  // the disk of the central directory
    put64(end, count);
    put64(end, count);
    put64(end, central_size);
    put64(end, central_offset);
    put32(end, kZip64Locator);
    put32(end, 0);
    put64(end, zip64_end);
    put32(end, 1);  // disks
  }
  put32(end, kEndOfCentral);
  put16(end, 0);
  put16(end, 0);
  put16(end, big_count ? 0xFFFF : static_cast<uint16_t>(count));
  put16(end, big_count ? 0xFFFF : static_cast<uint16_t>(count));
  put32(end, low32(big(central_size), central_size));
  put32(end, low32(big(central_offset), central_offset));
  put16(end, 0);  // comment
  write(end.data(), end.size());
  std::FILE* file = file_;
  // Cleared first so that the destructor does not close the file again if an error is thrown
  // below.
  file_ = nullptr;
  const bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
  // Saved because fclose, which runs even after a failed flush, may change errno.
  const int err = errno;
  if (std::fclose(file) != 0 || failed) fail(shown_, "no se puede escribir el libro: " + files::error_text(failed ? err : errno));
}

}  // namespace vok::workbook::detail
