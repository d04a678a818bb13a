#pragma once
// A stand-in for a program that the code under test starts (the desktop's launcher): a
// shell script in a test's folder that notes its arguments, its folder and its process id
// beside itself, then runs the lines it was given.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vok::fixtures {

class StandInProgram {
 public:
  // Writes the executable script `folder`/`name` that ends with the shell lines `then`
  // ("exit 3", "exec sleep 600"). Throws std::runtime_error when it can't.
  StandInProgram(const std::filesystem::path& folder, std::string_view name, std::string_view then);
  StandInProgram(const StandInProgram&) = delete;
  StandInProgram& operator=(const StandInProgram&) = delete;
  // Kills the program when it still runs, so that no test leaves one behind.
  ~StandInProgram();

  const std::filesystem::path& path() const { return path_; }
  // What the last run noted, one per line: its argument count, its first argument and its
  // working folder; empty when it never ran.
  std::string noted_arguments() const;
  // The last run's process id, waiting a generous while for a run that has started to
  // note it; nullopt when none did.
  std::optional<pid_t> pid() const;
  // True while the started program runs; one that has ended, reaped or not, is not running.
  bool running() const;
  // Kills the started program and waits until it has ended and been reaped by whoever
  // started it; false when it still lingers (a zombie) after a generous while.
  bool kill_and_see_it_reaped() const;

 private:
  std::optional<pid_t> noted_pid() const;  // without waiting

  std::filesystem::path path_;
};

}  // namespace vok::fixtures
