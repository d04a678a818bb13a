#include "platform/workbook/deflate_chunks.h"

#include <algorithm>
#include <stdexcept>

namespace vok::workbook::detail {

// A raw deflate stream (no zlib header or trailer), as a zip entry holds it.
class RawDeflateStream {
 public:
  explicit RawDeflateStream(int level) {
    if (deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("can't start the compressor");
  }
  RawDeflateStream(const RawDeflateStream&) = delete;
  RawDeflateStream& operator=(const RawDeflateStream&) = delete;
  ~RawDeflateStream() { deflateEnd(&stream_); }
  z_stream& get() { return stream_; }

 private:
  z_stream stream_{};
};

const DeflatedChunk& ChunkJob::wait() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return done_; });
  if (!error_.empty()) throw std::runtime_error(error_);
  return result_;
}

DeflatedChunk ChunkDeflater::deflate_chunk(z_stream& stream, std::string_view input, bool last) {
  if (deflateReset(&stream) != Z_OK) throw std::runtime_error("can't restart the compressor");
  DeflatedChunk chunk;
  chunk.size = input.size();
  chunk.crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(input.data()), input.size()));
  chunk.bytes.resize(deflateBound(&stream, static_cast<uLong>(input.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  size_t written = 0;
  for (;;) {
    if (written == chunk.bytes.size()) chunk.bytes.resize(chunk.bytes.size() * 2);
    stream.next_out = reinterpret_cast<Bytef*>(chunk.bytes.data() + written);
    stream.avail_out = static_cast<uInt>(chunk.bytes.size() - written);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    written = chunk.bytes.size() - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) throw std::runtime_error("compressing failed");
    // A sync flush is complete once it leaves room in the output.
    if (!last && stream.avail_in == 0 && stream.avail_out > 0) break;
  }
  chunk.bytes.resize(written);
  chunk.bytes.shrink_to_fit();  // it is kept until the entry is written
  return chunk;
}

ChunkDeflater::ChunkDeflater(int level, unsigned threads)
    : level_(level), max_waiting_(2 * std::max(threads, 1u)) {
  for (unsigned i = 0; i < std::max(threads, 1u); ++i) workers_.emplace_back([this] { work(); });
}

ChunkDeflater::~ChunkDeflater() {
  // Chunks not yet started are dropped: the deflater goes only once its results are taken,
  // or when the writing has failed.
  std::deque<std::shared_ptr<ChunkJob>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  queued_.notify_all();
  for (std::thread& t : workers_) t.join();
  for (const auto& job : dropped) {
    std::lock_guard lock(job->mutex_);
    job->error_ = "the compressor stopped";
    job->done_ = true;
    job->finished_.notify_all();
  }
}

std::shared_ptr<ChunkJob> ChunkDeflater::submit(std::string input, bool last) {
  return enqueue(std::make_shared<ChunkJob>(std::move(input), last), true);
}

std::shared_ptr<ChunkJob> ChunkDeflater::submit(ChunkJob::Maker make, bool last) {
  // Its caller goes on to the next chunk at once: a long sheet's rows are all handed out
  // while the workers compress the first ones.
  return enqueue(std::make_shared<ChunkJob>(std::move(make), last), false);
}

std::shared_ptr<ChunkJob> ChunkDeflater::enqueue(std::shared_ptr<ChunkJob> job, bool holds_input) {
  std::shared_ptr<ChunkJob> oldest;
  {
    std::lock_guard lock(mutex_);
    if (holds_input && inputs_waiting_ >= max_waiting_) {
      const auto at = std::find_if(queue_.begin(), queue_.end(), [](const auto& j) { return j->counted_; });
      oldest = std::move(*at);
      queue_.erase(at);
      oldest->counted_ = false;
      --inputs_waiting_;
    }
    job->counted_ = holds_input;
    if (holds_input) ++inputs_waiting_;
    queue_.push_back(job);
  }
  queued_.notify_one();
  // Rather than wait for a worker, the caller compresses the oldest chunk itself.
  if (oldest) run(*oldest, caller_stream_);
  return job;
}

bool ChunkDeflater::help_with(ChunkJob& job) {
  {
    std::lock_guard lock(job.mutex_);
    if (job.done_) return false;
  }
  std::shared_ptr<ChunkJob> next;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    next = pop_oldest();
  }
  run(*next, caller_stream_);
  return true;
}

std::shared_ptr<ChunkJob> ChunkDeflater::pop_oldest() {
  std::shared_ptr<ChunkJob> job = std::move(queue_.front());
  queue_.pop_front();
  if (job->counted_) --inputs_waiting_;
  job->counted_ = false;
  return job;
}

void ChunkDeflater::run(ChunkJob& job, std::unique_ptr<RawDeflateStream>& stream) {
  DeflatedChunk result;
  std::string error;
  try {
    if (job.make_) job.input_ = job.make_();
    if (!stream) stream = std::make_unique<RawDeflateStream>(level_);
    result = deflate_chunk(stream->get(), job.input_, job.last_);
  } catch (const std::exception& e) {
    error = e.what();
  }
  job.make_ = nullptr;
  std::string().swap(job.input_);
  {
    std::lock_guard lock(job.mutex_);
    job.result_ = std::move(result);
    job.error_ = std::move(error);
    job.done_ = true;
  }
  job.finished_.notify_all();
}

void ChunkDeflater::work() {
  std::unique_ptr<RawDeflateStream> stream;
  for (;;) {
    std::shared_ptr<ChunkJob> job;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing left to do
      job = pop_oldest();
    }
    run(*job, stream);
  }
}

unsigned deflate_threads() {
  const unsigned processors = std::thread::hardware_concurrency();
  // A long sheet's rows are made and compressed as fast as the workers go, and the thread
  // that hands them out keeps up with a worker for each processor left.
  return processors > 1 ? processors - 1 : 1u;
}

}  // namespace vok::workbook::detail
