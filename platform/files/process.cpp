#include "platform/files/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

extern char** environ;

namespace vok::files {
namespace {

// Waits for the child so that it leaves no zombie while this process runs.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child is reaped when this process ends.
  }
}

// posix_spawn attributes and file actions, released on every way out.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawnattr_init(&attr);
    ::posix_spawn_file_actions_init(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
};

// Starts the program in a session of its own, its standard output on `output` when that is
// a descriptor; returns its pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& working_folder, int output = -1) {
  if (argv.empty()) return -1;
  SpawnSetup setup;
  // A session of its own (no hang-up when our terminal goes), default signals, nothing blocked.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
      ::posix_spawnattr_setsigmask(&setup.attr, &none) != 0 || ::posix_spawnattr_setsigdefault(&setup.attr, &all) != 0 ||
      ::posix_spawn_file_actions_addchdir_np(&setup.actions, working_folder.c_str()) != 0 ||
      ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0 ||
      (output >= 0 && ::posix_spawn_file_actions_adddup2(&setup.actions, output, STDOUT_FILENO) != 0)) {
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const bool by_path = argv.front().find('/') != std::string::npos;
  int rc = by_path ? ::posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ)
                   : ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  return rc == 0 ? pid : -1;
}

}  // namespace

bool PosixProcessStarter::start_detached(const std::vector<std::string>& argv,
                                         const std::filesystem::path& working_folder) {
  return WatchedProcess(argv, working_folder).look() != WatchedProcess::State::NotStarted;
}

void sleep_pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

WatchedProcess::WatchedProcess(const std::vector<std::string>& argv, const std::filesystem::path& working_folder,
                               int output)
    : pid_(spawn(argv, working_folder, output)), state_(pid_ < 0 ? State::NotStarted : State::Running) {}

WatchedProcess::~WatchedProcess() {
  if (pid_ >= 0) reap_in_background(pid_);
}

WatchedProcess::State WatchedProcess::look() {
  if (pid_ < 0) return state_;
  pid_t done = 0;
  do {
    done = ::waitpid(pid_, &status_, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return state_;
  // A child that can't be waited for any more (ECHILD) has been reaped elsewhere: its end is unknown.
  state_ = done == pid_ && WIFEXITED(status_) ? State::Exited : State::Signalled;
  pid_ = -1;
  return state_;
}

WatchedProcess::State WatchedProcess::wait(std::chrono::milliseconds longest, const Pause& pause) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + longest;
  auto step = 1ms;  // short at first: most programs watched here end at once
  for (;;) {
    if (look() != State::Running) return state_;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return state_;
    pause(std::min(step, left));
    step = std::min(step * 2, 50ms);
  }
}

std::optional<int> WatchedProcess::exit_status() const {
  return state_ == State::Exited ? std::optional<int>(WEXITSTATUS(status_)) : std::nullopt;
}

void WatchedProcess::kill() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  state_ = State::Signalled;
  pid_ = -1;
}

std::optional<int> run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& working_folder,
                                std::chrono::milliseconds timeout) {
  WatchedProcess program(argv, working_folder);
  if (program.wait(timeout) == WatchedProcess::State::Running) program.kill();
  return program.exit_status();
}

std::optional<std::string> run_for_output(const std::vector<std::string>& argv,
                                          const std::filesystem::path& working_folder,
                                          std::chrono::milliseconds timeout) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  std::string out;
  WatchedProcess program(argv, working_folder, ends[1]);
  ::close(ends[1]);
  // Read until the program closes its end, or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd look{ends[0], POLLIN, 0};
    const int ready = ::poll(&look, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  ::close(ends[0]);
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (program.wait(std::max(left, std::chrono::milliseconds(0))) == WatchedProcess::State::Running) program.kill();
  if (program.exit_status() != 0) return std::nullopt;
  return out;
}

}  // namespace vok::files
