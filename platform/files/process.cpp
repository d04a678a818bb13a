#include "platform/files/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace

bool PosixProcessStarter::start_detached(const std::vector<std::string>& argv,
                                         const std::filesystem::path& working_folder) {
  if (argv.empty()) return false;
  SpawnSetup setup;
  // A session of its own (no hang-up when our terminal goes), default signals, nothing blocked.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  if (::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
      ::posix_spawnattr_setsigmask(&setup.attr, &none) != 0 || ::posix_spawnattr_setsigdefault(&setup.attr, &all) != 0 ||
      ::posix_spawn_file_actions_addchdir_np(&setup.actions, working_folder.c_str()) != 0 ||
      ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
    return false;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const bool by_path = argv.front().find('/') != std::string::npos;
  int rc = by_path ? ::posix_spawn(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ)
                   : ::posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  if (rc != 0) return false;
  reap_in_background(pid);
  return true;
}

}  // namespace vok::files
