#include "platform/files/advisory_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/files/file_error.h"

namespace vok::files {
namespace {

constexpr unsigned long kExiting = 0x4;                   // PF_EXITING
constexpr unsigned long kSigkillPending = 1u << (9 - 1);  // SIGKILL in the pending signals
constexpr std::chrono::milliseconds kLongestWait{1000};
constexpr std::chrono::milliseconds kPause{10};

std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

template <class Number>
bool read_number(std::string_view text, Number& value, int base = 10) {
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return err == std::errc() && end == text.data() + text.size();
}

// "MAJOR:MINOR:INODE", the device numbers in hexadecimal.
bool read_locked_file(std::string_view text, detail::LockedFile& file) {
  const size_t first = text.find(':');
  const size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return false;
  return read_number(text.substr(0, first), file.major, 16) &&
         read_number(text.substr(first + 1, second - first - 1), file.minor, 16) &&
         read_number(text.substr(second + 1), file.inode);
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool may_be_free_soon(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) return true;
  const detail::LockedFile file{major(st.st_dev), minor(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return detail::only_ending_holders(file_text("/proc/locks"), file,
                                     [](pid_t pid) { return file_text("/proc/" + std::to_string(pid) + "/stat"); });
}

}  // namespace

bool take_lock(int fd, LockMode mode, const std::filesystem::path& path) {
  const int op = (mode == LockMode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  const auto give_up = std::chrono::steady_clock::now() + kLongestWait;
  // A holder that has just taken its kill looks live for an instant, between the signal's
  // leaving its pending set and its exit's beginning: it is refused when it looks live twice.
  bool looked_live = false;
  for (;;) {
    if (::flock(fd, op) == 0) return true;
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) throw system_error(path, "no se puede bloquear el archivo", err);
    if (std::chrono::steady_clock::now() >= give_up) return false;
    const bool live = !may_be_free_soon(fd);
    if (live && looked_live) return false;
    looked_live = live;
    std::this_thread::sleep_for(kPause);
  }
}

namespace detail {

// A line reads "1: FLOCK  ADVISORY  WRITE 4711 08:01:123456 0 EOF", a waiter's
// "1: -> FLOCK ...": the pid stands just before the file.
std::vector<pid_t> lock_holders(std::string_view proc_locks, const LockedFile& file) {
  std::vector<pid_t> pids;
  while (!proc_locks.empty()) {
    const size_t end = proc_locks.find('\n');
    const std::string_view line = proc_locks.substr(0, end);
    proc_locks.remove_prefix(end == std::string_view::npos ? proc_locks.size() : end + 1);
    const std::vector<std::string> w = words(line);
    if (w.size() < 3 || w[1] == "->") continue;
    for (size_t i = 3; i < w.size(); ++i) {
      LockedFile listed;
      if (!read_locked_file(w[i], listed)) continue;
      pid_t pid = 0;
      if (listed.major == file.major && listed.minor == file.minor && listed.inode == file.inode)
        pids.push_back(read_number(w[i - 1], pid) && pid > 0 ? pid : 0);
      break;
    }
  }
  return pids;
}

// "4711 (name) S ppid pgrp session tty tpgid flags ...": the name may hold blanks and
// parentheses, so the fields are counted from its last ")". The pending signals are the
// 31st field.
bool stat_says_live(std::string_view stat) {
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos) return false;
  const std::vector<std::string> w = words(stat.substr(name_end + 1));
  unsigned long flags = 0, pending = 0;
  if (w.size() < 29 || w[0].size() != 1 || !read_number(w[6], flags) || !read_number(w[28], pending)) return false;
  const char state = w[0][0];
  return state != 'Z' && state != 'X' && state != 'x' && (flags & kExiting) == 0 && (pending & kSigkillPending) == 0;
}

bool only_ending_holders(std::string_view proc_locks, const LockedFile& file,
                         const std::function<std::string(pid_t)>& stat_of) {
  for (const pid_t pid : lock_holders(proc_locks, file))
    if (pid > 0 && stat_says_live(stat_of(pid))) return false;
  return true;
}

}  // namespace detail
}  // namespace vok::files
