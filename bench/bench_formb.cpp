// bench_formb: the Form B reports and the superseded forms end to end through talvero-batch,
// from the year care table to the written .xlsx, against one plain sequential read of that table.
//
//   bench_formb [FOLDER] [RECORDS] [MODULE ...]   defaults: /tmp/vok_bench_formb, 2000000, all
//
// Lays out a program folder with the catalogs of a synthetic register and synthetic year
// care tables of 2019, 2018, 2015 and 2013 (RECORDS records each: the forms from 2018, of
// 2014 to 2016 and of 2013), written once and kept between runs, each only when a chosen
// report reads it. Times a warm plain read() of each, then r_inmun_fto_b1_b2 over the whole
// year of 2019, 2015 and 2013 at the scope of DISA 01 (Red, Microred and establishment
// passes); over 2018 the extramural editions r_inmun_ve_b1_b2 and r_inmun_fto_b1_b2_reshab_ve;
// over 2015 the superseded Form B2 (r_inmun_fto_b2) and HPV Form B3 (r_inmun_fto_b3) at DISA 01
// with the first-generation Form B (r_inmun_formb_old) at DISA 01, and the Form B1 by usual
// residence (r_inmun_fto_b1_reshab), the revised first-generation Form A (r_inmun_forma_nw)
// and the Form A1 register (r_inmun_fto_a1) at national scope; and prints each as a ratio to
// its table's read (target: at most 3), with its peak memory.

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

// The reports and the years they run over.
struct Report {
  const char* module;
  std::vector<int> years;
  bool disa = true;  // at the scope of DISA 01; otherwise national
};
const Report kReports[] = {{"r_inmun_fto_b1_b2", {2019, 2015, 2013}},
                           {"r_inmun_ve_b1_b2", {2018}},
                           {"r_inmun_fto_b1_b2_reshab_ve", {2018}},
                           {"r_inmun_fto_b2", {2015}},
                           {"r_inmun_fto_b3", {2015}},
                           {"r_inmun_fto_b1_reshab", {2015}, false},
                           {"r_inmun_formb_old", {2015}},
                           {"r_inmun_forma_nw", {2015}, false},
                           {"r_inmun_fto_a1", {2015}, false}};

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_formb", 2'000'000);
  std::vector<std::string> only(argv + std::min(argc, 3), argv + argc);
  const auto chosen = [&](const Report& r) { return only.empty() || std::ranges::find(only, r.module) != only.end(); };
  try {
    const fs::path program = bench::ready_shared_year(base, VOK_TALVERO_BATCH, VOK_READY_PROGRAM_FOLDER).program;
    for (const int year : {2019, 2018, 2015, 2013}) {
      std::vector<const Report*> modules;
      for (const Report& r : kReports)
        if (chosen(r) && std::ranges::find(r.years, year) != r.years.end()) modules.push_back(&r);
      if (modules.empty()) continue;
      const fs::path table = program / std::to_string(year) / fmt::format("vok_{}.dbf", year);
      bench::keep_year_table(table, year, records);
      const double read_time = bench::warm_read(table, kRounds);
      for (const Report* r : modules) {
        std::vector<std::string> args = {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", year),
                                         fmt::format("_vmfechafin=31-12-{}", year)};
        if (r->disa) args.insert(args.end(), {"--scope", "2", "01"});
        args.insert(args.end(), {"--out", (base / "report.xlsx").string(), "run", r->module});
        const bench::Run best = bench::best_driver_run(VOK_TALVERO_BATCH, args, kRounds, program);
        fmt::print("{} {}, {} ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} (target: at most 3); "
                   "peak memory {} MiB\n",
                   r->module, year, r->disa ? "DISA 01" : "national scope",
                   dbf::Table::open(table, dbf::Access::ReadOnly).record_count(), best.seconds, read_time,
                   best.seconds / read_time, best.peak_kib / 1024);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_formb: {}\n", e.what());
    return 1;
  }
  return 0;
}
