#include "register/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <string>
#include <system_error>
#include <thread>

#include "platform/files/file_error.h"

extern char** environ;

namespace vok::reg {
namespace {

bool names_a_file(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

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

Launcher::Launcher(files::DriveMap drives, ProcessStarter& starter) : drives_(std::move(drives)), starter_(starter) {}

bool Launcher::AbrirPrograma(std::string_view ruta, std::string_view /*folder*/) {
  if (started_) return false;
  std::filesystem::path program;
  try {
    program = drives_.locate(ruta);
  } catch (const files::FileError&) {
    return false;  // an unmapped drive holds no program
  }
  if (!names_a_file(program)) return false;
  std::vector<std::string> argv;
  if (::access(program.c_str(), X_OK) != 0) argv.push_back("xdg-open");
  argv.push_back(program.string());
  started_ = starter_.start_detached(argv, program.parent_path());
  return started_;
}

bool Launcher::abrir_brenvale() {
  std::string ruta(kBrenvaleFolder);
  ruta += kBrenvaleProgram;
  return AbrirPrograma(ruta, kBrenvaleFolder);
}

}  // namespace vok::reg
