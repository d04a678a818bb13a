#pragma once
// What every benchmark measures with: the clock, and the plain read that the figures are
// ratios to.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/user_interface.h"

namespace vok::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the whole file with read() in 1 MiB blocks; returns the bytes read.
inline uint64_t plain_read(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("can't open " + path.string());
  std::vector<char> block(1 << 20);
  uint64_t total = 0;
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) total += static_cast<uint64_t>(n);
  ::close(fd);
  return total;
}

// One run of a program: its wall time and its peak resident memory.
struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

// Runs `argv` (argv[0] the program's path) with its standard output discarded, and its
// standard error written to `errors` when that is given. Throws std::runtime_error when it
// can't start or doesn't exit 0.
inline Run run_timed(std::vector<std::string> argv, const std::filesystem::path& errors = {}) {
  std::vector<char*> c_argv;
  for (std::string& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("can't start " + argv[0]);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (!errors.empty()) {
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
    }
    ::execv(c_argv[0], c_argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const Run run{seconds_since(start), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(argv[0] + " failed");
  return run;
}

// A benchmark's command line: [FOLDER] [RECORDS], with these defaults.
struct BenchArguments {
  std::filesystem::path folder;
  uint64_t records;
};

inline BenchArguments bench_arguments(int argc, char** argv, const char* folder, uint64_t records) {
  BenchArguments a{argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(folder), records};
  if (argc > 2) std::from_chars(argv[2], argv[2] + std::string_view(argv[2]).size(), a.records);
  return a;
}

// The best time of `rounds` runs.
inline double best_of(int rounds, const std::function<double()>& run) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) best = std::min(best, run());
  return best;
}

// A user who reads nothing and answers every question Yes: a bench times the work, not its boxes.
class SilentUi final : public ui::UserInterface {
 public:
  void status(std::string_view) override {}
  void status_wait(std::string_view, int) override {}
  void clear_status() override {}
  ui::Answer message(std::string_view, std::string_view, ui::Icon, ui::Buttons b) override {
    return b == ui::Buttons::YesNo || b == ui::Buttons::YesNoDefaultNo ? ui::Answer::Yes : ui::Answer::Ok;
  }
  void browse_table(const std::filesystem::path&, std::string_view) override {}
  ui::Handoff open_workbook(const std::filesystem::path&) override { return ui::Handoff::Opened; }
};

// Drops the cached pages of `path`, flushed first: the next read brings them back as a read
// from the disk lays them out, whoever wrote them. (Pages the synthesizer had just written
// read up to three times slower than those, which made a ratio depend on the cache's past.)
inline void drop_cached_pages(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("can't open " + path.string());
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// The best of `rounds` plain reads of `table`, after one that brings it into the page
// cache afresh, as it is for every run a benchmark compares with it.
inline double warm_read(const std::filesystem::path& table, int rounds) {
  drop_cached_pages(table);
  plain_read(table);
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    plain_read(table);
    const double seconds = seconds_since(start);
    if (seconds < best) best = seconds;
  }
  return best;
}

// Runs the driver `program` with `args` (run_timed); throws std::runtime_error naming the
// arguments when it fails.
inline Run run_driver(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  try {
    return run_timed(argv);
  } catch (const std::runtime_error&) {
    std::string words;
    for (const std::string& a : args) words += " " + a;
    throw std::runtime_error(std::filesystem::path(program).filename().string() + words + " failed");
  }
}

// The best time and the highest peak of `rounds` runs of the driver, each from a fresh
// installation's settings (the driver saves a run's scope and filters in talvero.mem).
inline Run best_driver_run(const std::string& program, const std::vector<std::string>& args, int rounds,
                           const std::filesystem::path& folder) {
  Run best{1e300, 0};
  for (int i = 0; i < rounds; ++i) {
    std::filesystem::remove(folder / "talvero.mem");
    const Run run = run_driver(program, args);
    best.seconds = std::min(best.seconds, run.seconds);
    best.peak_kib = std::max(best.peak_kib, run.peak_kib);
  }
  return best;
}

}  // namespace vok::bench
