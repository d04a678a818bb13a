/*
 * Tests how a table's first byte is switched between its open and closed values, and how that
 * switch is undone. FAbrir and FCerrar are run directly on small made-up files, and whole files
 * are compared so that a change in another byte also fails. OpenMarker and OpenMarkerRestored are
 * then tested as scoped holders, which mark a table on construction and put it back on
 * destruction. A MarkerJournal given a place on disk notes what is held open, so a later journal
 * can finish the work of a killed process.
 */
#include "register/marker.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <optional>

#include "platform/dbf/table.h"

#include "platform/files/file_ops.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

using fixtures::TempFolder;

// The rest of the header holds the marker values too: only byte 0 may change.
const std::string kRest("\x13\x03\x04\x31\x30\x00\x00\x00\x04\x03", 10);

// Gives an 11-byte file: the marker, then the ten fixed bytes. The length passed to kRest is
// needed because its text contains zero bytes, at which a plain literal would end.
std::string table_with_marker(uint8_t first) { return static_cast<char>(first) + kRest; }

// Two pairs are known, 0x04 with 0x03 and 0x31 with 0x30. A byte already in the wanted state, or
// in neither pair, must come back as it was.
TEST(MarkerTest, SwitchesOnlyTheKnownPairsInByteZero) {
  using Switch = void (*)(const std::filesystem::path&);
  struct Case {
    const char* what;
    uint8_t before;
    Switch run;
    uint8_t after;
  } cases[] = {
      {"open 0x04", 0x04, FAbrir, 0x03},
      {"close 0x03", 0x03, FCerrar, 0x04},
      {"open 0x31", 0x31, FAbrir, 0x30},
      {"close 0x30", 0x30, FCerrar, 0x31},
      {"open, already open 0x03", 0x03, FAbrir, 0x03},
      {"open, already open 0x30", 0x30, FAbrir, 0x30},
      {"close, already closed 0x04", 0x04, FCerrar, 0x04},
      {"close, already closed 0x31", 0x31, FCerrar, 0x31},
      {"open, other value", 0xF5, FAbrir, 0xF5},
      {"close, other value", 0x83, FCerrar, 0x83},
      {"open, zero", 0x00, FAbrir, 0x00},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    file_bytes::write(tmp / "voka0319.dbf", table_with_marker(c.before));
    c.run(tmp / "voka0319.dbf");
    EXPECT_EQ(file_bytes::read(tmp / "voka0319.dbf"), table_with_marker(c.after)) << c.what;
  }
}

// The file is written in upper case and named in lower case, so the switch has to find it whatever
// the case. Both closed values go through the same round trip: 0x04 to 0x03 and back, 0x31 to 0x30
// and back.
TEST(MarkerTest, OpenThenCloseRestoresTheWholeFile) {
  TempFolder tmp;
  for (uint8_t closed : {kMarkerClosedDbase, kMarkerClosedFoxPro}) {
    file_bytes::write(tmp / "VOK10319.DBF", table_with_marker(closed));
    FAbrir(tmp / "vok10319.dbf");  // the name as the program spells it
    // Without this check the test would also pass if neither call did anything.
    EXPECT_NE(file_bytes::read(tmp / "VOK10319.DBF"), table_with_marker(closed));
    FCerrar(tmp / "vok10319.dbf");
    EXPECT_EQ(file_bytes::read(tmp / "VOK10319.DBF"), table_with_marker(closed));
  }
}

TEST(MarkerTest, MissingOrEmptyFileIsLeftAloneAndNeverCreated) {
  TempFolder tmp;
  FAbrir(tmp / "voka0319.dbf");
  FCerrar(tmp / "vok10319.dbf");
  FAbrir(tmp / "no folder/voka0319.dbf");
  // An empty listing shows that no table was created, nor the folder "no folder".
  EXPECT_TRUE(files::list_folder(tmp.path()).empty());

  file_bytes::write(tmp / "empty.dbf", "");
  FAbrir(tmp / "empty.dbf");
  EXPECT_EQ(file_bytes::read(tmp / "empty.dbf"), "");
}

TEST(MarkerJournalTest, TheNextStartPutsBackWhatAKilledHolderLeftOpen) {
  struct Case {
    const char* what;
    uint8_t before;
    bool restored;  // OpenMarkerRestored, else OpenMarker
    // OpenMarker ends on the closed byte even if it found the table open (0x03 gives 0x04), while
    // OpenMarkerRestored goes back to what it found (0x03 stays 0x03).
    uint8_t after;  // what the holder would have left had it ended
    bool told;
  } cases[] = {
      {"closed dBASE", 0x04, false, 0x04, true},
      {"closed FoxPro", 0x31, false, 0x31, true},
      {"found open, closed as FCerrar closes it", 0x03, false, 0x04, true},
      {"restored, closed", 0x04, true, 0x04, true},
      {"restored, found open: left open", 0x03, true, 0x03, false},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    file_bytes::write(tmp / "VOKA0319.DBF", table_with_marker(c.before));
    const int status = fixtures::child_status([&] {
      MarkerJournal journal;
      journal.keep_in(tmp / std::string(kMarkerJournalName));
      // Declared outside the branches so that the holder is still alive at the kill. Inside a
      // branch it would be destroyed at the closing brace and put the byte back itself.
      std::optional<OpenMarker> marker;
      std::optional<OpenMarkerRestored> restored;
      if (c.restored) {
        restored.emplace(tmp / "voka0319.dbf", journal);
      } else {
        marker.emplace(tmp / "voka0319.dbf", journal);
      }
      // SIGKILL can't be caught and runs no destructors, so the table and the journal stay as the
      // holder had them.
      raise(SIGKILL);
    });
    // A child that ended normally would prove nothing about recovery, so the case stops here.
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what;
    std::vector<std::string> told;
    MarkerJournal next;
    next.resume_in(tmp.path(), [&](const std::string& text) { told.push_back(text); });
    EXPECT_EQ(file_bytes::read(tmp / "VOKA0319.DBF"), table_with_marker(c.after)) << c.what;
    EXPECT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
    EXPECT_FALSE(files::path_exists(tmp / std::string(kMarkerJournalName))) << c.what;
  }
}

TEST(MarkerTest, AReaderNeverReopensWhatAnotherProgramClosedMeanwhile) {
  TempFolder tmp;
  MarkerJournal journal;
  file_bytes::write(tmp / "voka0319.dbf", table_with_marker(kMarkerOpenDbase));  // a saver is at work
  {
    // This reader finds 0x03 and would restore 0x03, but by the time it is destroyed the byte is
    // 0x04 and must stay so.
    const OpenMarkerRestored reader(tmp / "voka0319.dbf", journal);
    FCerrar(tmp / "voka0319.dbf");  // the saver ends
  }
  EXPECT_EQ(file_bytes::read(tmp / "voka0319.dbf"), table_with_marker(kMarkerClosedDbase));
  {
    // Now the reader itself opens the table, 0x04 to 0x03, and has to close it again.
    const OpenMarkerRestored reader(tmp / "voka0319.dbf", journal);
    EXPECT_EQ(file_bytes::read(tmp / "voka0319.dbf"), table_with_marker(kMarkerOpenDbase));
  }
  EXPECT_EQ(file_bytes::read(tmp / "voka0319.dbf"), table_with_marker(kMarkerClosedDbase));
}

TEST(MarkerJournalTest, AJournalIsKeptOnlyWhileATableIsMarkedOpen) {
  TempFolder tmp;
  file_bytes::write(tmp / "voka0319.dbf", table_with_marker(0x04));
  MarkerJournal journal;
  journal.keep_in(tmp / "marcas.txt");
  {
    const OpenMarker marker(tmp / "voka0319.dbf", journal);
    // The line holds the path, the byte written while open (0x03) and the byte to put back (0x04).
    EXPECT_EQ(file_bytes::read(tmp / "marcas.txt"), MarkerJournal::line(tmp / "voka0319.dbf", 0x03, 0x04));
  }
  EXPECT_FALSE(files::path_exists(tmp / "marcas.txt"));
  EXPECT_EQ(file_bytes::read(tmp / "voka0319.dbf"), table_with_marker(0x04));
}

TEST(MarkerJournalTest, ARecoveryLeavesAloneWhatIsNoLongerItsToPutBack) {
  TempFolder tmp;
  const std::filesystem::path held = tmp / "held.dbf", changed = tmp / "changed.dbf";
  // Created with 0x03, the very byte its journal line expects, so the other program's hold is the
  // one reason to leave it alone.
  dbf::Table::create(held, {dbf::FieldDef::character("a", 1)}, {.version_byte = 0x03});
  file_bytes::write(changed, table_with_marker(0x04));  // closed by someone since
  const std::string before_held = file_bytes::read(held);
  file_bytes::write(tmp / std::string(kMarkerJournalName),
                    MarkerJournal::line(held, 0x03, 0x04) + MarkerJournal::line(changed, 0x03, 0x04) +
                        MarkerJournal::line(tmp / "missing.dbf", 0x03, 0x04) + "03 0");  // the last cut short
  // Another program holds this one and puts its byte back itself.
  const dbf::Table other = dbf::Table::open(held, dbf::Access::Exclusive);
  MarkerJournal journal;
  int told = 0;
  journal.resume_in(tmp.path(), [&](const std::string&) { ++told; });
  EXPECT_EQ(told, 0);
  EXPECT_EQ(file_bytes::read(held), before_held);
  EXPECT_EQ(file_bytes::read(changed), table_with_marker(0x04));
  EXPECT_FALSE(files::path_exists(tmp / "missing.dbf"));
  // The journal goes even though none of its lines led to a change.
  EXPECT_FALSE(files::path_exists(tmp / std::string(kMarkerJournalName)));
}

}  // namespace
}  // namespace vok::reg
