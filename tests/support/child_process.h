#pragma once
// A piece of a test run in a child process of its own, as another program or a killed run.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace vok::fixtures {

// Runs `work` in a forked child, which ends with _exit(0) when `work` returns (undoing
// nothing, as a kill would), and returns the child's wait status; -1 when no child could be
// made or waited for.
inline int child_status(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child ? status : -1;
}

}  // namespace vok::fixtures
