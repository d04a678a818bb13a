/*
 * Makes changes to several table files take effect together or not at all, by means of a journal
 * file. A change is either a replacement, written beside its destination and renamed over it, or
 * rows staged past a table's counted end; its line enters the journal before the files are
 * touched. commit() flushes the new data, then appends one decision line: before that line an
 * interruption is undone, after it the change is completed. rollback(), the destructor and a later
 * start work from the same entries through undo() and redo(), which can be repeated without harm.
 * A table must be given to stage_on() before its first row is staged.
 */
#include "platform/dbf/transaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "platform/dbf/file_io.h"
#include "platform/dbf/layout.h"
#include "platform/files/beside.h"
#include "platform/files/descriptor.h"
#include "platform/files/file_error.h"

namespace vok::dbf {
namespace {

namespace fs = std::filesystem;
using Entry = Transaction::Entry;

// Compared whole, so a journal that begins with anything else yields no entries.
constexpr std::string_view kFirstLine = "VOKJRN\t1";

// Callers pass errno as an argument, so it must still hold the failed call's value at that point.
TableError failure(const fs::path& path, std::string_view what, int err) {
  return TableError(path, fmt::format("{}: {}", what, files::error_text(err)));
}

// A torn or damaged line is told by its check value.
uint64_t check_value(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ull;
  // The cast keeps bytes from 0x80 up from being sign-extended, which would make the value depend
  // on whether char is signed.
  for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// Tabs separate fields and newlines end lines in the journal, so neither may appear raw inside a
// path. A name holding a tab is written with a backslash and a "t" instead.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    // Any character other than "t" and "n" stands for itself, which also turns a doubled backslash
    // back into one.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
  }
  return out;
}

// Table bytes can be tabs, newlines or zeros; two hex digits per byte keep them from breaking the
// line format.
std::string hex(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) out += fmt::format("{:02x}", static_cast<unsigned char>(c));
  return out;
}

// Reverses hex(): "1a20" gives the two bytes 0x1a and 0x20. An odd last digit is dropped, and a
// pair that doesn't start with a hex digit makes std::stoi throw.
std::string from_hex(std::string_view text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
  return out;
}

// Returns at least one field, even for an empty line, so f[0] can be read without a check. The
// views point into the caller's text.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// Paths inside the journal's folder are kept relative to it, so that a moved program folder
// still finds its files.
std::string journal_path_text(const fs::path& folder, const fs::path& path) {
  const fs::path relative = path.lexically_relative(folder);
  if (!relative.empty() && *relative.begin() != "..") return escaped(relative.string());
  return escaped(path.string());
}

// Inverse of journal_path_text(): a relative text is joined to the folder the journal lies in now.
fs::path path_of(const fs::path& folder, std::string_view text) {
  const fs::path p = unescaped(text);
  return p.is_absolute() ? p : folder / p;
}

void sync_folder(const fs::path& folder) {
  if (!detail::sync_folder(folder)) throw failure(folder, "no se pudo terminar de grabar la carpeta en el disco", errno);
}

// fsync acts on the file, not on the descriptor that wrote it, so opening it again read-only is
// enough to flush what was written earlier.
void sync_file(const fs::path& path) {
  files::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw failure(path, "no se puede abrir el archivo nuevo para grabarlo en el disco", errno);
  if (::fsync(fd.get()) != 0) throw failure(path, "no se pudo terminar de grabar en el disco", errno);
}

void write_at(int fd, const fs::path& path, std::string_view bytes, uint64_t offset) {
  detail::pwrite_all(fd, path, bytes.data(), bytes.size(), offset);
}

// Without O_CREAT, a table that has gone missing is an error here and isn't replaced by an empty
// file.
files::Descriptor open_for_writing(const fs::path& path) {
  files::Descriptor fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid()) throw failure(path, "no se puede abrir la tabla para dejarla como estaba", errno);
  return fd;
}

// The bytes of `path` from `offset` to its end.
std::string read_tail(const fs::path& path, uint64_t offset) {
  files::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw failure(path, "no se puede leer la tabla", errno);
  const off_t size = ::lseek(fd.get(), 0, SEEK_END);
  if (size < 0) throw failure(path, "no se puede leer el tamaño de la tabla", errno);
  std::string tail(static_cast<uint64_t>(size) > offset ? static_cast<size_t>(static_cast<uint64_t>(size) - offset) : 0,
                   '\0');
  detail::pread_all(fd.get(), path, tail.data(), tail.size(), offset);
  return tail;
}

// A missing file is fine: the journal names it before anyone writes it, and an undo may run twice.
void remove_if_there(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw failure(path, "no se puede borrar el archivo escrito al lado", errno);
}

// Puts back what a change that was not decided touched.
void undo(const Entry& e) {
  if (e.kind == Entry::Kind::Replace) {
    remove_if_there(e.beside);
    return;
  }
  files::Descriptor fd(::open(e.path.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid() && errno == ENOENT) return;
  if (!fd.valid()) throw failure(e.path, "no se puede abrir la tabla para dejarla como estaba", errno);
  // Cutting first and then rewriting the tail restores both size and bytes. With a counted end of
  // 297 and a 1-byte tail, a file grown to 398 bytes is cut to 298 and byte 297 is written back.
  // The header needs no repair, because its count changes only after the decision.
  if (::ftruncate(fd.get(), static_cast<off_t>(e.counted_end + e.tail.size())) != 0)
    throw failure(e.path, "no se pueden quitar las filas escritas después de su final", errno);
  write_at(fd.get(), e.path, e.tail, e.counted_end);
  if (::fdatasync(fd.get()) != 0) throw failure(e.path, "no se pudo terminar de grabar en el disco", errno);
}

// Completes a decided change that an ended process left: what Table::commit_staged() and
// the rename at commit do.
void redo(const Entry& e) {
  if (e.kind == Entry::Kind::Replace) {
    // Once the decision is recorded, commit() has already seen this file exist, so its absence
    // means the rename was done.
    if (::access(e.beside.c_str(), F_OK) != 0) return;  // renamed before the process ended
    if (::rename(e.beside.c_str(), e.path.c_str()) != 0) throw failure(e.path, "no se puede poner el archivo nuevo en su lugar", errno);
    return;
  }
  files::Descriptor fd = open_for_writing(e.path);
  const char end = detail::kEndOfFile;
  write_at(fd.get(), e.path, std::string_view(&end, 1), e.final_end);
  char prefix[8];
  detail::pread_all(fd.get(), e.path, prefix, sizeof prefix, 0);
  detail::stamp_count(prefix, e.final_count);
  // Byte 0 is left out of the write, because it is the table's version byte and may carry an
  // open/closed marker. Only bytes 1 to 7, the header's date and record count, are replaced.
  write_at(fd.get(), e.path, std::string_view(prefix + 1, 7), 1);
  if (::fdatasync(fd.get()) != 0) throw failure(e.path, "no se pudo terminar de grabar en el disco", errno);
}

// A rename is durable only once its folder is flushed. The set flushes a folder shared by several
// replacements once; staged rows change no folder entry and are skipped.
void sync_folders_of(const std::vector<Entry>& entries) {
  std::set<fs::path> folders;
  for (const Entry& e : entries)
    if (e.kind == Entry::Kind::Replace) folders.insert(e.path.parent_path());
  for (const fs::path& folder : folders) sync_folder(folder);
}

// Flushing the folder makes the removal last. Otherwise a power loss could bring the old journal
// back, and the next start would apply it over newer data.
void remove_journal(const fs::path& journal) {
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) throw failure(journal, "no se puede borrar el diario de cambios", errno);
  sync_folder(journal.parent_path());
}

// The journal's entries up to its first damaged line (none when not even the first line is
// whole); `decided` when its decision was recorded whole.
struct JournalText {
  std::vector<Entry> entries;
  bool decided = false;
};

JournalText read_journal(const fs::path& journal) {
  files::Descriptor fd(::open(journal.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw failure(journal, "no se puede leer el diario de cambios", errno);
  std::string text;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(fd.get(), buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failure(journal, "no se puede leer el diario de cambios", errno);
    text.append(buffer, static_cast<size_t>(n));
  }
  const fs::path folder = journal.parent_path();
  JournalText out;
  bool first = true;
  size_t start = 0;
  // A last line without its newline was cut short in writing and is never looked at.
  for (size_t newline; (newline = text.find('\n', start)) != std::string::npos; start = newline + 1) {
    const std::string_view line(text.data() + start, newline - start);
    // The last mark is the one append_line() added; a path that starts with "#" can put an earlier
    // one in the payload.
    const size_t mark = line.rfind("\t#");
    if (mark == std::string_view::npos) break;
    const std::string_view payload = line.substr(0, mark);
    if (fmt::format("{:016x}", check_value(payload)) != line.substr(mark + 2)) break;
    if (first) {
      if (payload != kFirstLine) break;
      first = false;
      continue;
    }
    const std::vector<std::string_view> f = split(payload);
    if (f[0] == "replace" && f.size() == 3) {
      out.entries.push_back({.kind = Entry::Kind::Replace, .path = path_of(folder, f[1]), .beside = path_of(folder, f[2])});
    } else if (f[0] == "stage" && f.size() == 4) {
      out.entries.push_back({.kind = Entry::Kind::Stage, .path = path_of(folder, f[1]),
                             .counted_end = std::stoull(std::string(f[2])), .tail = from_hex(f[3])});
    } else if (f[0] == "commit") {
      // The decision holds a count and an end for each staged table, in entry order, with
      // replacements skipped. For "commit", 15, 397 the first staged entry gets final_count 15 and
      // final_end 397.
      size_t at = 1;
      for (Entry& e : out.entries) {
        if (e.kind != Entry::Kind::Stage) continue;
        if (at + 1 >= f.size()) throw TableError(journal, "la decisión del diario de cambios nombra menos tablas de las que preparó");
        e.final_count = static_cast<uint32_t>(std::stoul(std::string(f[at])));
        e.final_end = std::stoull(std::string(f[at + 1]));
        at += 2;
      }
      out.decided = true;
      break;
    } else {
      break;
    }
  }
  return out;
}

// Returns false when there is no journal. The journal is removed last, so if any step throws, it
// is still there and the whole work can be repeated.
bool finish_left_journal(const fs::path& journal) {
  if (::access(journal.c_str(), F_OK) != 0) return false;
  const JournalText text = read_journal(journal);
  if (text.decided) {
    for (const Entry& e : text.entries) redo(e);
    sync_folders_of(text.entries);
  } else {
    // An entry lost to a damaged line needs no undo for staged rows: stage_on() flushes its line
    // before returning, so no row was staged under it.
    for (const Entry& e : text.entries) undo(e);
  }
  remove_journal(journal);
  return true;
}

}  // namespace

Transaction::Transaction(fs::path journal) : journal_(std::move(journal)) { open_journal(); }

// Leaving without commit() undoes the changes. After a decision, rollback() does nothing and the
// journal remains to be completed.
Transaction::~Transaction() {
  if (!done_) {
    try {
      rollback();
    } catch (...) {
      // The journal stays: the next start puts the files back.
    }
  }
  if (fd_ >= 0) ::close(fd_);
  forget_journal();
}

// The journals of this process's open transactions: a journal found on disk is only an
// ended process's when it is not among them.
static std::mutex open_journals_mutex;
static std::set<fs::path> open_journals;

// Registers the path, then creates the file with O_EXCL, so an existing file is noticed and not
// overwritten. The constructor calls this, and a throwing constructor runs no destructor, so each
// failure path after registration must unregister the path itself.
void Transaction::open_journal() {
  {
    const std::lock_guard lock(open_journals_mutex);
    if (!open_journals.insert(journal_).second)
      throw TableError(journal_, "otra transacción de este programa usa el diario de cambios");
  }
  // The second attempt follows finishing the journal an ended process left, which removes it. A
  // file found again after that is an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd_ = ::open(journal_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ >= 0) break;
    if (errno != EEXIST || attempt > 0) {
      forget_journal();
      throw failure(journal_, "no se puede comenzar el diario de cambios", errno);
    }
    try {
      finish_left_journal(journal_);
    } catch (...) {
      forget_journal();
      throw;
    }
  }
  try {
    append_line(std::string(kFirstLine), true);
    sync_folder(journal_.parent_path());
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(journal_.c_str());
    forget_journal();
    throw;
  }
}

void Transaction::forget_journal() const {
  const std::lock_guard lock(open_journals_mutex);
  open_journals.erase(journal_);
}

// Writes the payload, a tab, "#" and 16 hex digits of check value, the form read_journal()
// expects. With `durable` false the line may still be lost in a power failure until a later flush
// of the journal.
void Transaction::append_line(const std::string& payload, bool durable) {
  const std::string line = fmt::format("{}\t#{:016x}\n", payload, check_value(payload));
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failure(journal_, "no se puede escribir el diario de cambios", errno);
    done += static_cast<size_t>(n);
  }
  if (durable && ::fdatasync(fd_) != 0) throw failure(journal_, "no se puede terminar de grabar el diario de cambios en el disco", errno);
}

// Gives the path where the caller writes the new content of `dest`. Asking again for the same path
// returns the same file and adds no second entry; paths are compared as written, so use one
// spelling.
fs::path Transaction::replacement(const fs::path& dest) {
  for (const Entry& e : entries_)
    if (e.kind == Entry::Kind::Replace && e.path == dest) return e.beside;
  Entry e{.kind = Entry::Kind::Replace, .path = dest, .beside = files::beside_path(dest)};
  // Needs no flush of its own: a file written beside that the journal lost is a left-over
  // of the program's naming, and the flush before the decision covers this line.
  const fs::path folder = journal_.parent_path();
  append_line(fmt::format("replace\t{}\t{}", journal_path_text(folder, e.path), journal_path_text(folder, e.beside)),
              false);
  entries_.push_back(std::move(e));
  return entries_.back().beside;
}

// Lets a reader inside the transaction see its own new content. Until the replacement file exists,
// the answer is still `dest`.
fs::path Transaction::current(const fs::path& dest) const {
  for (const Entry& e : entries_)
    if (e.kind == Entry::Kind::Replace && e.path == dest && ::access(e.beside.c_str(), F_OK) == 0) return e.beside;
  return dest;
}

// Keeps a pointer to `table`, which must stay alive and in place until commit() has ended.
void Transaction::stage_on(Table& table) {
  Entry e{.kind = Entry::Kind::Stage, .path = table.path(), .table = &table};
  // The first byte after the counted rows: a 97-byte header and 10 rows of 20 bytes give 297. What
  // lies from there on is saved as the tail.
  e.counted_end = table.header_length() + static_cast<uint64_t>(table.record_count()) * table.record_length();
  e.tail = read_tail(e.path, e.counted_end);
  // Durable before the first staged row overwrites the end-of-file marker.
  append_line(fmt::format("stage\t{}\t{}\t{}", journal_path_text(journal_.parent_path(), e.path), e.counted_end,
                          hex(e.tail)),
              true);
  entries_.push_back(std::move(e));
}

void Transaction::commit() {
  if (done_) throw TableError(journal_, "la transacción ya terminó");
  std::string decision = "commit";
  try {
    for (Entry& e : entries_) {
      if (e.kind == Entry::Kind::Replace) {
        if (::access(e.beside.c_str(), F_OK) != 0) throw TableError(e.path, "su contenido nuevo nunca se escribió");
        sync_file(e.beside);
        continue;
      }
      const Table& t = *e.table;
      // With 5 rows staged on 10 of 20 bytes after a 97-byte header, the count becomes 15 and the
      // end 397.
      e.final_count = t.record_count() + t.staged_count();
      e.final_end = t.header_length() + static_cast<uint64_t>(e.final_count) * t.record_length();
      // The end-of-file marker goes after the staged rows now, so that nothing after the
      // decision needs room on the disk.
      files::Descriptor fd = open_for_writing(e.path);
      const char end = detail::kEndOfFile;
      write_at(fd.get(), e.path, std::string_view(&end, 1), e.final_end);
      // Flushes the staged rows along with the marker, since both belong to the same file. They
      // must be on the disk before a decision that counts them.
      if (::fdatasync(fd.get()) != 0) throw failure(e.path, "no se pudo terminar de grabar en el disco", errno);
      decision += fmt::format("\t{}\t{}", e.final_count, e.final_end);
    }
    sync_folders_of(entries_);
    // Replacement lines were appended without a flush; they must be durable before the decision
    // that relies on them.
    if (::fdatasync(fd_) != 0) throw failure(journal_, "no se puede terminar de grabar el diario de cambios en el disco", errno);
    append_line(decision, true);
  } catch (...) {
    try {
      rollback();
    } catch (...) {
      // The journal stays for the next start; the first error is the one to tell.
    }
    // Rethrows the error that stopped the commit, even when the rollback failed too.
    throw;
  }
  // Decided: from here on an interruption is completed, not undone.
  decided_ = true;
  step_done();
  try {
    // Replacements are renamed and their folders flushed before any staged rows are counted.
    for (const Entry& e : entries_) {
      if (e.kind != Entry::Kind::Replace) continue;
      redo(e);
      step_done();
    }
    sync_folders_of(entries_);
    for (const Entry& e : entries_) {
      if (e.kind != Entry::Kind::Stage) continue;
      e.table->commit_staged();
      step_done();
    }
  } catch (...) {
    // Once more from the journal, as the next start would; when that fails too, the
    // journal stays for the next start and the first error is told.
    ::close(fd_);
    fd_ = -1;
    try {
      // Reads the entries back from the disk and redoes them all, including those already done,
      // which redo() allows. On success the commit counts as done and the caller sees no error.
      finish_left_journal(journal_);
      done_ = true;
    } catch (...) {
    }
    if (!done_) throw;
    return;
  }
  finish();
}

// Safe to call again once finished. If an undo throws, finish() isn't reached and the journal
// stays for another try.
void Transaction::rollback() {
  if (done_ || decided_) return;  // a decided transaction is completed, never undone
  for (const Entry& e : entries_) undo(e);
  finish();
}

// done_ is set last, so a journal that couldn't be removed leaves the transaction unfinished.
void Transaction::finish() {
  ::close(fd_);
  fd_ = -1;
  remove_journal(journal_);
  done_ = true;
}

// Meant for a start of the program: returns true when a left journal was found and completed or
// undone, false when there was none. A journal in use by this process is refused, since finishing
// it would undo a transaction still running.
bool Transaction::recover(const fs::path& journal) {
  {
    const std::lock_guard lock(open_journals_mutex);
    if (open_journals.count(journal) > 0) throw TableError(journal, "una transacción de este programa usa el diario de cambios");
  }
  return finish_left_journal(journal);
}

}  // namespace vok::dbf
