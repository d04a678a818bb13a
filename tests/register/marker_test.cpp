#include "register/marker.h"

#include <gtest/gtest.h>

#include "platform/files/file_ops.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

using fixtures::TempFolder;

// The rest of the header holds the marker values too: only byte 0 may change.
const std::string kRest("\x13\x03\x04\x31\x30\x00\x00\x00\x04\x03", 10);

std::string table_with_marker(uint8_t first) { return static_cast<char>(first) + kRest; }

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

TEST(MarkerTest, OpenThenCloseRestoresTheWholeFile) {
  TempFolder tmp;
  for (uint8_t closed : {kMarkerClosedDbase, kMarkerClosedFoxPro}) {
    file_bytes::write(tmp / "VOK10319.DBF", table_with_marker(closed));
    FAbrir(tmp / "vok10319.dbf");  // the name as the program spells it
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
  EXPECT_TRUE(files::list_folder(tmp.path()).empty());

  file_bytes::write(tmp / "empty.dbf", "");
  FAbrir(tmp / "empty.dbf");
  EXPECT_EQ(file_bytes::read(tmp / "empty.dbf"), "");
}

}  // namespace
}  // namespace vok::reg
