#include "register/marker_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>

#include "platform/dbf/atomic_file.h"
#include "platform/files/advisory_lock.h"
#include "platform/files/descriptor.h"
#include "platform/files/file_error.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::reg {
namespace {

namespace fs = std::filesystem;

std::optional<uint8_t> hex_byte(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || text.size() != 2) return std::nullopt;
  return static_cast<uint8_t>(value);
}

// Puts `put_back` into byte 0 of `table` when it still holds `open` and no other program
// holds the table exclusively. True when the byte was written.
bool put_back_marker(const fs::path& table, uint8_t open, uint8_t put_back) {
  files::Descriptor fd(::open(files::resolve(table).c_str(), O_RDWR | O_CLOEXEC));
  if (!fd.valid()) return false;
  // A program that holds the table now switched its byte itself and puts it back itself; the
  // lock of the killed run itself is waited for while the system lets it go.
  try {
    if (!files::take_lock(fd.get(), files::LockMode::Exclusive, table)) return false;
  } catch (const files::FileError&) {
    return false;
  }
  uint8_t first = 0;
  if (::pread(fd.get(), &first, 1, 0) != 1 || first != open) return false;
  if (::pwrite(fd.get(), &put_back, 1, 0) != 1) return false;
  ::fdatasync(fd.get());
  return true;
}

}  // namespace

std::string MarkerJournal::line(const fs::path& table, uint8_t open, uint8_t put_back) {
  return fmt::format("{:02x} {:02x} {}\n", open, put_back, table.string());
}

void MarkerJournal::keep_in(fs::path file) {
  const std::lock_guard lock(mutex_);
  file_ = std::move(file);
}

void MarkerJournal::write_locked() const {
  if (file_.empty()) return;
  if (notes_.empty()) {
    files::remove_file(file_);
    return;
  }
  std::string text;
  for (const Note& n : notes_) text += line(n.table, n.open, n.put_back);
  dbf::AtomicFile out(file_);
  out.write(text);
  out.commit();
}

void MarkerJournal::note(const fs::path& table, uint8_t open, uint8_t put_back) {
  const std::lock_guard lock(mutex_);
  notes_.push_back({table, open, put_back});
  try {
    write_locked();
  } catch (...) {
    notes_.pop_back();
    throw;
  }
}

void MarkerJournal::forget(const fs::path& table) noexcept {
  const std::lock_guard lock(mutex_);
  const auto at = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.table == table; });
  if (at == notes_.end()) return;
  notes_.erase(at);
  try {
    write_locked();
  } catch (...) {
    // The note stays on the disk; its table's byte is no longer the open one.
  }
}

std::vector<MarkerJournal::PutBack> MarkerJournal::recover() {
  const std::lock_guard lock(mutex_);
  std::vector<PutBack> out;
  if (file_.empty() || !files::path_exists(file_)) return out;
  std::ifstream in(file_, std::ios::binary);
  if (!in) throw files::FileError(file_, "no se puede leer el registro de marcas abiertas");
  std::string text;
  while (std::getline(in, text)) {
    // "<open> <put back> <table>"; a line cut short by a crash is passed over.
    if (text.size() < 7 || text[2] != ' ' || text[5] != ' ') continue;
    const std::optional<uint8_t> open = hex_byte(std::string_view(text).substr(0, 2));
    const std::optional<uint8_t> put_back = hex_byte(std::string_view(text).substr(3, 2));
    if (!open || !put_back) continue;
    const fs::path table = text.substr(6);
    if (put_back_marker(table, *open, *put_back)) out.push_back({table, *put_back});
  }
  in.close();
  files::remove_file(file_);
  return out;
}

void MarkerJournal::resume_in(const fs::path& folder, const std::function<void(const std::string&)>& tell) {
  keep_in(folder / kMarkerJournalName);
  for (const PutBack& p : recover()) tell(put_back_text(p));
}

std::string put_back_text(const MarkerJournal::PutBack& put_back) {
  return fmt::format("Se restableció el primer byte de {}, que una ejecución interrumpida dejó marcada como abierta",
                     put_back.table.string());
}

}  // namespace vok::reg
