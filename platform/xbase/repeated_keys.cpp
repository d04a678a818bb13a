#include "platform/xbase/repeated_keys.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/xbase/key_hash.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::xbase {
namespace {

// The rows are spread over buckets by the top bits of their hash, so that each thread sorts
// buckets of its own, each small enough to sort in cache.
constexpr unsigned kBucketBits = 12;
constexpr size_t kBuckets = size_t{1} << kBucketBits;
constexpr size_t kRowsPerPart = size_t{1} << 16;  // rows worth a thread of their own

struct Entry {
  uint64_t hash;
  uint32_t row;
};

size_t bucket_of(uint64_t hash) { return static_cast<size_t>(hash >> (64 - kBucketBits)); }

// What one part hashed: its rows' entries, in row order, and how many fall in each bucket.
struct HashedPart {
  std::vector<Entry> entries;
  std::vector<uint32_t> per_bucket;
};

// The groups one part found, and the key of each.
struct PartGroups {
  RepeatedKeys found{{}, {0}};
  std::string keys;  // width bytes per group
};

// Splits rows of one hash (in row order) into groups of equal keys; adds those of two rows
// or more to `out`. Distinct keys under one hash are rare, so each key is compared with the
// run's keys so far.
void split_run(std::span<const Entry> run, size_t width, const KeyOfRow& key_of, PartGroups& out,
               std::string& distinct, std::vector<uint32_t>& key_index) {
  distinct.clear();
  key_index.assign(run.size(), UINT32_MAX);
  std::string key(width, ' ');
  for (size_t i = 0; i < run.size(); ++i) {
    if (!key_of(run[i].row, key.data())) continue;
    uint32_t d = 0;
    const uint32_t known = static_cast<uint32_t>(distinct.size() / width);
    while (d < known && std::string_view(distinct).substr(size_t{d} * width, width) != key) ++d;
    if (d == known) distinct += key;
    key_index[i] = d;
  }
  const uint32_t known = static_cast<uint32_t>(distinct.size() / width);
  for (uint32_t d = 0; d < known; ++d) {
    const size_t before = out.found.rows.size();
    for (size_t i = 0; i < run.size(); ++i)
      if (key_index[i] == d) out.found.rows.push_back(run[i].row);
    if (out.found.rows.size() - before < 2) {
      out.found.rows.resize(before);
      continue;
    }
    out.found.starts.push_back(static_cast<uint32_t>(out.found.rows.size()));
    out.keys.append(distinct, size_t{d} * width, width);
  }
}

}  // namespace

RepeatedKeys find_repeated_keys(uint32_t rows, size_t width, const KeyOfRow& key_of) {
  const size_t parts = parts_for(rows, kRowsPerPart);

  std::vector<PartState<HashedPart>> hashed(parts);
  run_parts(parts, [&](size_t part) {
    HashedPart& h = hashed[part].state;
    const uint32_t first = static_cast<uint32_t>(part_begin(part, parts, rows));
    const uint32_t end = static_cast<uint32_t>(part_begin(part + 1, parts, rows));
    h.entries.reserve(end - first);
    h.per_bucket.assign(kBuckets, 0);
    std::string key(width, ' ');
    for (uint32_t r = first; r < end; ++r) {
      if (!key_of(r, key.data())) continue;
      const uint64_t hash = hash_bytes(key.data(), width);
      h.entries.push_back({hash, r});
      ++h.per_bucket[bucket_of(hash)];
    }
  });

  // Each part's entries go to its own run of each bucket, parts in order: a bucket then
  // holds its rows in row order.
  std::vector<uint32_t> bucket_start(kBuckets + 1, 0);
  std::vector<std::vector<uint32_t>> next(parts, std::vector<uint32_t>(kBuckets));
  uint32_t at = 0;
  for (size_t b = 0; b < kBuckets; ++b) {
    bucket_start[b] = at;
    for (size_t part = 0; part < parts; ++part) {
      next[part][b] = at;
      at += hashed[part].state.per_bucket[b];
    }
  }
  bucket_start[kBuckets] = at;
  std::vector<Entry> entries(at);
  run_parts(parts, [&](size_t part) {
    HashedPart& h = hashed[part].state;
    for (const Entry& e : h.entries) entries[next[part][bucket_of(e.hash)]++] = e;
    h.entries = {};
  });

  std::vector<PartState<PartGroups>> found(parts);
  run_parts(parts, [&](size_t part) {
    PartGroups& out = found[part].state;
    std::string distinct;
    std::vector<uint32_t> key_index;
    for (size_t b = part_begin(part, parts, kBuckets); b < part_begin(part + 1, parts, kBuckets); ++b) {
      const auto first = entries.begin() + bucket_start[b], end = entries.begin() + bucket_start[b + 1];
      std::sort(first, end, [](const Entry& x, const Entry& y) { return x.hash != y.hash ? x.hash < y.hash : x.row < y.row; });
      for (auto run = first; run != end;) {
        auto run_end = run + 1;
        while (run_end != end && run_end->hash == run->hash) ++run_end;
        if (run_end - run >= 2)
          split_run({&*run, static_cast<size_t>(run_end - run)}, width, key_of, out, distinct, key_index);
        run = run_end;
      }
    }
  });

  struct GroupRef {
    uint32_t part, group;
  };
  std::vector<GroupRef> order;
  for (uint32_t part = 0; part < parts; ++part)
    for (uint32_t g = 0; g < found[part].state.found.groups(); ++g) order.push_back({part, g});
  const auto key = [&](const GroupRef& ref) {
    return std::string_view(found[ref.part].state.keys).substr(size_t{ref.group} * width, width);
  };
  std::sort(order.begin(), order.end(), [&](const GroupRef& x, const GroupRef& y) { return key(x) < key(y); });

  RepeatedKeys result{{}, {0}};
  for (const GroupRef& ref : order) {
    const std::span<const uint32_t> group = found[ref.part].state.found.group(ref.group);
    result.rows.insert(result.rows.end(), group.begin(), group.end());
    result.starts.push_back(static_cast<uint32_t>(result.rows.size()));
  }
  return result;
}

}  // namespace vok::xbase
