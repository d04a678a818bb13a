#pragma once
// Deterministic choices for the synthetic register: the same seed gives the same tables on
// every machine and library, which the std:: distributions do not promise.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vok::synth {

// splitmix64: small, fast and good enough for test data.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n). REQUIRES: n > 0.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(((next() >> 32) * n) >> 32); }
  // Uniform in [lo, hi]. REQUIRES: lo <= hi.
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<uint32_t>(hi - lo + 1))); }
  // True in `per_mille` of 1000 calls.
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }

 private:
  uint64_t state_;
};

// Picks an index with probability proportional to its weight.
class WeightedPick {
 public:
  // REQUIRES: at least one weight above 0.
  WeightedPick(std::initializer_list<uint32_t> weights) : WeightedPick(std::vector<uint32_t>(weights)) {}
  explicit WeightedPick(const std::vector<uint32_t>& weights) {
    uint32_t total = 0;
    for (uint32_t w : weights) cumulative_.push_back(total += w);
  }
  size_t pick(Random& random) const {
    const uint32_t r = random.below(cumulative_.back());
    return static_cast<size_t>(std::upper_bound(cumulative_.begin(), cumulative_.end(), r) - cumulative_.begin());
  }
  size_t size() const { return cumulative_.size(); }

 private:
  std::vector<uint32_t> cumulative_;
};

}  // namespace vok::synth
