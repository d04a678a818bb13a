#pragma once
// Runs a program for a test, without a shell, and collects what it prints; or kills it with
// SIGKILL at a moment the test chooses.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vok::fixtures {

struct ProcessResult {
  int status = -1;  // exit status, -1 when the program did not exit normally
  bool killed = false;  // ended by the SIGKILL of run_program_until()
  std::string out;
  std::string err;  // what it wrote to standard error
};

// Whether to kill the program now, given what it has printed so far and the seconds since
// it started.
using KillWhen = std::function<bool(const std::string& out, double seconds)>;

// Runs `args` (args[0] the program's path) with a fixed environment, plus the
// "NAME=value" entries of `environment`, and collects its stdout and stderr. With `kill_when`, the
// program is killed with SIGKILL as soon as it says so (tested after every piece of output
// and every millisecond).
inline ProcessResult run_program(const std::vector<std::string>& args, const std::vector<std::string>& environment = {},
                                 const KillWhen& kill_when = {}) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // Standard error goes to a file of its own, read once the program has ended.
  std::unique_ptr<FILE, int (*)(FILE*)> err(std::tmpfile(), &std::fclose);
  if (err) posix_spawn_file_actions_adddup2(&actions, fileno(err.get()), STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  ProcessResult result;
  char buffer[4096];
  bool sent = false;
  for (;;) {
    if (kill_when && !sent && spawned == 0) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (kill_when(result.out, seconds)) {
        kill(pid, SIGKILL);
        sent = true;
      }
    }
    pollfd p{fds[0], POLLIN, 0};
    if (kill_when && !sent && poll(&p, 1, 1) == 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (spawned != 0) return {};
  int status = 0;
  if (waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  if (err) {
    std::rewind(err.get());
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, err.get())) > 0;) result.err.append(buffer, got);
  }
  return result;
}

}  // namespace vok::fixtures
