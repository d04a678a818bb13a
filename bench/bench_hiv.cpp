// bench_hiv: the HIV report end to end through talvero-batch, from the year table to the
// written .xlsx, for a period in each of its three eras, each against one plain sequential
// read of the year table it scans.
//
//   bench_hiv [FOLDER] [RECORDS] [YEAR ...]   defaults: /tmp/vok_bench_hiv, 10000000, 2014 2015 2019
//
// Lays out a program folder with the catalogs of a synthetic register and a year care table
// of RECORDS records for each YEAR, one record in twenty from the HIV cases (written once,
// kept between runs). Times a warm plain read() of each year's table, then the report at
// national scope over the whole year, three times, and prints each run's ratio to the read
// (target: at most 3) with the report's peak memory.

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

constexpr int kRounds = 3;
constexpr uint32_t kHivPerMille = 50;

// Writes the year care table of `year` at `path` with its HIV share, unless it is there.
void keep_hiv_year_table(const fs::path& path, int year, uint64_t records) {
  const fs::path marker = path.string() + ".hiv";
  if (bench::has_records(path, records) && fs::exists(marker)) return;
  fmt::print("writing {} ({} records)\n", path.filename().string(), records);
  fs::create_directories(path.parent_path());
  fs::remove(marker);
  synth::write_year_care_table(path, {.year = year, .first_month = 1, .last_month = 12, .records = records, .seed = 9,
                                      .hiv_per_mille = kHivPerMille});
  std::ofstream(marker).put('\n');
}

}  // namespace

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_hiv", 10'000'000);
  std::vector<int> years;
  for (int i = 3; i < argc; ++i) {
    int year = 0;
    std::from_chars(argv[i], argv[i] + std::string_view(argv[i]).size(), year);
    years.push_back(year);
  }
  if (years.empty()) years = {2014, 2015, 2019};
  try {
    const auto [reg, program] = bench::shared_year(base);
    const bool catalogs = fs::exists(program / "Datos" / "establec.dbf");
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    if (!catalogs)
      bench::run_driver(VOK_TALVERO_BATCH, {"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    for (const int year : years) {
      const fs::path table = program / std::to_string(year) / fmt::format("vok_{}.dbf", year);
      keep_hiv_year_table(table, year, records);
      const double read_time = bench::warm_read(table, kRounds);
      for (int round = 1; round <= kRounds; ++round) {
        const bench::Run run = bench::best_driver_run(
            VOK_TALVERO_BATCH,
            {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", year),
             fmt::format("_vmfechafin=31-12-{}", year), "--out", (base / "report.xlsx").string(), "run", "r_vih_fto"},
            1, program);
        fmt::print("r_vih_fto {} run {} ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} (target: at most 3); "
                   "peak memory {} MiB\n",
                   year, round, records, run.seconds, read_time, run.seconds / read_time, run.peak_kib / 1024);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_hiv: {}\n", e.what());
    return 1;
  }
  return 0;
}
