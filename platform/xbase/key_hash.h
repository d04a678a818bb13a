#pragma once
// The hash of the engine's in-memory key structures: 64 bits of a byte key, every input bit
// reaching the low bits.

#include <bit>
#include <cstdint>
#include <cstring>

namespace vok::xbase {

// Every bit of both words reaches the low bits that pick a slot: codes of the register
// differ in their last bytes only, and a hash that kept those out of its low bits would put
// every code of a catalog on one run of slots.
inline uint64_t mix_words(uint64_t a, uint64_t b) {
  uint64_t h = a ^ std::rotl(b * 0x9E3779B97F4A7C15ull, 32);
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
  h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// The hash of bytes [p, p + n).
inline uint64_t hash_bytes(const char* p, size_t n) {
  uint64_t h = n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = mix_words(h, word);
  }
  uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  return mix_words(h, tail);
}

}  // namespace vok::xbase
