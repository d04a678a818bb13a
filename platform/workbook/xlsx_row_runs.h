#pragma once
// Long runs of rows compressed beside the library. The XML of a run of plain rows goes in
// chunks to the worker threads of a ChunkDeflater, and a marker takes its place in the
// library's row stream; once the library has written its package, repackage() writes the
// final file: every entry's compressed bytes as the library left them, except each marked
// sheet, whose part is the library's XML with the compressed runs spliced in at their
// markers. The entries keep the library's order and names. Internal to platform/workbook.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/deflate_chunks.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/zip_writer.h"

namespace vok::workbook::detail {

// How write_xlsx packages a workbook; tests choose other sizes.
struct PackageOptions {
  size_t chunk_bytes = size_t{1} << 20;  // uncompressed, a chunk of a run; 0: no runs, the library writes every row
  uint64_t zip64_from = ZipWriter::kZip64Limit;
  // A spliced sheet's compressed bytes from which they are written on several threads. None
  // by default: the file system takes the file's lock for each buffered write, so that the
  // threads only wait on one another.
  uint64_t parallel_write_from = std::numeric_limits<uint64_t>::max();
  // A sheet from this many rows, written in runs, has its rows judged ahead on other threads,
  // in blocks of `judged_block_rows`.
  uint32_t judged_ahead_from = 20000;
  uint32_t judged_block_rows = 2048;
};

// write_xlsx() with `options`.
void write_xlsx_with(const std::filesystem::path& path, const Workbook& book, const PackageOptions& options);

class RowRuns {
 public:
  // What stands for a run in the library's row stream. The library writes every "<" of a
  // value as "&lt;", so no cell can hold it.
  static constexpr std::string_view kMarker = "<vok-rows/>";
  // A long list's rows are compressed by ISA-L at its level 1: about a sixteenth of the
  // processor time of the library's own level, for a file about a sixth larger; the book is
  // a new one that the user saves as they like.
  static constexpr int kLevel = 1;

  explicit RowRuns(size_t chunk_bytes) : chunk_bytes_(chunk_bytes) {}
  RowRuns(const RowRuns&) = delete;
  RowRuns& operator=(const RowRuns&) = delete;

  // Starts a run of sheet number `sheet` (from 1), which follows its earlier runs.
  void start_run(size_t sheet);
  // Adds the XML `make` returns on a worker thread to the sheet's current run, as one chunk
  // of `bytes` bytes. REQUIRES: start_run(sheet) before.
  void add(size_t sheet, ChunkJob::Maker make, size_t bytes);
  bool empty() const { return sheets_.empty(); }
  // The size from which gathered rows go to the compressor; 0 when they never do.
  size_t chunk_bytes() const { return chunk_bytes_; }

  // Writes at `out` the package the library wrote at `library_file`, with the runs spliced
  // into their sheets. Errors name `shown`; `options` as write_xlsx_with() takes them.
  // Throws std::runtime_error when a sheet lacks a marker or the files can't be read or written.
  void repackage(const std::filesystem::path& library_file, const std::filesystem::path& out,
                 const std::filesystem::path& shown, const PackageOptions& options = {});

 private:
  using Run = std::vector<std::shared_ptr<ChunkJob>>;

  ChunkDeflater& deflater();

  size_t chunk_bytes_;
  std::unique_ptr<ChunkDeflater> deflater_;  // started with the first run
  std::map<size_t, std::vector<Run>> sheets_;  // runs by sheet number
  std::map<size_t, uint64_t> run_bytes_;       // their uncompressed length, by sheet number
};

}  // namespace vok::workbook::detail
