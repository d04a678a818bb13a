// bench_bucal: the oral-health results report end to end through talvero-batch, from the
// year table to the written .xlsx, for a period in each of its three eras, each against one
// plain sequential read of the year table it scans.
//
//   bench_bucal [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_bucal, 10000000
//
// Lays out a program folder with the catalogs of a synthetic register and year care tables
// of 2015, 2016 and 2019 of RECORDS records each, a share of them oral-health visits and
// activity sheets (written once, kept between runs). Times a warm plain read() of each
// year's table, then the report at national scope over the whole year, and prints the
// ratio (target: at most 3) with the report's peak memory.

#include <fmt/format.h>

#include <algorithm>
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

constexpr int kRounds = 3;                  // timings are the best of this many
constexpr uint32_t kOralPerMille = 150;     // patients' records that are oral-health visits

// Writes the year care table of `year` at `path` with its oral-health visits, unless it is there.
void keep_oral_year_table(const fs::path& path, int year, uint64_t records) {
  if (bench::has_records(path, records)) return;
  fmt::print("writing {} ({} records)\n", path.filename().string(), records);
  fs::create_directories(path.parent_path());
  synth::write_year_care_table(path, {.year = year, .first_month = 1, .last_month = 12, .records = records, .seed = 9,
                                      .oral_health_per_mille = kOralPerMille});
}

double warm_read(const fs::path& table) {
  bench::plain_read(table);  // the page cache holds the table, as it does for every run below
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = bench::Clock::now();
    bench::plain_read(table);
    best = std::min(best, bench::seconds_since(start));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_bucal", 10'000'000);
  try {
    const auto [reg, program] = bench::shared_year(base);
    if (!fs::exists(program / "Datos" / "establec.dbf"))
      bench::run_timed({VOK_TALVERO_BATCH, "--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    for (const int year : {2015, 2016, 2019}) {
      const fs::path table = program / std::to_string(year) / fmt::format("vok_{}.dbf", year);
      keep_oral_year_table(table, year, records);
      const double read = warm_read(table);
      bench::Run best{1e300, 0};
      for (int i = 0; i < kRounds; ++i) {
        fs::remove(program / "talvero.mem");  // each run from a fresh installation's settings
        const bench::Run r = bench::run_timed({VOK_TALVERO_BATCH, "--folder", program.string(),
                                               fmt::format("_vmfechaini=01-01-{}", year),
                                               fmt::format("_vmfechafin=31-12-{}", year), "--out",
                                               (base / "bucal.xlsx").string(), "run", "r_bucal_ppr"});
        best.seconds = std::min(best.seconds, r.seconds);
        best.peak_kib = std::max(best.peak_kib, r.peak_kib);
      }
      fmt::print("r_bucal_ppr, period {}, national scope: {:.3f} s, plain read of vok_{} {:.3f} s, ratio {:.2f} "
                 "(target: at most 3); peak memory {} MiB\n",
                 year, best.seconds, year, read, best.seconds / read, best.peak_kib / 1024);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_bucal: {}\n", e.what());
    return 1;
  }
  return 0;
}
