#include "platform/workbook/xlsx_row_runs.h"

#include <fmt/format.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "platform/workbook/library_error_text.h"
#include "platform/workbook/xlsx_library.h"

namespace vok::workbook::detail {
namespace {

namespace fs = std::filesystem;

constexpr size_t kReadBlock = size_t{1} << 20;
// A spliced sheet's compressed bytes go to the file in writes of about this many.
constexpr uint64_t kWriteBatch = uint64_t{16} << 20;

// The most that `size` bytes cut into `chunks` chunks can take once deflated, each chunk
// ended by its flush (more than a chunk that does not compress takes as stored blocks, and
// some room for every flush).
uint64_t compressed_bound(uint64_t size, size_t chunks) {
  return size + (size >> 12) + (size >> 14) + (size >> 25) + 64 * uint64_t{chunks + 1};
}

class ReadPackage {
 public:
  ReadPackage(const fs::path& path, const fs::path& shown) : shown_(shown) {
    int err = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!zip_) {
      fail(shown_, "no se puede leer el libro recién escrito: " + zip_error_text(err));
    }
  }
  ReadPackage(const ReadPackage&) = delete;
  ReadPackage& operator=(const ReadPackage&) = delete;
  ~ReadPackage() { zip_discard(zip_); }

  zip_t* get() const { return zip_; }
  [[noreturn]] void fail_here(const std::string& what) const {
    fail(shown_, fmt::format("{}: {}", what, zip_error_text(zip_get_error(zip_))));
  }

 private:
  fs::path shown_;
  zip_t* zip_ = nullptr;
};

class EntryFile {
 public:
  EntryFile(const ReadPackage& package, zip_uint64_t index, zip_flags_t flags) : package_(package) {
    file_ = zip_fopen_index(package.get(), index, flags);
    if (!file_) package.fail_here("no se puede abrir una entrada del libro recién escrito");
  }
  EntryFile(const EntryFile&) = delete;
  EntryFile& operator=(const EntryFile&) = delete;
  ~EntryFile() { zip_fclose(file_); }

  // Up to `buffer.size()` bytes into `buffer`; fewer only at the end.
  size_t read(std::string& buffer) {
    const zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
    if (n < 0) package_.fail_here("no se puede leer una entrada del libro recién escrito");
    return static_cast<size_t>(n);
  }

 private:
  const ReadPackage& package_;
  zip_file_t* file_ = nullptr;
};

// The entry's time as its header holds it: local time, in two-second steps, from 1980.
void set_dos_time(ZipEntry& entry, time_t mtime) {
  std::tm t{};
  if (!localtime_r(&mtime, &t) || t.tm_year < 80) return;  // keeps 1980-01-01 00:00
  entry.dos_time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  entry.dos_date = static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

ZipEntry entry_of(const zip_stat_t& st) {
  ZipEntry entry;
  entry.name = st.name;
  entry.method = static_cast<uint16_t>(st.comp_method);
  entry.crc = st.crc;
  entry.compressed_size = st.comp_size;
  entry.size = st.size;
  set_dos_time(entry, st.mtime);
  return entry;
}

void copy_compressed(const ReadPackage& package, zip_uint64_t index, const zip_stat_t& st, ZipWriter& out,
                     std::string& buffer) {
  out.begin(entry_of(st));
  EntryFile in(package, index, ZIP_FL_COMPRESSED);
  for (size_t n; (n = in.read(buffer)) > 0;) out.write_data(std::string_view(buffer).substr(0, n));
}

}  // namespace

ChunkDeflater& RowRuns::deflater() {
  if (!deflater_) deflater_ = std::make_unique<ChunkDeflater>(kLevel, deflate_threads());
  return *deflater_;
}

void RowRuns::start_run(size_t sheet) { sheets_[sheet].emplace_back(); }

void RowRuns::add(size_t sheet, ChunkJob::Maker make, size_t bytes) {
  sheets_.at(sheet).back().push_back(deflater().submit(std::move(make), false));
  run_bytes_[sheet] += bytes;
}

void RowRuns::repackage(const fs::path& library_file, const fs::path& out_path, const fs::path& shown,
                        const PackageOptions& options) {
  const ReadPackage package(library_file, shown);
  ZipWriter out(out_path, shown, options.zip64_from);
  std::string buffer(kReadBlock, '\0');
  const zip_int64_t count = zip_get_num_entries(package.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    if (zip_stat_index(package.get(), index, 0, &st) != 0) package.fail_here("no se puede leer el índice del libro recién escrito");
    const std::string_view name = st.name;
    const std::vector<Run>* runs = nullptr;
    uint64_t run_bytes = 0;
    if (name.starts_with("xl/worksheets/sheet") && name.ends_with(".xml")) {
      for (auto& [sheet, sheet_runs] : sheets_)
        if (name == fmt::format("xl/worksheets/sheet{}.xml", sheet)) {
          runs = &sheet_runs;
          run_bytes = run_bytes_[sheet];
        }
    }
    if (!runs) {
      copy_compressed(package, index, st, out, buffer);
      continue;
    }

    // The library's part, cut at its markers; its pieces go to the workers as the runs did.
    Run pieces;
    std::string segment, pending;
    size_t markers = 0;
    const auto send = [&](bool last) {
      if (segment.empty() && !last) return;
      pieces.push_back(deflater().submit(std::move(segment), last));
      segment.clear();
    };
    EntryFile in(package, index, 0);
    uint64_t read = 0;
    for (size_t n; (n = in.read(buffer)) > 0;) {
      read += n;
      pending.append(buffer, 0, n);
      size_t from = 0;
      for (size_t at; (at = pending.find(kMarker, from)) != std::string::npos; from = at + kMarker.size()) {
        if (markers == runs->size()) fail(shown, fmt::format("la parte {} tiene más marcas de fila que tramos", name));
        segment.append(pending, from, at - from);
        send(false);
        const Run& run = (*runs)[markers++];
        pieces.insert(pieces.end(), run.begin(), run.end());
      }
      // A marker may begin at the end of this block and end in the next.
      const size_t keep = std::min(pending.size() - from, kMarker.size() - 1);
      segment.append(pending, from, pending.size() - from - keep);
      pending.erase(0, pending.size() - keep);
      if (segment.size() >= std::max<size_t>(chunk_bytes_, 1)) send(false);
    }
    segment += pending;
    send(true);
    if (read != st.size) fail(shown, fmt::format("la parte {} del libro recién escrito termina antes de tiempo", name));
    if (markers != runs->size())
      fail(shown, fmt::format("a la parte {} le faltan {} de sus marcas de fila", name, runs->size() - markers));

    // The pieces are written as they come out of the compressor, in order, while the later
    // ones are still compressed; the entry's header gets its CRC and sizes at the end.
    ZipEntry entry = entry_of(st);
    entry.method = ZIP_CM_DEFLATE;
    entry.crc = 0;
    entry.size = st.size - markers * kMarker.size() + run_bytes;
    entry.compressed_size = compressed_bound(entry.size, pieces.size());
    out.begin_unsized(entry);
    entry.compressed_size = entry.size = 0;
    std::vector<std::string_view> ready;
    uint64_t ready_bytes = 0;
    const auto write_ready = [&] {
      out.write_data(ready, ready_bytes >= options.parallel_write_from ? deflate_threads() : 1);
      ready.clear();
      ready_bytes = 0;
      out.start_writeback();
    };
    for (const auto& piece : pieces) {
      // Rather than wait for the workers, this thread compresses queued chunks too.
      while (deflater().help_with(*piece)) {
      }
      const DeflatedChunk& chunk = piece->wait();
      entry.crc = static_cast<uint32_t>(crc32_combine64(entry.crc, chunk.crc, static_cast<z_off64_t>(chunk.size)));
      entry.size += chunk.size;
      entry.compressed_size += chunk.bytes.size();
      ready.push_back(chunk.bytes);
      ready_bytes += chunk.bytes.size();
      if (ready_bytes >= kWriteBatch) write_ready();
    }
    write_ready();
    out.end_unsized(entry);
  }
  out.finish();
}

}  // namespace vok::workbook::detail
