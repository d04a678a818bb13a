// bench_report: the general reports end to end through talvero-batch, from the year table
// to the written .xlsx, each against one plain sequential read of the table it scans.
//
//   bench_report [FOLDER] [RECORDS] [MODULE ...]   defaults: /tmp/vok_bench_report, 10000000, all
//
// Lays out a program folder with the catalogs of a synthetic register, a year care table of
// RECORDS records and the diagnosis table the import makes of it (written once, kept
// between runs, and only when a chosen report reads it), and a second year of RECORDS / 10
// records. Times a warm plain read() of each large table, then each report (r_gene11 A,
// r_gene13 A, r_gene16 B, r_gene15 A, r_prof 10901, r_inmun_fto, r_inmun_ve_fto, r_ocular_fto,
// r_ninno_fto, r_planif_fto, r_matern_fto, r_parto_fto, r_adulto_mayor_fto, r_adolescente,
// r_nutricion_fto, r_inmun_fto_b1_b2 and r_inmun_fto_b1_b2_reshab over the care table; r_morb 10301 and
// 10304, r_clas 4 and r_tran over the diagnosis table) at national scope and at the scope of one DISA (one sheet per unit), and
// the follow-up lists r_ninno0 and r_ninno5, which read the whole year whatever the scope,
// once; the family-health, school-health and alternative-medicine reports at national scope
// and the capita report at both scopes, over a year with the programme share of records
// (written so only when one of them is chosen); and prints each as a ratio to its table's read (target: at most 3) with the report's peak
// memory, next to its peak over the small year (the peak must not grow with the records).
// The nominal vaccination register r_inmun_fto_a1_a2 (with its out-of-schedule sheet) and
// the verification listing r_inmun_seguimiento_fto run over the care table at both scopes.

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/shared_year.h"
#include "platform/dbf/table.h"
#include "register/tables.h"
#include "talvero/import/monthly/genera_cod.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using namespace vok;

constexpr int kRounds = 3;  // timings are the best of this many

using vok::bench::Run;

// Runs talvero-batch with `args`, its output discarded; the wall time and the child's peak
// resident memory.
Run batch(const std::vector<std::string>& args) { return vok::bench::run_driver(VOK_TALVERO_BATCH, args); }

Run best_of(const std::vector<std::string>& args, const std::function<void()>& before_each) {
  Run best{1e300, 0};
  for (int i = 0; i < kRounds; ++i) {
    before_each();
    const Run r = batch(args);
    if (r.seconds < best.seconds) best.seconds = r.seconds;
    best.peak_kib = std::max(best.peak_kib, r.peak_kib);
  }
  return best;
}

// Writes the diagnosis table of the year care table `care` at `path`, as the import makes
// it, unless it is there and newer.
void keep_diagnosis_table(const fs::path& care, const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path) && fs::last_write_time(path, ec) >= fs::last_write_time(care, ec)) return;
  fmt::print("writing {} from {}\n", path.filename().string(), care.filename().string());
  const dbf::Table vok = dbf::Table::open(care, dbf::Access::ReadOnly);
  const fs::path temp = path.string() + ".new";
  {
    dbf::Table cod = dbf::Table::create(temp, reg::cod_year_fields());
    const talvero::DiagnosisRows diagnoses(vok, cod);
    dbf::RecordBuffer row = cod.blank_record();
    std::string rows;
    vok.scan([&](const dbf::Row& record) {
      diagnoses.add(record, row, rows);
      if (rows.size() >= (size_t{8} << 20)) {
        cod.append_rows(rows);
        rows.clear();
      }
    });
    cod.append_rows(rows);
    cod.flush();
  }
  fs::rename(temp, path);
}

struct Report {
  const char* module;
  const char* argument;
  bool diagnoses;      // scans the diagnosis table, not the care table
  bool scoped = true;  // false: runs at national scope only (the follow-up lists read the whole year whatever the scope)
  bool programme = false;  // counts the programme units and codes of the synthetic year's share for them
  bool life_stage = false;  // counts the life-stage and nutrition records of the synthetic year's share for them
};

constexpr uint32_t kLifeStagePerMille = 50;

constexpr Report kReports[] = {
    {"r_inmun_fto_a1_a2", "", false}, {"r_inmun_seguimiento_fto", "", false},
    {"r_gene11", "A", false}, {"r_gene13", "A", false},    {"r_gene16", "B", false},
    {"r_gene15", "A", false}, {"r_prof", "10901", false},  {"r_morb", "10301", true},
    {"r_morb", "10304", true}, {"r_clas", "4", true},      {"r_tran", "", true},
    {"r_inmun_fto", "", false}, {"r_inmun_ve_fto", "", false}, {"r_ocular_fto", "", false},
    {"r_ninno_fto", "", false}, {"r_planif_fto", "", false}, {"r_matern_fto", "", false}, {"r_parto_fto", "", false},
    {"r_ninno0", "", false, false}, {"r_ninno5", "", false, false},
    {"r_familiar_fto", "", false, false, true}, {"r_escolar_fto", "", false, false, true},
    {"r_medicina_alternativa", "", false, false, true}, {"r_capita", "", false, true, true},
    {"r_adulto_mayor_fto", "", false, true, false, true}, {"r_adolescente", "", false, true, false, true},
    {"r_nutricion_fto", "", false, true, false, true},
    {"r_inmun_fto_b1_b2", "", false}, {"r_inmun_fto_b1_b2_reshab", "", false},
};

double warm_read(const fs::path& table) { return vok::bench::warm_read(table, kRounds); }

}  // namespace

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_report", 10'000'000);
  std::vector<std::string> only;
  for (int i = 3; i < argc; ++i) only.emplace_back(argv[i]);
  const auto chosen = [&](const Report& r) {
    return only.empty() || std::find(only.begin(), only.end(), r.module) != only.end();
  };
  // The life-stage share of records only when one of its reports is chosen, in a folder of its
  // own so that a folder kept without the share is not taken for one with it.
  const bool life_stages = std::any_of(std::begin(kReports), std::end(kReports),
                                       [&](const Report& r) { return r.life_stage && chosen(r); });
  const fs::path folder = life_stages ? fs::path(base.string() + "_life_stages") : base;
  try {
    const auto [reg, program] = bench::shared_year(folder);
    if (!fs::exists(program / "Datos" / "establec.dbf"))
      batch({"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    bench::add_shipped_files(program, VOK_READY_PROGRAM_FOLDER);
    const fs::path large = program / "2019" / "vok_2019.dbf", small = program / "2018" / "vok_2018.dbf";
    // The programme reports' share of records only when one of them is chosen.
    const bool programmes = std::any_of(std::begin(kReports), std::end(kReports),
                                        [&](const Report& r) { return r.programme && chosen(r); });
    const uint32_t life_stage = life_stages ? kLifeStagePerMille : 0;
    bench::keep_year_table(large, 2019, records, programmes, 0, life_stage);
    bench::keep_year_table(small, 2018, records / 10, programmes, 0, life_stage);
    // The diagnosis tables are written only when a chosen report reads them.
    const bool diagnoses = std::any_of(std::begin(kReports), std::end(kReports),
                                       [&](const Report& r) { return r.diagnoses && chosen(r); });
    const fs::path large_cod = program / "2019" / "cod_2019.dbf", small_cod = program / "2018" / "cod_2018.dbf";
    if (diagnoses) {
      keep_diagnosis_table(large, large_cod);
      keep_diagnosis_table(small, small_cod);
    }

    const double care_read = warm_read(large);
    fmt::print("plain read of {} ({} records): {:.3f} s\n", large.filename().string(), records, care_read);
    double cod_read = 0;
    if (diagnoses) {
      cod_read = warm_read(large_cod);
      fmt::print("plain read of {} ({} rows): {:.3f} s\n", large_cod.filename().string(),
                 dbf::Table::open(large_cod, dbf::Access::ReadOnly).record_count(), cod_read);
    }

    const auto report = [&](const Report& r, int year, std::vector<std::string> scope) {
      // Each run starts from a fresh installation's settings: talvero-batch saves the scope
      // and filters of a run, which would otherwise carry over to the next.
      const auto fresh_settings = [&] { fs::remove(program / "talvero.mem"); };
      // The register's folder too: the verification listing reads its establishment catalog.
      std::vector<std::string> args = {"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/",
                                       fmt::format("_vmfechaini=01-01-{}", year), fmt::format("_vmfechafin=31-12-{}", year)};
      args.insert(args.end(), scope.begin(), scope.end());
      args.insert(args.end(), {"--out", (folder / "report.xlsx").string(), "run", r.module});
      if (*r.argument != '\0') args.emplace_back(r.argument);
      return best_of(args, fresh_settings);
    };
    const struct {
      const char* name;
      std::vector<std::string> scope;
    } scopes[] = {{"national scope", {}}, {"DISA 01 (a sheet per unit)", {"--scope", "2", "01"}}};
    for (const Report& r : kReports) {
      if (!chosen(r)) continue;
      for (const auto& s : scopes) {
        if (!r.scoped && &s != &scopes[0]) continue;
        Run big, little;
        try {
          big = report(r, 2019, s.scope);
          little = report(r, 2018, s.scope);
        } catch (const std::runtime_error& e) {
          // A run that ends in an error (a listing longer than a sheet holds) is named, and the
          // other reports still run.
          fmt::print("{} {}, {}: {}\n", r.module, r.argument, s.name, e.what());
          std::fflush(stdout);
          continue;
        }
        const double read_time = r.diagnoses ? cod_read : care_read;
        fmt::print("{} {}, {}: {:.3f} s, ratio to the read of {} {:.2f} (target: at most 3); peak memory {} MiB "
                   "({} MiB over the year a tenth as large)\n",
                   r.module, r.argument, s.name, big.seconds, r.diagnoses ? "cod" : "vok", big.seconds / read_time,
                   big.peak_kib / 1024, little.peak_kib / 1024);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_report: {}\n", e.what());
    return 1;
  }
  return 0;
}
