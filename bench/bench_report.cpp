// bench_report: the attendance report r_gene11 "A" end to end through talvero-batch, from
// the year care table to the written .xlsx, against one plain sequential read of that table.
//
//   bench_report [FOLDER] [RECORDS]      defaults: /tmp/vok_bench_report, 10000000
//
// Lays out a program folder with the catalogs of a synthetic register and a year care table
// of RECORDS records (written once, kept between runs), and a second year of RECORDS / 10
// records. Times a warm plain read() of the large table, then the report at national scope
// and at the scope of one DISA (one sheet per unit), and prints each as a ratio to the read
// (target: at most 3) with the report's peak memory, next to its peak over the small year
// (the peak must not grow with the records).

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "tools/synth.h"

namespace {

namespace fs = std::filesystem;
using vok::bench::Clock;
using vok::bench::plain_read;
using vok::bench::seconds_since;
using namespace vok;

constexpr int kRounds = 3;  // timings are the best of this many

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs talvero-batch with `args`, its output discarded; the wall time and the child's peak
// resident memory.
Run batch(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {VOK_TALVERO_BATCH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> c_argv;
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("can't start talvero-batch");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(c_argv[0], c_argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run run{seconds_since(start), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(fmt::format("talvero-batch {} failed", fmt::join(args, " ")));
  return run;
}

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

}  // namespace

int main(int argc, char** argv) {
  const auto [base, records] = bench::bench_arguments(argc, argv, "/tmp/vok_bench_report", 10'000'000);
  try {
    const auto [reg, program] = bench::shared_year(base);
    if (!fs::exists(program / "Datos" / "establec.dbf"))
      batch({"--folder", program.string(), "_vmpathvokdat=" + reg.string() + "/", "rebuild"});
    const fs::path large = program / "2019" / "vok_2019.dbf", small = program / "2018" / "vok_2018.dbf";
    bench::keep_year_table(large, 2019, records);
    bench::keep_year_table(small, 2018, records / 10);

    plain_read(large);  // the page cache holds the table, as it does for every run below
    double read_time = 1e300;
    for (int i = 0; i < kRounds; ++i) {
      const auto start = Clock::now();
      plain_read(large);
      read_time = std::min(read_time, seconds_since(start));
    }
    fmt::print("plain read of {} ({} records): {:.3f} s\n", large.filename().string(), records, read_time);

    const auto report = [&](int year, std::vector<std::string> scope) {
      // Each run starts from a fresh installation's settings: talvero-batch saves the scope
      // and filters of a run, which would otherwise carry over to the next.
      const auto fresh_settings = [&] { fs::remove(program / "talvero.mem"); };
      std::vector<std::string> args = {"--folder", program.string(), fmt::format("_vmfechaini=01-01-{}", year),
                                       fmt::format("_vmfechafin=31-12-{}", year)};
      args.insert(args.end(), scope.begin(), scope.end());
      args.insert(args.end(), {"--out", (base / "attendance.xlsx").string(), "run", "r_gene11", "A"});
      return best_of(args, fresh_settings);
    };
    const struct {
      const char* name;
      std::vector<std::string> scope;
    } scopes[] = {{"national scope", {}}, {"DISA 01 (a sheet per unit)", {"--scope", "2", "01"}}};
    for (const auto& s : scopes) {
      const Run big = report(2019, s.scope);
      const Run little = report(2018, s.scope);
      fmt::print("r_gene11 A, {}: {:.3f} s, ratio to the read {:.2f} (target: at most 3); peak memory {} MiB "
                 "({} MiB over {} records)\n",
                 s.name, big.seconds, big.seconds / read_time, big.peak_kib / 1024, little.peak_kib / 1024,
                 records / 10);
    }
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_report: {}\n", e.what());
    return 1;
  }
  return 0;
}
