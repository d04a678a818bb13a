#include "tests/support/stand_in_program.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vok::fixtures {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How often a look for something another process does is repeated before giving up, and
// the pause between looks: a generous bound that a working program never comes near.
constexpr int kLooks = 3000;
constexpr auto kBetweenLooks = 10ms;

std::string whole_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The state letter of /proc/<pid>/stat ('R', 'S', 'Z', ...); nullopt when the process is gone.
std::optional<char> process_state(pid_t pid) {
  const std::string stat = whole_file(fs::path("/proc") / std::to_string(pid) / "stat");
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return std::nullopt;
  return stat[name_end + 2];
}

}  // namespace

StandInProgram::StandInProgram(const fs::path& folder, std::string_view name, std::string_view then)
    : path_(folder / name) {
  // Built-in commands only, so that the stand-in is as quick to end as a launcher that
  // finds no handler; the pid is written in one piece.
  std::ofstream(path_) << "#!/bin/sh\n"
                       << "{ printf '%s\\n' \"$#\" \"$1\"; pwd; } > \"$0.args\"\n"
                       << "echo $$ > \"$0.pid\"\n"
                       << then << "\n";
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, ec);
  if (ec || !fs::is_regular_file(path_)) throw std::runtime_error("can't write the stand-in " + path_.string());
}

StandInProgram::~StandInProgram() {
  const std::optional<pid_t> pid = noted_pid();
  if (pid && running()) ::kill(*pid, SIGKILL);
}

std::string StandInProgram::noted_arguments() const { return whole_file(path_.string() + ".args"); }

std::optional<pid_t> StandInProgram::noted_pid() const {
  std::ifstream in(path_.string() + ".pid");
  pid_t pid = 0;
  if (in >> pid && pid > 0) return pid;
  return std::nullopt;
}

std::optional<pid_t> StandInProgram::pid() const {
  for (int look = 0; look < kLooks; ++look) {
    if (const std::optional<pid_t> pid = noted_pid()) return pid;
    std::this_thread::sleep_for(kBetweenLooks);
  }
  return std::nullopt;
}

bool StandInProgram::running() const {
  const std::optional<pid_t> pid = this->pid();
  if (!pid) return false;
  const std::optional<char> state = process_state(*pid);
  return state && *state != 'Z' && *state != 'X';
}

bool StandInProgram::kill_and_see_it_reaped() const {
  const std::optional<pid_t> pid = this->pid();
  if (!pid || ::kill(*pid, SIGKILL) != 0) return false;
  for (int look = 0; look < kLooks; ++look) {
    if (!process_state(*pid)) return true;
    std::this_thread::sleep_for(kBetweenLooks);
  }
  return false;
}

}  // namespace vok::fixtures
