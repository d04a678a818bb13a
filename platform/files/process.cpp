#include "platform/files/process.h"

#include <fcntl.h>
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

// Starts the program in a session of its own; returns its pid, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& working_folder) {
  if (argv.empty()) return -1;
  SpawnSetup setup;
  // A session of its own (no hang-up when our terminal goes), default signals, nothing blocked.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
      ::posix_spawnattr_setsigmask(&setup.attr, &none) != 0 || ::posix_spawnattr_setsigdefault(&setup.attr, &all) != 0 ||
      ::posix_spawn_file_actions_addchdir_np(&setup.actions, working_folder.c_str()) != 0 ||
      ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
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
  const pid_t pid = spawn(argv, working_folder);
  if (pid < 0) return false;
  reap_in_background(pid);
  return true;
}

std::optional<int> run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& working_folder,
                                std::chrono::milliseconds timeout) {
  using namespace std::chrono_literals;
  const pid_t pid = spawn(argv, working_folder);
  if (pid < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = 1ms;  // short at first: the programs run here usually end at once
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    if (done < 0 && errno != EINTR) return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, 50ms);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace vok::files
