#pragma once
// Starting another program, left running or waited for, without a shell: the argument list goes
// to the program as it is.

#include <chrono>
#include <filesystem>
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

// Starts argv[0] as start_detached() does and waits for it to end. Returns its exit status;
// nullopt when it could not be started, ended by a signal, or still ran after `timeout`
// (it is then killed). REQUIRES: argv is not empty. Never throws.
std::optional<int> run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& working_folder,
                                std::chrono::milliseconds timeout);

}  // namespace vok::files
