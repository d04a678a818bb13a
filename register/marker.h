#pragma once
// The first-byte marker of the register's monthly tables: the register keeps a table with
// a closed value in byte 0 (the version byte of the header) and a program switches it to
// the matching open value while it works on the table.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "register/marker_journal.h"

namespace vok::reg {

// Closed value (at rest) and open value (while a program works on the table), per pair.
inline constexpr uint8_t kMarkerClosedDbase = 0x04;
inline constexpr uint8_t kMarkerOpenDbase = 0x03;
inline constexpr uint8_t kMarkerClosedFoxPro = 0x31;
inline constexpr uint8_t kMarkerOpenFoxPro = 0x30;

// Byte 0 of the table file `ldbf` (a host path; callers map Windows paths first):
// 0x04 becomes 0x03 and 0x31 becomes 0x30; any other value stays. Nothing else in the
// file is read or written. A file that is missing or can't be read and written is left
// as it is, never created, and nothing is reported.
void FAbrir(const std::filesystem::path& ldbf);

// The reverse switch: 0x03 becomes 0x04 and 0x30 becomes 0x31; same promises as FAbrir.
void FCerrar(const std::filesystem::path& ldbf);

// Holds one table marked open (FAbrir) for its lifetime and marks it closed (FCerrar)
// when it goes, also when an exception ends the work. The switch is noted in `journal`
// first, so that the next start puts the closed value back after a kill. Throws what
// MarkerJournal::note() throws, before anything is switched.
class OpenMarker {
 public:
  OpenMarker(std::filesystem::path ldbf, MarkerJournal& journal);
  OpenMarker(const OpenMarker&) = delete;
  OpenMarker& operator=(const OpenMarker&) = delete;
  ~OpenMarker();

 private:
  std::filesystem::path ldbf_;
  MarkerJournal& journal_;
  bool noted_ = false;
};

// Switches one table found closed to its openable first byte (FAbrir) for its lifetime and
// puts the closed byte back when it goes, also when an exception ends the work: the table
// is left exactly as the register left it. A table found open, or with a byte of neither
// pair, is not touched at all, so that a reader never reopens what another program closed
// meanwhile. The switch is noted in `journal` as OpenMarker's is.
class OpenMarkerRestored {
 public:
  OpenMarkerRestored(std::filesystem::path ldbf, MarkerJournal& journal);
  OpenMarkerRestored(const OpenMarkerRestored&) = delete;
  OpenMarkerRestored& operator=(const OpenMarkerRestored&) = delete;
  ~OpenMarkerRestored();

 private:
  std::filesystem::path ldbf_;
  MarkerJournal& journal_;
  std::optional<uint8_t> first_;  // the closed byte found and switched; none when nothing was
};

}  // namespace vok::reg
