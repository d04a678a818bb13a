// Chunks compressed apart on the workers, laid one after the other, are one deflate stream
// that any inflater reads back whole.

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/workbook/deflate_chunks.h"

namespace vok::workbook::detail {
namespace {

// `raw`, a raw deflate stream, inflated; throws unless it ends with its final block at its
// last byte.
std::string inflated(const std::string& raw) {
  z_stream s{};
  if (inflateInit2(&s, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
  std::string out;
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  s.avail_in = static_cast<uInt>(raw.size());
  int result = Z_OK;
  while (result == Z_OK) {
    char buffer[1 << 16];
    s.next_out = reinterpret_cast<Bytef*>(buffer);
    s.avail_out = sizeof buffer;
    result = inflate(&s, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - s.avail_out);
  }
  const bool whole = result == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  if (!whole) throw std::runtime_error("the stream does not end with its last byte");
  return out;
}

std::string sheet_like(size_t bytes) {
  std::string s;
  for (uint32_t r = 1; s.size() < bytes; ++r)
    s += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"3\" t=\"inlineStr\"><is><t>" +
         std::to_string(r * 7919 % 100000) + "</t></is></c></row>";
  s.resize(bytes);
  return s;
}

std::string random_bytes(size_t bytes) {
  std::mt19937 random(7);
  std::string s(bytes, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

TEST(DeflateChunks, ChunksInOrderInflateToTheirInput) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<size_t> cuts;  // chunk lengths; the rest is the last chunk
  };
  const std::vector<Case> cases = {
      {"text in many chunks", sheet_like(3'000'000), std::vector<size_t>(40, 70'000)},
      {"bytes that do not compress", random_bytes(600'000), {200'000, 65'535, 65'536, 1}},
      {"an empty last chunk", sheet_like(100'000), {100'000}},
      {"an empty chunk between", sheet_like(50'000), {20'000, 0, 10'000}},
      {"only an empty last chunk", "", {}},
      {"one chunk", sheet_like(5'000), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChunkDeflater deflater(1, 3);
    std::vector<std::shared_ptr<ChunkJob>> jobs;
    std::vector<std::string> inputs;
    size_t at = 0;
    for (const size_t n : c.cuts) {
      inputs.push_back(c.input.substr(at, n));
      at += n;
    }
    inputs.push_back(c.input.substr(at));
    for (size_t i = 0; i < inputs.size(); ++i) jobs.push_back(deflater.submit(inputs[i], i + 1 == inputs.size()));
    std::string stream;
    for (size_t i = 0; i < jobs.size(); ++i) {
      const DeflatedChunk& chunk = jobs[i]->wait();
      const std::string& in = inputs[i];
      EXPECT_EQ(chunk.size, in.size());
      EXPECT_EQ(chunk.crc, crc32_z(0, reinterpret_cast<const Bytef*>(in.data()), in.size()));
      // No chunk outgrows its input kept as stored blocks.
      EXPECT_LE(chunk.bytes.size(), in.size() + 5 * (in.size() / 65535 + 1));
      stream += chunk.bytes;
    }
    EXPECT_EQ(inflated(stream), c.input);
  }
}

}  // namespace
}  // namespace vok::workbook::detail
