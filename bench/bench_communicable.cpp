// bench_communicable: the tuberculosis, zoonosis and vector-borne reports end to end through
// talvero-batch, from the year care table to the written .xlsx, each against one plain
// sequential read of the year table it scans.
//
//   bench_communicable [FOLDER] [RECORDS] [RECORDS_2016]   defaults: /tmp/vok_bench_communicable_shares, 10000000, RECORDS
//
// Lays out a program folder with the catalogs of a synthetic register and synthetic year
// care tables of 2019 (RECORDS records) and 2016 (RECORDS_2016), one record in twenty from
// the vector-borne cases, written once and kept
// between runs. Times a warm plain read() of each, then r_tbc_fto over 2019 and
// r_zoonosis_rabia over 2016 (the 2014-2017 format) and 2019 (the 2018 format), r_dengue_fto
// and r_chagas_fto over 2019 and r_malaria_fto over 2016 (its 2016 layout), the year
// at national scope, and prints each as a ratio to its table's read (target: at most 3). With
// VOK_BENCH_REPORTS=life_stages it times r_no_trans over 2016 (its 2016 layout) and 2019 (its
// 2017 layout), r_mental_fto and r_discapacidad over 2019 instead, over tables that also hold
// one record in twenty from the non-communicable diseases cases, in FOLDER_life_stages. With
// VOK_BENCH_REPORTS=health_promotion it times r_bralto_fto over 2019 (the programme sheets)
// and 2017 (the 2012-2017 sheets, RECORDS_2016 records), over tables that also hold one record
// in twenty from the health-promotion cases.

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Run;
using namespace vok;

constexpr int kRounds = 3;  // timings are the best of this many
constexpr uint32_t kVectorBornePerMille = 50;
constexpr uint32_t kHealthPromotionPerMille = 50;  // VOK_BENCH_REPORTS=health_promotion
constexpr uint32_t kNcdPerMille = 50;               // VOK_BENCH_REPORTS=life_stages

Run batch(const std::vector<std::string>& args) { return vok::bench::run_driver(VOK_TALVERO_BATCH, args); }

}  // namespace

int main(int argc, char** argv) {
  const auto [given, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_communicable_shares", 10'000'000);
  uint64_t records_2016 = records;
  if (argc > 3) std::from_chars(argv[3], argv[3] + std::string_view(argv[3]).size(), records_2016);
  const char* set = std::getenv("VOK_BENCH_REPORTS");
  const std::string_view which = set != nullptr ? set : "";
  // The non-communicable diseases share in a folder of its own, so that a folder kept without
  // it is not taken for one with it.
  const uint32_t ncd = which == "life_stages" ? kNcdPerMille : 0;
  const fs::path base = ncd != 0 ? fs::path(given.string() + "_life_stages") : given;
  try {
    const auto [reg, program] = bench::shared_year(base);
    const bool catalogs = fs::exists(program / "Datos" / "establec.dbf");
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    if (!catalogs) batch({"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    // One record in twenty carries the vector-borne codes the reports count.
    const uint32_t promotion = which == "health_promotion" ? kHealthPromotionPerMille : 0;
    bench::keep_year_table(program / "2019" / "vok_2019.dbf", 2019, records, false, kVectorBornePerMille, 0, promotion,
                           ncd);
    if (promotion == 0)
      bench::keep_year_table(program / "2016" / "vok_2016.dbf", 2016, records_2016, false, kVectorBornePerMille, 0, 0,
                             ncd);
    else
      bench::keep_year_table(program / "2017" / "vok_2017.dbf", 2017, records_2016, false, 0, 0, promotion);

    struct Timed {
      const char* module;
      int year;
    };
    static const std::vector<Timed> communicable = {{"r_tbc_fto", 2019},    {"r_zoonosis_rabia", 2016},
                                                    {"r_zoonosis_rabia", 2019}, {"r_dengue_fto", 2019},
                                                    {"r_malaria_fto", 2016},    {"r_chagas_fto", 2019}};
    // VOK_BENCH_REPORTS=life_stages times the life-stage reports over the same tables instead.
    static const std::vector<Timed> life_stages = {
        {"r_no_trans", 2016}, {"r_no_trans", 2019}, {"r_mental_fto", 2019}, {"r_discapacidad", 2019}};
    // VOK_BENCH_REPORTS=health_promotion times the health-promotion report.
    static const std::vector<Timed> health_promotion = {{"r_bralto_fto", 2019}, {"r_bralto_fto", 2017}};
    const std::vector<Timed>& runs = which == "life_stages"        ? life_stages
                                     : which == "health_promotion" ? health_promotion
                                                                   : communicable;
    for (const Timed& r : runs) {
      const fs::path table = program / std::to_string(r.year) / fmt::format("vok_{}.dbf", r.year);
      const double read_time = vok::bench::warm_read(table, kRounds);
      const Run best = bench::best_driver_run(
          VOK_TALVERO_BATCH,
          {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", r.year), fmt::format("_vmfechafin=31-12-{}", r.year),
           "--out", (base / "report.xlsx").string(), "run", r.module},
          kRounds, program);
      fmt::print("{} {} ({} records): {:.3f} s, plain read {:.3f} s, ratio {:.2f} (target: at most 3); peak memory {} MiB\n",
                 r.module, r.year, dbf::Table::open(table, dbf::Access::ReadOnly).record_count(), best.seconds,
                 read_time, best.seconds / read_time, best.peak_kib / 1024);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_communicable: {}\n", e.what());
    return 1;
  }
  return 0;
}
