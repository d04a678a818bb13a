/*
 * Maps byte keys of equal width to consecutive numbers through open addressing with linear
 * probing. Lookup and insertion share one probe, which ends at the matching entry or at the first
 * empty slot. Insertion fills that slot and doubles the table once more than half is used, so a
 * probe can count on meeting an empty slot. Short keys are also kept as words, which spares
 * comparing their bytes. The memo answers repeated narrow keys from a direct-mapped array before
 * asking the index.
 */
#include "platform/xbase/fixed_key_index.h"

#include <cstring>

#include "platform/xbase/key_hash.h"

namespace vok::xbase {
namespace {

constexpr size_t kFirstSlots = 16;
constexpr size_t kShortWidth = 24;

uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Returns 64 bits so that words_of can shift the value left by 32 without losing it.
uint64_t load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

FixedKeyIndex::FixedKeyIndex(size_t width)
    : width_(width), short_(width <= kShortWidth), slots_(kFirstSlots, 0), mask_(kFirstSlots - 1) {}

FixedKeyIndex::Words FixedKeyIndex::words_of(const char* key) const {
  // Overlapping loads cover every byte once the width is known.
  if (width_ > 16) return {load8(key), load8(key + 8), load8(key + width_ - 8)};
  // Width 10 loads bytes 0-7 and 2-9; the overlap is harmless because every key of one index is
  // split the same way.
  if (width_ >= 8) return {load8(key), load8(key + width_ - 8), 0};
  if (width_ >= 4) return {load4(key) | load4(key + width_ - 4) << 32, 0, 0};
  uint64_t a = 0;
  for (size_t i = 0; i < width_; ++i) a |= static_cast<uint64_t>(static_cast<unsigned char>(key[i])) << (8 * i);
  return {a, 0, 0};
}

size_t FixedKeyIndex::slot_of(const char* key, const Words& w) const {
  if (!short_) return hash_bytes(key, width_) & mask_;
  return (width_ > 16 ? mix_words(mix_words(w.a, w.b), w.c) : mix_words(w.a, w.b)) & mask_;
}

size_t FixedKeyIndex::probe(const char* key) const {
  const Words w = short_ ? words_of(key) : Words{0, 0, 0};
  for (size_t slot = slot_of(key, w);; slot = (slot + 1) & mask_) {
    const uint32_t entry = slots_[slot];
    if (entry == 0) return slot;
    const bool same = short_ ? words_[entry - 1] == w
                             : std::memcmp(keys_.data() + (entry - 1) * width_, key, width_) == 0;
    if (same) return slot;
  }
}

uint32_t FixedKeyIndex::find(const char* key) const {
  const uint32_t entry = slots_[probe(key)];
  return entry == 0 ? kNone : entry - 1;
}

uint32_t FixedKeyIndex::add(const char* key) {
  const size_t slot = probe(key);
  if (slots_[slot] != 0) return slots_[slot] - 1;
  const uint32_t number = count_++;
  keys_.append(key, width_);
  if (short_) words_.push_back(words_of(key));
  slots_[slot] = number + 1;
  // With 16 slots the ninth key gives 18 > 16 and doubles the table. Rehashing moves entries, so
  // `slot` is stale afterwards and only the number is returned.
  if (2 * static_cast<size_t>(count_) > slots_.size()) rehash(2 * slots_.size());
  return number;
}

void FixedKeyIndex::reserve(size_t keys) {
  keys_.reserve(keys * width_);
  if (short_) words_.reserve(keys);
  size_t slots = slots_.size();
  while (slots < 2 * keys) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

void FixedKeyIndex::rehash(size_t slots) {
  slots_.assign(slots, 0);
  mask_ = slots_.size() - 1;
  // The stored keys are already distinct, so each needs just the next empty slot and no
  // comparison.
  for (uint32_t number = 0; number < count_; ++number) {
    const char* key = keys_.data() + number * width_;
    size_t slot = slot_of(key, short_ ? words_[number] : Words{0, 0, 0});
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    slots_[slot] = number + 1;
  }
}

FixedKeyMemo::FixedKeyMemo(const FixedKeyIndex& index) : index_(&index), keys_(kEntries, 0), numbers_(kEntries, 0) {}

uint32_t FixedKeyMemo::find(const char* key) {
  const size_t width = index_->width();
  if (width > 7) return index_->find(key);
  // At most 7 bytes fill bits 0 to 55, so bit 63 stays free and no packed key equals the 0 of an
  // empty entry.
  uint64_t packed = uint64_t{1} << 63;
  for (size_t i = 0; i < width; ++i) packed |= uint64_t{static_cast<unsigned char>(key[i])} << (8 * i);
  // The top 12 bits give 0 to 4095, exactly the range of kEntries.
  const auto at = static_cast<size_t>((packed * 0x9E3779B97F4A7C15ull) >> 52);
  if (keys_[at] != packed) {
    // A colliding key overwrites the entry. kNone is cached too, so a key added to the index later
    // could still be reported as absent.
    numbers_[at] = index_->find(key);
    keys_[at] = packed;
  }
  return numbers_[at];
}

}  // namespace vok::xbase
