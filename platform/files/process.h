#pragma once
// Starting another program, left running or watched for a while, without a shell: the
// argument list goes to the program as it is.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vok::files {

// How a program is started; tests put a recorder in its place.
class ProcessStarter {
 public:
  virtual ~ProcessStarter() = default;
  // Starts argv[0] (a path, or a name looked up in PATH when it holds no '/') with the
  // arguments argv, in `working_folder`, and returns without waiting for it. The program
  // runs in a session of its own and outlives this process. Returns false when it could
  // not be started. REQUIRES: argv is not empty. Never throws.
  virtual bool start_detached(const std::vector<std::string>& argv, const std::filesystem::path& working_folder) = 0;
};

// posix_spawn, no shell; the child is reaped in the background so it never lingers as a zombie.
class PosixProcessStarter final : public ProcessStarter {
 public:
  bool start_detached(const std::vector<std::string>& argv, const std::filesystem::path& working_folder) override;
};

// How a caller spends the short wait between two looks at a watched program: asleep, or
// running its window's events so that the windows keep drawing.
using Pause = std::function<void(std::chrono::milliseconds)>;
// Sleeps for the given time.
void sleep_pause(std::chrono::milliseconds time);

// A program started as PosixProcessStarter starts it, whose end is looked for without
// waiting. One still running when the object goes is left to run and reaped in the
// background, so it never lingers as a zombie.
class WatchedProcess {
 public:
  enum class State {
    NotStarted,  // missing, not executable, or the working folder does not exist
    Running,
    Exited,      // exit_status() tells how
    Signalled,   // ended by a signal (or reaped by another waiter, so that how is unknown)
  };

  // Starts argv[0] (a path, or a name looked up in PATH when it holds no '/') with the
  // arguments argv, in `working_folder`, in a session of its own.
  // REQUIRES: argv is not empty. Never throws.
  // With `output` a descriptor, the program's standard output goes there.
  WatchedProcess(const std::vector<std::string>& argv, const std::filesystem::path& working_folder, int output = -1);
  WatchedProcess(const WatchedProcess&) = delete;
  WatchedProcess& operator=(const WatchedProcess&) = delete;
  ~WatchedProcess();

  // How the program stands now; looks without waiting. Never throws.
  State look();
  // Looks until the program is no longer Running or `longest` has passed, spending the
  // time between looks in `pause` (a few milliseconds at a time). Returns the last look.
  State wait(std::chrono::milliseconds longest, const Pause& pause = sleep_pause);
  // The exit status once look() has said Exited; nullopt before, and in every other state.
  std::optional<int> exit_status() const;
  // Kills a program that still runs and waits for its end.
  void kill();

 private:
  pid_t pid_;     // the child while it is not reaped; -1 once it is, or when never started
  State state_;
  int status_ = 0;  // waitpid's status once reaped
};

// Starts argv[0] as WatchedProcess does and waits for it to end. Returns its exit status;
// nullopt when it could not be started, ended by a signal, or still ran after `timeout`
// (it is then killed). REQUIRES: argv is not empty. Never throws.
std::optional<int> run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& working_folder,
                                std::chrono::milliseconds timeout);

// Runs argv[0] as run_and_wait() does and returns what it wrote to its standard output
// when it exited with 0 within `timeout`; nullopt otherwise. REQUIRES: argv is not empty.
// Never throws.
std::optional<std::string> run_for_output(const std::vector<std::string>& argv,
                                          const std::filesystem::path& working_folder,
                                          std::chrono::milliseconds timeout);

}  // namespace vok::files
