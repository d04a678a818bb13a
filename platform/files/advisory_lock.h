#pragma once
// Advisory (flock) locks on open files, refused at once to a live holder and waited for
// briefly when the holders are ending: a killed process keeps its locks while the system
// tears it down (its memory is released before its files), and /proc/locks still names it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::files {

enum class LockMode { Shared, Exclusive };

// Takes the lock `mode` on the open file `fd` without blocking on it. When the lock is
// refused and every process holding it has ended or is ending (or its holders can't be
// told), tries again for about a second; when a live process holds it, this one included
// through another open of the file, gives up at its second look (10 ms later). Returns true
// when the lock is taken.
// Throws FileError naming `path` when the system fails otherwise.
bool take_lock(int fd, LockMode mode, const std::filesystem::path& path);

namespace detail {

// A file as /proc/locks names it: its device's major and minor numbers and its inode.
struct LockedFile {
  unsigned major = 0;
  unsigned minor = 0;
  uint64_t inode = 0;
};

// The pids that the text of /proc/locks gives as holders of a lock on `file`, in the
// order listed; the processes waiting for one (the lines marked "->") are left out. A
// holder the system does not name to this process (another pid namespace, an open file
// description's lock) has pid 0.
std::vector<pid_t> lock_holders(std::string_view proc_locks, const LockedFile& file);

// True when the text of /proc/<pid>/stat is that of a live process: not a zombie or dead
// (state Z or X), not exiting (PF_EXITING in its flags), and not killed without having
// begun to exit yet (SIGKILL pending). False for an empty text or one that can't be read
// as a stat line.
bool stat_says_live(std::string_view stat);

// True when a refused lock on `file` may be free soon: no holder that `proc_locks` lists is
// a live process. `stat_of(pid)` gives the text of /proc/<pid>/stat, empty when there is no
// such process or it can't be read. A holder that can't be looked at (pid 0, no stat) is
// taken for one that is going, since the wait that costs is bounded.
bool only_ending_holders(std::string_view proc_locks, const LockedFile& file,
                         const std::function<std::string(pid_t)>& stat_of);

}  // namespace detail
}  // namespace vok::files
