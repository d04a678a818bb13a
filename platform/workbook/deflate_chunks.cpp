#include "platform/workbook/deflate_chunks.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vok::workbook::detail {

// A raw deflate stream (no zlib header or trailer), as a zip entry holds it, with the level's
// working memory.
class RawDeflateStream {
 public:
  explicit RawDeflateStream(int level) : level_(level), level_buffer_(level_buffer_size(level)) {
    if (level < ISAL_DEF_MIN_LEVEL || level > ISAL_DEF_MAX_LEVEL) throw std::runtime_error("no se puede iniciar la compresión");
  }
  RawDeflateStream(const RawDeflateStream&) = delete;
  RawDeflateStream& operator=(const RawDeflateStream&) = delete;

  // The stream made ready for a new chunk: nothing of the last one is kept.
  isal_zstream& restart(bool last) {
    isal_deflate_init(&stream_);
    stream_.level = static_cast<uint32_t>(level_);
    stream_.level_buf = level_buffer_.empty() ? nullptr : level_buffer_.data();
    stream_.level_buf_size = static_cast<uint32_t>(level_buffer_.size());
    stream_.gzip_flag = IGZIP_DEFLATE;
    stream_.flush = last ? NO_FLUSH : SYNC_FLUSH;
    stream_.end_of_stream = last ? 1 : 0;
    return stream_;
  }

 private:
  static size_t level_buffer_size(int level) {
    switch (level) {
      case 1: return ISAL_DEF_LVL1_DEFAULT;
      case 2: return ISAL_DEF_LVL2_DEFAULT;
      case 3: return ISAL_DEF_LVL3_DEFAULT;
      default: return 0;
    }
  }

  int level_;
  std::vector<uint8_t> level_buffer_;
  isal_zstream stream_{};
};

namespace {

constexpr size_t kMaxStored = 65535;  // the bytes of one stored block

// At least the length of `bytes` bytes kept as stored blocks, each with its 5 bytes of header.
size_t stored_size(size_t bytes) { return bytes + 5 * (bytes / kMaxStored + 1); }

// `input` as stored blocks, the last one final when `last`: what a chunk is written as should
// compressing make it longer.
std::string stored_blocks(std::string_view input, bool last) {
  std::string out;
  out.reserve(stored_size(input.size()));
  size_t at = 0;
  do {
    const size_t n = std::min(kMaxStored, input.size() - at);
    const bool final_block = last && at + n == input.size();
    out += static_cast<char>(final_block ? 1 : 0);  // the block type, stored, byte-aligned
    const auto le16 = [&](size_t v) {
      out += static_cast<char>(v & 0xff);
      out += static_cast<char>((v >> 8) & 0xff);
    };
    le16(n);
    le16(~n & 0xffff);
    out.append(input.substr(at, n));
    at += n;
  } while (at < input.size());
  return out;
}

}  // namespace

const DeflatedChunk& ChunkJob::wait() {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return done_; });
  if (!error_.empty()) throw std::runtime_error(error_);
  return result_;
}

DeflatedChunk ChunkDeflater::deflate_chunk(RawDeflateStream& compressor, std::string_view input, bool last) {
  if (input.size() > std::numeric_limits<uint32_t>::max()) throw std::runtime_error("un trozo demasiado largo para comprimirlo");
  isal_zstream& stream = compressor.restart(last);
  DeflatedChunk chunk;
  chunk.size = input.size();
  chunk.crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  chunk.bytes.resize(input.size() + input.size() / 8 + 1024);
  stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uint32_t>(input.size());
  size_t written = 0;
  for (;;) {
    if (written == chunk.bytes.size()) chunk.bytes.resize(chunk.bytes.size() * 2);
    stream.next_out = reinterpret_cast<uint8_t*>(chunk.bytes.data() + written);
    stream.avail_out = static_cast<uint32_t>(chunk.bytes.size() - written);
    if (isal_deflate(&stream) != COMP_OK) throw std::runtime_error("no se pudo comprimir");
    written = chunk.bytes.size() - stream.avail_out;
    // The chunk is done once its input is taken and its flush or final block is out.
    if (stream.avail_in == 0 && stream.internal_state.state == (last ? ZSTATE_END : ZSTATE_NEW_HDR)) break;
  }
  chunk.bytes.resize(written);
  // Bytes that do not compress stay as they are, so that an entry never outgrows its bound.
  if (chunk.bytes.size() > stored_size(input.size())) chunk.bytes = stored_blocks(input, last);
  chunk.bytes.shrink_to_fit();  // it is kept until the entry is written
  return chunk;
}

ChunkDeflater::ChunkDeflater(int level, unsigned threads)
    : level_(level), max_waiting_(2 * std::max(threads, 1u)) {
  try {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) workers_.emplace_back([this] { work(); });
  } catch (...) {
    // A thread that can't start ends those started: nothing is queued yet.
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
    throw;
  }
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
    job->error_ = "la compresión se detuvo";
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
    result = deflate_chunk(*stream, job.input_, job.last_);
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
