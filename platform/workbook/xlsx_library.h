#pragma once
// The pieces of libxlsxwriter that the workbook writers share: the file written beside its
// target, the library's streaming workbook, one cell format per model style, and texts as
// the file must hold them. Internal to platform/workbook.

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_error.h"
#include "platform/workbook/style.h"
#include "platform/workbook/utf8_text.h"

namespace vok::workbook::detail {

namespace fs = std::filesystem;

inline constexpr size_t kMaxTextUnits = 32767;  // characters in one cell

// Throws std::runtime_error: "<path>: <what>".
[[noreturn]] void fail(const fs::path& path, const std::string& what);

// The file written beside the target, removed unless it was renamed over the target.
class FileBeside {
 public:
  explicit FileBeside(const fs::path& dest) : dest_(dest), temp_(dest) {
    static std::atomic<unsigned> counter{0};
    temp_ += ".~" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(dest_, "can't create a file beside it: " + files::error_text(errno));
    ::close(fd);
  }
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  ~FileBeside() {
    if (!committed_) ::unlink(temp_.c_str());
  }

  const fs::path& path() const { return temp_; }

  // Flushes the finished file and renames it over the target; the folder entry is flushed too.
  void commit() {
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(dest_, "can't reopen the file written beside it: " + files::error_text(errno));
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0) fail(dest_, "flushing failed: " + files::error_text(err));
    if (::rename(temp_.c_str(), dest_.c_str()) != 0) fail(dest_, "can't replace the file: " + files::error_text(errno));
    committed_ = true;
    const fs::path folder = dest_.parent_path();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }

 private:
  fs::path dest_;
  fs::path temp_;
  bool committed_ = false;
};

// The library's workbook. Rows are streamed to its temporary files one after the other
// (its constant-memory mode), so a large sheet does not sit in memory twice.
class LibraryBook {
 public:
  explicit LibraryBook(const fs::path& file) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(file.c_str(), &options);
  }
  LibraryBook(const LibraryBook&) = delete;
  LibraryBook& operator=(const LibraryBook&) = delete;
  // Closing is the library's one way to release everything; the file is then discarded.
  ~LibraryBook() {
    if (book_) workbook_close(book_);
  }

  lxw_workbook* get() const { return book_; }
  // Writes the package and releases the book. Throws std::runtime_error naming `shown` when
  // the file can't be written: with the system's reason when the library met one (a full
  // disk said in so many words), with the library's own otherwise.
  void close(const fs::path& shown);

 private:
  lxw_workbook* book_ = nullptr;
};

// Gives `format` what the style `s` says.
void describe(lxw_format* format, const Style& s);

// One library format per style of the workbook, made when a cell first needs it.
class Formats {
 public:
  Formats(const fs::path& path, lxw_workbook* book, const StyleTable& styles)
      : path_(path), book_(book), styles_(styles), formats_(styles.size(), nullptr) {}

  // The format of `id`; none for the default style, which a cell has without one.
  lxw_format* of(StyleId id) { return id == kDefaultStyle ? nullptr : made(id); }
  // A format also for the default style: a blank cell without one is not written at all.
  lxw_format* made(StyleId id) {
    lxw_format*& format = formats_.at(id);
    if (!format) {
      format = workbook_add_format(book_);
      if (!format) fail(path_, "out of memory for cell formats");
      describe(format, styles_.style(id));
    }
    return format;
  }

 private:
  const fs::path& path_;
  lxw_workbook* book_;
  const StyleTable& styles_;
  std::vector<lxw_format*> formats_;  // by style id
};

// `text` as the file must hold it, in `buffer`: the file reads "_xHHHH_" as an escaped
// character, so an underscore that starts such a sequence is itself escaped, as "_x005F_".
// REQUIRES: !too_long_for_a_cell(text).
const char* library_text(std::string_view text, std::string& buffer);
// True when `text` is longer than a cell holds. Inline: the writer asks it of every text,
// and most are far shorter than the limit in bytes already.
inline bool too_long_for_a_cell(std::string_view text) {
  return text.size() > kMaxTextUnits && utf16_length(text) > kMaxTextUnits;
}

}  // namespace vok::workbook::detail
