#pragma once
// A hash index of byte keys that all have one width (the keys of an order, a record's
// codes) to the numbers 0, 1, 2, ... in the order they were added. For lookups inside
// scans of millions of rows: a lookup hashes the key in place and allocates nothing, and
// keys of up to 24 bytes (an identity number's field among them) are hashed and compared as
// three machine words.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok::xbase {

class FixedKeyIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // REQUIRES: width > 0.
  explicit FixedKeyIndex(size_t width);

  size_t width() const { return width_; }
  // Keys added so far.
  uint32_t size() const { return count_; }
  // The key of number `number`. REQUIRES: number < size().
  std::string_view key(uint32_t number) const { return {keys_.data() + number * width_, width_}; }

  // The number of the key at key[0, width()); kNone when it was never added.
  uint32_t find(const char* key) const;
  // The number of the key, added with number size() when it is new.
  uint32_t add(const char* key);
  // Room for `keys` keys in all, so that adding up to them never rebuilds the table.
  void reserve(size_t keys);

 private:
  // A key of up to 24 bytes as three words that tell it from every other key of its width.
  struct Words {
    uint64_t a, b, c;
    bool operator==(const Words&) const = default;
  };
  Words words_of(const char* key) const;
  size_t slot_of(const char* key, const Words& w) const;
  // The slot holding `key`, or the empty slot where it would go.
  size_t probe(const char* key) const;
  // Lays the keys out again in a table of `slots` slots, a power of two.
  void rehash(size_t slots);

  size_t width_;
  bool short_;  // width_ <= 24: keys compared as words
  uint32_t count_ = 0;
  std::string keys_;             // width_ bytes per key, by number
  std::vector<Words> words_;     // per key, when short_
  std::vector<uint32_t> slots_;  // open addressing: number + 1, 0 for an empty slot
  size_t mask_;
};

// A small cache in front of one FixedKeyIndex's find(), for one thread of a scan whose rows
// repeat a few thousand keys: a key met before costs a multiply and a compare. Keys wider
// than 7 bytes go to the index every time. The index must outlive it and not change.
class FixedKeyMemo {
 public:
  explicit FixedKeyMemo(const FixedKeyIndex& index);
  // index.find(key).
  uint32_t find(const char* key);

 private:
  static constexpr size_t kEntries = 4096;  // entries are chosen by 12 bits of a key's hash
  const FixedKeyIndex* index_;
  std::vector<uint64_t> keys_;  // the key's bytes with bit 63 set; 0 for an empty entry
  std::vector<uint32_t> numbers_;
};

}  // namespace vok::xbase
