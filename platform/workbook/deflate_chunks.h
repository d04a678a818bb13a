#pragma once
// Raw deflate of long runs of bytes on worker threads: the run is cut into chunks, each
// compressed on its own and ended on a byte boundary (a sync flush), so that the chunks of a
// zip entry, laid one after the other in order, form one deflate stream; the entry's last
// chunk ends with the final block instead. Internal to platform/workbook.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vok::workbook::detail {

class RawDeflateStream;

// One chunk once compressed: its deflate bytes, and the CRC-32 and length of what it holds.
struct DeflatedChunk {
  std::string bytes;
  uint32_t crc = 0;
  uint64_t size = 0;
};

// A chunk handed to the compressor; its result is there once wait() has returned.
class ChunkJob {
 public:
  // What a chunk holds, made by the thread that compresses it.
  using Maker = std::function<std::string()>;

  ChunkJob(std::string input, bool last) : input_(std::move(input)), last_(last) {}
  ChunkJob(Maker make, bool last) : make_(std::move(make)), last_(last) {}
  ChunkJob(const ChunkJob&) = delete;
  ChunkJob& operator=(const ChunkJob&) = delete;

  // The compressed chunk, waiting for it as needed. Throws std::runtime_error when compressing failed.
  const DeflatedChunk& wait();

 private:
  friend class ChunkDeflater;
  Maker make_;         // the input, when made by the compressing thread; released once run
  std::string input_;  // released once compressed
  bool last_;
  bool counted_ = false;  // among the chunks waiting with their input
  DeflatedChunk result_;
  std::string error_;
  bool done_ = false;
  std::mutex mutex_;
  std::condition_variable finished_;
};

// The worker threads and their queue. At most a few chunks wait uncompressed, so a long run
// holds little more than its compressed bytes in memory: when that many wait, submit()
// compresses the oldest of them on the calling thread. A chunk made by its worker holds no
// input while it waits and never counts. submit() is called from one thread.
class ChunkDeflater {
 public:
  // `level` from ISA-L's lowest to its highest (0 to 3). `threads` workers (at least one).
  ChunkDeflater(int level, unsigned threads);
  ChunkDeflater(const ChunkDeflater&) = delete;
  ChunkDeflater& operator=(const ChunkDeflater&) = delete;
  // Waits for the chunks being compressed, drops those still queued, and stops the workers.
  ~ChunkDeflater();

  // Queues `input` to be compressed; `last` ends it with the final block of the stream.
  std::shared_ptr<ChunkJob> submit(std::string input, bool last);
  // The same for the input `make` returns, called by the thread that compresses it; its
  // exception is the job's error.
  std::shared_ptr<ChunkJob> submit(ChunkJob::Maker make, bool last);

  // Compresses the oldest queued chunk on the calling thread, as a worker would, while it
  // would otherwise wait for `job`; false when `job` is done or nothing is queued.
  bool help_with(ChunkJob& job);

  // Compresses `input` with `compressor`, as a worker does.
  static DeflatedChunk deflate_chunk(RawDeflateStream& compressor, std::string_view input, bool last);

 private:
  std::shared_ptr<ChunkJob> enqueue(std::shared_ptr<ChunkJob> job, bool holds_input);
  void work();
  // The front of the queue, taken off it. REQUIRES: mutex_ held, the queue not empty.
  std::shared_ptr<ChunkJob> pop_oldest();
  // Compresses `job` with `stream`, started when missing; an error is the job's to tell.
  void run(ChunkJob& job, std::unique_ptr<RawDeflateStream>& stream);

  int level_;
  size_t max_waiting_;
  std::mutex mutex_;
  std::condition_variable queued_;  // a job came, or the deflater stops
  std::deque<std::shared_ptr<ChunkJob>> queue_;
  size_t inputs_waiting_ = 0;  // jobs in the queue that hold their input
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::unique_ptr<RawDeflateStream> caller_stream_;  // the calling thread's own, made when first needed
};

// The worker threads a writer uses: one less than the machine's processors, at least one.
unsigned deflate_threads();

}  // namespace vok::workbook::detail
