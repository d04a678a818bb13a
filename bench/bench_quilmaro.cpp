// bench_quilmaro: "OK" over one month through quilmaro-batch, against one plain copy of the
// month's two table files.
//
//   bench_quilmaro [FOLDER] [RECORDS]   defaults: /tmp/vok_bench_quilmaro, 1000000
//
// Writes a synthetic September 2019 of RECORDS records on pages of 25 lines (40,000 pages
// for a million) of DISA 01 into FOLDER/reg (once, kept between runs). Times a plain copy of
// voka0919.dbf and vok10919.dbf, then `evaluate 2019 09 -` (the period confirmed, "OK"
// without a DISA: everything but the locality check and the stages) and `evaluate 2019 09 01`
// on a fresh root each, and prints the difference, the evaluation, as a ratio to the copy
// (target: at most 5). The check stages' own times, which quilmaro-batch reports when
// VOK_STAGE_TIMES is set, follow, each the best of the rounds and as a ratio to the copy.

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "register/tables.h"
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Clock;
using vok::bench::seconds_since;
using namespace vok;

constexpr int kRounds = 3;  // timings are the best of this many
constexpr uint64_t kPageLines = 25;

double best_of(const std::function<double()>& run) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) best = std::min(best, run());
  return best;
}

// The month, written unless a stamp says it holds `records` records already.
void keep_month(const fs::path& reg, uint64_t records) {
  const fs::path stamp = reg / "bench.stamp";
  // The stamp names what the month carries, so that a month of an older register is written anew.
  const std::string want = fmt::format("{} records, {} lines a page, DISA 01, with the checks' cases\n", records, kPageLines);
  if (fs::exists(stamp) && fs::file_size(stamp) == want.size()) {
    std::FILE* f = std::fopen(stamp.c_str(), "rb");
    std::string have(want.size(), '\0');
    const size_t n = std::fread(have.data(), 1, have.size(), f);
    std::fclose(f);
    if (n == want.size() && have == want) return;
  }
  fmt::print("writing {} records into {}\n", records, reg.string());
  fs::remove_all(reg);
  synth::write_register(reg, {.year = 2019, .first_month = 9, .last_month = 9, .records = records, .seed = 1,
                              .disa = "01", .page_lines = static_cast<int>(kPageLines)});
  std::FILE* f = std::fopen(stamp.c_str(), "wb");
  std::fwrite(want.data(), 1, want.size(), f);
  std::fclose(f);
}

double copy_files(const fs::path& reg, const fs::path& to, const std::vector<std::string>& names) {
  fs::remove_all(to);
  fs::create_directories(to);
  const auto start = Clock::now();
  for (const std::string& name : names) fs::copy_file(reg / name, to / name);
  return seconds_since(start);
}

// The best time of each check stage over the rounds, by the stage's name.
using StageTimes = std::map<std::string, double>;

// Keeps the better of each "stage NAME SECONDS" line of `errors` in `best`.
void read_stage_times(const fs::path& errors, StageTimes& best) {
  std::ifstream in(errors);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag, name;
    double seconds = 0;
    if (!(words >> tag >> name >> seconds) || tag != "stage") continue;
    const auto [at, added] = best.emplace(name, seconds);
    if (!added) at->second = std::min(at->second, seconds);
  }
}

double evaluate(const fs::path& folder, const char* disa, StageTimes& stages, bool report = false) {
  fs::remove_all(folder / "root");
  const fs::path errors = folder / "stage_times.txt";
  std::vector<std::string> command = {VOK_QUILMARO_BATCH, "--root", (folder / "root").string(), "--register",
                                      (folder / "reg").string(), "evaluate", "2019", "09", disa};
  // The report step at the DISA's whole scope (case 1000) over the evaluated month.
  if (report) command.insert(command.end(), {"report", "2019", "09"});
  const double seconds = vok::bench::run_timed(command, errors).seconds;
  read_stage_times(errors, stages);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const vok::bench::BenchArguments args = vok::bench::bench_arguments(argc, argv, "/tmp/vok_bench_quilmaro", 1000000);
  keep_month(args.folder / "reg", args.records);
  const std::string voka = reg::voka_file_name(9, 2019), vok1 = reg::vok1_file_name(9, 2019);
  const double copy = best_of([&] { return copy_files(args.folder / "reg", args.folder / "copy", {voka, vok1}); });
  const double copy_records = best_of([&] { return copy_files(args.folder / "reg", args.folder / "copy", {voka}); });
  fs::remove_all(args.folder / "copy");
  ::setenv("VOK_STAGE_TIMES", "1", 1);
  StageTimes stages;
  const double frame = best_of([&] { return evaluate(args.folder, "-", stages); });
  const double whole = best_of([&] { return evaluate(args.folder, "01", stages, true); });
  // The run with the DISA also reports; the report step's own time is taken out.
  const double evaluation = std::max(0.0, whole - frame - (stages.contains("report") ? stages.at("report") : 0.0));
  fmt::print("plain copy of the month      {:8.3f} s\n", copy);
  fmt::print("confirm and OK without DISA  {:8.3f} s\n", frame);
  fmt::print("confirm, OK with DISA 01 and the report {:8.3f} s\n", whole);
  fmt::print("evaluation                   {:8.3f} s  {:5.2f}x the copy (target: at most 5x)\n", evaluation,
             evaluation / copy);
  // The working table the last evaluation left, read once to warm the cache, then timed.
  const fs::path working = args.folder / "root/Tablas Calidad/Setiembre2019" / voka;
  vok::bench::plain_read(working);
  const double read_working = best_of([&] {
    const auto start = Clock::now();
    vok::bench::plain_read(working);
    return seconds_since(start);
  });
  const auto stage = [&](const char* name) { return stages.contains(name) ? stages.at(name) : 0.0; };
  // One plain copy of the result folder's tables, which the report step cuts.
  const fs::path results = args.folder / "root/Tablas Calidad/Setiembre2019";
  std::vector<std::string> tables;
  for (const auto& entry : fs::directory_iterator(results)) tables.push_back(entry.path().filename().string());
  const double copy_results = best_of([&] { return copy_files(results, args.folder / "copy", tables); });
  fs::remove_all(args.folder / "copy");
  fmt::print("plain copy of the record table {:6.3f} s, plain read of the working table {:6.3f} s\n", copy_records,
             read_working);
  fmt::print("  stage 1                    {:8.3f} s  {:5.2f}x the copy of the month (target: at most 5x)\n",
             stage("Ejecutar_Integralidad"), stage("Ejecutar_Integralidad") / copy);
  const double two_three = stage("Ejecutar_Consistencia") + stage("Ejecutar_logica");
  fmt::print("  stages 2 and 3             {:8.3f} s  {:5.2f}x the copy of the record table (target: at most 4x)\n",
             two_three, two_three / copy_records);
  fmt::print("  stage 4                    {:8.3f} s  {:5.2f}x the read of the working table (target: at most 3x for its "
             "tables and for its checks)\n",
             stage("Nuevas_Funciones"), stage("Nuevas_Funciones") / read_working);
  fmt::print("  report step (case 1000)    {:8.3f} s  {:5.2f}x the copy of the result folder's tables, {:.3f} s "
             "(target: at most 3x)\n",
             stage("report"), stage("report") / copy_results, copy_results);
  return 0;
}
