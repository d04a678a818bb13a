// bench_formb: the consolidated Form B report and the superseded forms end to end through
// talvero-batch, from the year care table to the written .xlsx, against one plain sequential
// read of that table.
//
//   bench_formb [FOLDER] [RECORDS] [MODULE ...]   defaults: /tmp/vok_bench_formb, 2000000, all
//
// Lays out a program folder with the catalogs of a synthetic register and synthetic year
// care tables of 2019, 2015 and 2013 (RECORDS records each: the forms of 2018, of 2014 to
// 2016 and of 2013), written once and kept between runs (only the years a chosen run reads).
// Times a warm plain read() of each, then r_inmun_fto_b1_b2 over the whole year at the scope
// of DISA 01 (Red, Microred and establishment passes); over 2015 the superseded Form B2
// (r_inmun_fto_b2), HPV Form B3 (r_inmun_fto_b3) and first-generation Form B
// (r_inmun_formb_old) at DISA 01, the Form B1 by usual residence (r_inmun_fto_b1_reshab) and
// the revised first-generation Form A (r_inmun_forma_nw) and the Form A1 register
// (r_inmun_fto_a1) at national scope; and prints each as
// a ratio to its table's read (target: at most 3), with its peak memory.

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
  std::vector<std::string> only;
  for (int i = 3; i < argc; ++i) only.emplace_back(argv[i]);
  const struct {
    const char* module;
    int year;
    bool disa;  // at the scope of DISA 01; otherwise national
  } runs[] = {{"r_inmun_fto_b1_b2", 2019, true}, {"r_inmun_fto_b1_b2", 2015, true}, {"r_inmun_fto_b1_b2", 2013, true},
              {"r_inmun_fto_b2", 2015, true},    {"r_inmun_fto_b3", 2015, true},    {"r_inmun_fto_b1_reshab", 2015, false},
              {"r_inmun_formb_old", 2015, true}, {"r_inmun_forma_nw", 2015, false}, {"r_inmun_fto_a1", 2015, false}};
  const auto chosen = [&](const char* module) {
    return only.empty() || std::find(only.begin(), only.end(), module) != only.end();
  };
  try {
    const auto [reg, program] = bench::shared_year(base);
    const bool catalogs = fs::exists(program / "Datos" / "establec.dbf");
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    if (!catalogs)
      bench::run_driver(VOK_TALVERO_BATCH, {"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    for (const auto& r : runs) {
      if (!chosen(r.module)) continue;
      const fs::path table = program / std::to_string(r.year) / fmt::format("vok_{}.dbf", r.year);
      bench::keep_year_table(table, r.year, records);
      const double read_time = bench::warm_read(table, kRounds);
      std::vector<std::string> args = {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", r.year),
                                       fmt::format("_vmfechafin=31-12-{}", r.year)};
      if (r.disa) args.insert(args.end(), {"--scope", "2", "01"});
      args.insert(args.end(), {"--out", (base / "report.xlsx").string(), "run", r.module});
      const bench::Run best = bench::best_driver_run(VOK_TALVERO_BATCH, args, kRounds, program);
      fmt::print("{} {}, {} ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} (target: at most 3); "
                 "peak memory {} MiB\n",
                 r.module, r.year, r.disa ? "DISA 01" : "national scope",
                 dbf::Table::open(table, dbf::Access::ReadOnly).record_count(), best.seconds, read_time,
                 best.seconds / read_time, best.peak_kib / 1024);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_formb: {}\n", e.what());
    return 1;
  }
  return 0;
}
