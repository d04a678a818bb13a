// bench_scan: how close an engine scan of a year care table comes to reading its file.
//
//   bench_scan [TABLE] [RECORDS]      defaults: /tmp/vok_bench/vok_2019.dbf, 10000000
//
// Writes the synthetic table when it is missing or has another size, reads the file with
// plain read() in 1 MiB blocks once to warm the page cache, then times further plain reads
// and engine scans that count records by sex and age band (the best of three of each), and
// prints the ratio scan time / read time. Target: within 2x.

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "platform/dbf/table.h"
#include "register/tables.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Clock;
using vok::bench::plain_read;
using vok::bench::seconds_since;

constexpr int kRounds = 3;  // timings are the best of this many

// Age bands on the encoded-age scale; the last one takes every other value.
constexpr std::array<std::string_view, 9> kBands = {"1-29 días",  "1-11 meses", "1-4 años", "5-11 años", "12-17 años",
                                                    "18-29 años", "30-59 años", "60+ años", "otra"};
constexpr size_t kOtherBand = kBands.size() - 1;
constexpr std::array<std::string_view, 3> kSexes = {"M", "F", "otro"};

// Encoded-age bounds of each band but the last, in the order of kBands.
constexpr std::array<std::array<int, 2>, kOtherBand> kBandBounds = {
    {{1, 29}, {51, 61}, {101, 104}, {105, 111}, {112, 117}, {118, 129}, {130, 159}, {160, 199}}};

// Band of every encoded age 0..199, built once.
constexpr std::array<uint8_t, 200> make_band_table() {
  std::array<uint8_t, 200> bands{};
  for (int age = 0; age < 200; ++age) {
    bands[age] = kOtherBand;
    for (size_t b = 0; b < kBandBounds.size(); ++b) {
      if (age >= kBandBounds[b][0] && age <= kBandBounds[b][1]) bands[age] = static_cast<uint8_t>(b);
    }
  }
  return bands;
}
constexpr std::array<uint8_t, 200> kBandOf = make_band_table();

using Counts = std::array<std::array<uint64_t, kBands.size()>, kSexes.size()>;

bool has_records(const fs::path& path, uint32_t records) {
  if (!fs::exists(path)) return false;
  try {
    const vok::dbf::Table t = vok::dbf::Table::open(path, vok::dbf::Access::ReadOnly);
    return t.record_count() == records && t.fields().size() == vok::reg::vok_year_fields().size();
  } catch (const vok::dbf::TableError&) {
    return false;
  }
}

Counts scan(const fs::path& path) {
  const vok::dbf::Table t = vok::dbf::Table::open(path, vok::dbf::Access::ReadOnly);
  const vok::dbf::Field sexo = t.field("sexo"), edad = t.field("edad");
  Counts counts{};
  t.scan([&](const vok::dbf::Row& r) {
    const char s = r.raw(sexo)[0];
    const size_t sex = s == 'M' ? 0 : s == 'F' ? 1 : 2;
    const int64_t age = r.integer(edad);
    const size_t band = age >= 0 && age < 200 ? kBandOf[static_cast<size_t>(age)] : kOtherBand;
    ++counts[sex][band];
  });
  return counts;
}

void print_counts(const Counts& counts) {
  fmt::print("{:>12}", "");
  for (std::string_view s : kSexes) fmt::print("{:>12}", s);
  fmt::print("\n");
  for (size_t b = 0; b < kBands.size(); ++b) {
    fmt::print("{:>12}", kBands[b]);
    for (size_t s = 0; s < kSexes.size(); ++s) fmt::print("{:>12}", counts[s][b]);
    fmt::print("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path path = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/vok_bench/vok_2019.dbf");
  uint32_t records = 10'000'000;
  if (argc > 2) {
    const std::string_view text = argv[2];
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), records);
    if (ec != std::errc() || ptr != text.data() + text.size() || records == 0) {
      fmt::print(stderr, "usage: bench_scan [TABLE] [RECORDS]\n");
      return 2;
    }
  }
  try {
    if (has_records(path, records)) {
      fmt::print("reusing {} ({} records)\n", path.string(), records);
    } else {
      const auto start = Clock::now();
      vok::synth::write_year_care_table(path, {.year = 2019, .first_month = 1, .last_month = 12, .records = records});
      fmt::print("wrote {} ({} records) in {:.2f} s\n", path.string(), records, seconds_since(start));
    }

    uint64_t bytes = plain_read(path);  // warms the page cache
    double read_time = 1e9, scan_time = 1e9;
    Counts counts{};
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      bytes = plain_read(path);
      read_time = std::min(read_time, seconds_since(start));
      start = Clock::now();
      counts = scan(path);
      scan_time = std::min(scan_time, seconds_since(start));
    }

    print_counts(counts);
    fmt::print("plain read: {:.3f} s, {:.0f} MiB/s\n", read_time, bytes / read_time / (1 << 20));
    fmt::print("engine scan: {:.3f} s, {:.1f} million records/s\n", scan_time, records / scan_time / 1e6);
    fmt::print("scan / read: {:.2f} (target: within 2)\n", scan_time / read_time);
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_scan: {}\n", e.what());
    return 1;
  }
  return 0;
}
