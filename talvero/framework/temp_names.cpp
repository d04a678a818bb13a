#include "talvero/framework/temp_names.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <string>

#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::talvero {
namespace {

constexpr int kNameDigits = 7;
constexpr uint64_t kNameSpace = 78'364'164'096;  // 36^7 names
constexpr int kTries = 200;

// A number no earlier call of this run returned: a counter started at a point chosen once
// per run, so that two runs sharing the Temp folder seldom meet.
uint64_t next_identifier() {
  static const uint64_t start = [] {
    std::random_device device;
    return ((static_cast<uint64_t>(device()) << 32) | device()) % kNameSpace;
  }();
  static std::atomic<uint64_t> counter{0};
  return (start + counter.fetch_add(1, std::memory_order_relaxed)) % kNameSpace;
}

std::string candidate_name(uint64_t identifier) {
  constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string name = "~0000000.tmp";
  for (int i = kNameDigits; i >= 1; --i) {
    name[i] = kDigits[identifier % 36];
    identifier /= 36;
  }
  return name;
}

}  // namespace

std::filesystem::path NomArchTmp(const State& state) {
  const std::filesystem::path temp = files::resolve(state._pathraiz / "Temp");
  std::filesystem::path candidate;
  for (int i = 0; i < kTries; ++i) {
    candidate = temp / candidate_name(next_identifier());
    if (!files::path_exists(candidate)) break;
  }
  return candidate;
}

}  // namespace vok::talvero
