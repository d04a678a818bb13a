#pragma once
// The journal of the register tables a program has marked open: one line per table, on the
// disk before its first byte is switched and dropped once the byte is put back. A run killed
// in between leaves its lines, and the next start of the program puts back what the
// interrupted work would have left. The journal lives in the program's own folder, never in
// the register's.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vok::reg {

// The journal's file name in the program's folder (talvero's program folder, quilmaro's root).
inline constexpr std::string_view kMarkerJournalName = "marcas_abiertas.txt";

class MarkerJournal {
 public:
  // Keeps no journal until keep_in(): notes are then taken in memory only.
  MarkerJournal() = default;
  MarkerJournal(const MarkerJournal&) = delete;
  MarkerJournal& operator=(const MarkerJournal&) = delete;

  // From now on the notes are kept in the file `file` (a host path). REQUIRES: no note taken.
  void keep_in(std::filesystem::path file);

  // Notes that the first byte of `table` is about to become `open` and is to be given
  // `put_back` when the work ends. The note is on the disk when this returns. Throws
  // files::FileError or dbf::TableError when the journal can't be written; the caller then
  // switches nothing.
  void note(const std::filesystem::path& table, uint8_t open, uint8_t put_back);
  // Drops the note of `table`, whose byte was put back. A journal that can't be rewritten
  // keeps the note, which is harmless: the next start finds the byte no longer open.
  void forget(const std::filesystem::path& table) noexcept;

  // A table whose first byte a recovery put back.
  struct PutBack {
    std::filesystem::path table;
    uint8_t value;
  };
  // For the start of a run, before any table is marked: every note an interrupted run left
  // whose table still holds the noted open byte, and which no other program holds
  // exclusively, gets its byte put back; then the journal is emptied. A table that is
  // missing, changed since or held by another program is left as it is. Returns the tables
  // put back. Throws files::FileError when the journal exists but can't be read or removed.
  std::vector<PutBack> recover();

  // Keeps the journal in `folder` (the program's own, a host path) and recovers what a run
  // killed there left; `tell` gets put_back_text() of each table put back.
  void resume_in(const std::filesystem::path& folder, const std::function<void(const std::string&)>& tell);

  // The journal's lines: "<open> <put back> <table>", the bytes in two hex digits.
  static std::string line(const std::filesystem::path& table, uint8_t open, uint8_t put_back);

 private:
  struct Note {
    std::filesystem::path table;
    uint8_t open, put_back;
  };
  void write_locked() const;  // REQUIRES: mutex_ held

  std::filesystem::path file_;  // empty: no file
  std::vector<Note> notes_;
  mutable std::mutex mutex_;
};

// "Se restableció el primer byte de <table>, que una ejecución interrumpida dejó marcada
// como abierta": what the status window tells of a table put back.
std::string put_back_text(const MarkerJournal::PutBack& put_back);

}  // namespace vok::reg
