// vok-synth: writes a synthetic register of any size.
//
//   vok-synth --out DIR --year 2019 --months 1-12 --records N [--seed S] [--oral-health P] [--year-table]
//   vok-synth --out DIR --first-start [--seed S]
//
// --first-start writes the register a first start writes (synth::write_first_start_register):
// this year's months to the current one and January to March 2019.
// --oral-health P draws P of every thousand patients' records as oral-health visits.
// Without --year-table it writes the register catalogs and each month's voka/vok1 tables
// into DIR; with it, only the per-year care table DIR/vok_<yyyy>.dbf. N counts records in all.

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "register/tables.h"
#include "tools/synth.h"

namespace {

constexpr const char* kUsage =
    "usage: vok-synth --out DIR --records N [--year YYYY] [--months M|M-M] [--seed S] [--oral-health P] [--year-table]\n"
    "       vok-synth --out DIR --first-start [--seed S]\n";

struct Arguments {
  std::string out;
  vok::synth::RegisterOptions options;
  bool records_given = false;
  bool period_given = false;  // --year or --months
  bool year_table = false;
  bool first_start = false;
};

template <class T>
bool read_number(std::string_view text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

bool read_months(std::string_view text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string_view::npos) return read_number(text, first) && read_number(text, last);
  return read_number(text.substr(0, dash), first) && read_number(text.substr(dash + 1), last);
}

// Throws std::invalid_argument with the reason.
Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--year-table" || arg == "--first-start") {
      (arg == "--year-table" ? a.year_table : a.first_start) = true;
      continue;
    }
    if (i + 1 >= argc) throw std::invalid_argument(fmt::format("{} needs a value", arg));
    const std::string_view value = argv[++i];
    bool ok = true;
    if (arg == "--out") {
      a.out = value;
    } else if (arg == "--year") {
      ok = read_number(value, a.options.year);
      a.period_given = true;
    } else if (arg == "--months") {
      ok = read_months(value, a.options.first_month, a.options.last_month);
      a.period_given = true;
    } else if (arg == "--records") {
      ok = read_number(value, a.options.records);
      a.records_given = true;
    } else if (arg == "--seed") {
      ok = read_number(value, a.options.seed);
    } else if (arg == "--oral-health") {
      ok = read_number(value, a.options.oral_health_per_mille) && a.options.oral_health_per_mille <= 1000;
    } else {
      throw std::invalid_argument(fmt::format("unknown option {}", arg));
    }
    if (!ok) throw std::invalid_argument(fmt::format("{}: '{}' does not read", arg, value));
  }
  if (a.first_start) {
    if (a.records_given || a.period_given || a.year_table)
      throw std::invalid_argument("--first-start takes only --out and --seed");
    if (a.out.empty()) throw std::invalid_argument("--out is required");
    return a;
  }
  if (a.out.empty() || !a.records_given) throw std::invalid_argument("--out and --records are required");
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  try {
    a = parse(argc, argv);
  } catch (const std::invalid_argument& e) {
    fmt::print(stderr, "vok-synth: {}\n{}", e.what(), kUsage);
    return 2;
  }
  try {
    if (a.first_start) {
      const std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      vok::synth::write_first_start_register(a.out, local.tm_year + 1900, local.tm_mon + 1, a.options.seed);
      fmt::print("{}: register of a first start, {} months 1-{} and 2019 months 1-3\n", a.out, local.tm_year + 1900,
                 local.tm_mon + 1);
    } else if (a.year_table) {
      const std::filesystem::path path =
          std::filesystem::path(a.out) / vok::reg::year_table_file_name("vok", a.options.year);
      vok::synth::write_year_care_table(path, a.options);
      fmt::print("{}: {} records\n", path.string(), a.options.records);
    } else {
      vok::synth::write_register(a.out, a.options);
      fmt::print("{}: register {} months {}-{}, {} records\n", a.out, a.options.year, a.options.first_month,
                 a.options.last_month, a.options.records);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "vok-synth: {}\n", e.what());
    return 1;
  }
  return 0;
}
