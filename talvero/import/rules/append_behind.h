#pragma once
// Rows appended to a month's replacement on a thread of its own, so that a pass works out
// its next rows while the last ones are being written.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "talvero/import/rules/month_replacement.h"

namespace vok::talvero {

class AppendBehind {
 public:
  // Starts the writing thread. REQUIRES: `out` outlives this object and is not used
  // otherwise until finish() has returned.
  explicit AppendBehind(MonthReplacement& out);
  AppendBehind(const AppendBehind&) = delete;
  AppendBehind& operator=(const AppendBehind&) = delete;
  // Stops the thread; rows not yet appended are dropped, an error is not reported.
  ~AppendBehind();

  // Hands over `rows` (rows laid end to end, as MonthReplacement::append_rows() takes
  // them), to be appended after those handed over before. Waits while more than about
  // kPendingBytes are waiting. Throws the error of an earlier append, if there was one.
  void append(std::string&& rows);
  // An empty buffer to fill, with the capacity of one whose rows have been written.
  std::string spare();
  // Waits until every row handed over has been appended, then stops the thread. Throws
  // the first error of an append (dbf::TableError); the rows after it are not appended.
  void finish();

  static constexpr size_t kPendingBytes = size_t{64} << 20;

 private:
  void run();

  MonthReplacement& out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pending_;  // guarded by mutex_, as are the members below
  size_t pending_bytes_ = 0;
  std::vector<std::string> spares_;
  std::exception_ptr error_;
  bool finishing_ = false;  // the thread ends once nothing is pending
  bool abandoned_ = false;  // the thread ends at once
  std::thread thread_;      // last: starts once the members above are ready
};

}  // namespace vok::talvero
