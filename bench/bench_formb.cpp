// bench_formb: the consolidated Form B report end to end through talvero-batch, from the
// year care table to the written .xlsx, against one plain sequential read of that table.
//
//   bench_formb [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_formb, 2000000
//
// Lays out a program folder with the catalogs of a synthetic register and synthetic year
// care tables of 2019, 2015 and 2013 (RECORDS records each: the forms of 2018, of 2014 to
// 2016 and of 2013), written once and kept between runs. Times a warm plain read() of each,
// then r_inmun_fto_b1_b2 over the whole year at the scope of DISA 01 (Red, Microred and
// establishment passes), and prints each as a ratio to its table's read (target: at most 3).

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"

namespace fs = std::filesystem;
using namespace vok;
constexpr int kRounds = 3;  // timings are the best of this many

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_formb", 2'000'000);
  try {
    const fs::path program = bench::ready_shared_year(base, VOK_TALVERO_BATCH, VOK_READY_PROGRAM_FOLDER).program;
    for (const int year : {2019, 2015, 2013}) {
      const fs::path table = program / std::to_string(year) / fmt::format("vok_{}.dbf", year);
      bench::keep_year_table(table, year, records);
      const double read_time = bench::warm_read(table, kRounds);
      const bench::Run best = bench::best_driver_run(
          VOK_TALVERO_BATCH,
          {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", year), fmt::format("_vmfechafin=31-12-{}", year),
           "--scope", "2", "01", "--out", (base / "report.xlsx").string(), "run", "r_inmun_fto_b1_b2"},
          kRounds, program);
      fmt::print("r_inmun_fto_b1_b2 {}, DISA 01 ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} (target: at most 3); "
                 "peak memory {} MiB\n",
                 year, dbf::Table::open(table, dbf::Access::ReadOnly).record_count(), best.seconds, read_time,
                 best.seconds / read_time, best.peak_kib / 1024);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_formb: {}\n", e.what());
    return 1;
  }
  return 0;
}
