#pragma once
// Starting another program and leaving it running, without a shell: the argument list goes
// to the program as it is.

#include <filesystem>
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

}  // namespace vok::files
