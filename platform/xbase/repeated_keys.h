#pragma once
// The rows of a table whose fixed-width keys occur twice or more, for duplicate searches
// over millions of rows. No key is kept: each row's key is made and hashed to 64 bits, the
// rows are sorted by hash, and only the rows whose hash repeats have their keys made again
// to be compared byte by byte. The work runs on worker_count() threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vok::xbase {

// Groups of rows with byte-equal keys, each of two rows or more.
struct RepeatedKeys {
  std::vector<uint32_t> rows;    // the groups' rows, group after group
  std::vector<uint32_t> starts;  // groups + 1 offsets into rows

  size_t groups() const { return starts.size() - 1; }
  std::span<const uint32_t> group(size_t g) const { return {rows.data() + starts[g], rows.data() + starts[g + 1]}; }
};

// Writes row `row`'s key into key[0, width) and returns true, or returns false for a row
// that takes no part. Called from several threads at once, and twice for rows whose hash
// repeats: it must give a row the same key every time.
using KeyOfRow = std::function<bool(uint32_t row, char* key)>;

// The rows 0 .. rows - 1 whose keys occur twice or more: each group in row order, the groups
// in the order of their keys (bytes compared unsigned). REQUIRES: width > 0.
RepeatedKeys find_repeated_keys(uint32_t rows, size_t width, const KeyOfRow& key_of);

}  // namespace vok::xbase
