// bench_dose_extract: the monthly vaccination-dose extract end to end through talvero-batch,
// from the year care table to infovalidado.dbf, against one plain sequential read of that
// table in the same round.
//
//   bench_dose_extract [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_dose_extract, 2000000
//
// Lays out a program folder with the catalogs of a synthetic register and a synthetic year
// care table of 2019 (RECORDS records), written once and kept between runs. Each of three
// rounds times a warm plain read() of the table, then r_inmun_fto_b1_b2_n over the whole year
// at national scope (one pass) and at the scope of DISA 01 (three passes), and prints each
// as a ratio to that round's read (target: at most 3).

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"

namespace fs = std::filesystem;
using namespace vok;
constexpr int kRounds = 3;

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_dose_extract", 2'000'000);
  try {
    const fs::path program = bench::ready_shared_year(base, VOK_TALVERO_BATCH, VOK_READY_PROGRAM_FOLDER).program;
    const fs::path table = program / "2019" / "vok_2019.dbf";
    bench::keep_year_table(table, 2019, records);
    const uint32_t count = dbf::Table::open(table, dbf::Access::ReadOnly).record_count();
    const struct {
      const char* name;
      std::vector<std::string> scope;
    } scopes[] = {{"national", {"_vmnivel=1"}}, {"DISA 01", {"--scope", "2", "01"}}};
    for (int round = 1; round <= kRounds; ++round) {
      const double read_time = bench::warm_read(table, 1);
      for (const auto& s : scopes) {
        std::vector<std::string> args = {"--folder", program.string(), "_vmfechaini=01-01-2019", "_vmfechafin=31-12-2019"};
        args.insert(args.end(), s.scope.begin(), s.scope.end());
        args.insert(args.end(), {"run", "r_inmun_fto_b1_b2_n"});
        fs::remove(program / "talvero.mem");
        const bench::Run run = bench::run_driver(VOK_TALVERO_BATCH, args);
        fmt::print("round {}: r_inmun_fto_b1_b2_n 2019, {} ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} "
                   "(target: at most 3); peak memory {} MiB\n",
                   round, s.name, count, run.seconds, read_time, run.seconds / read_time, run.peak_kib / 1024);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_dose_extract: {}\n", e.what());
    return 1;
  }
  return 0;
}
