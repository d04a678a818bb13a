/*
 * Checks reading and writing one byte at an offset of an existing file, where names match whatever
 * their case and failure is a return value.
 */
#include "platform/files/byte_io.h"

#include <gtest/gtest.h>

#include "platform/files/file_ops.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using fixtures::TempFolder;

TEST(ByteIoTest, ReadsOneByteWithinTheFileOnly) {
  TempFolder tmp;
  file_bytes::write(tmp / "VOKA0319.DBF", std::string("\x04\x10\xff", 3));
  EXPECT_EQ(read_byte(tmp / "voka0319.dbf", 0), 0x04);
  // The highest byte must come back as 255, not as a negative number or a missing value.
  EXPECT_EQ(read_byte(tmp / "VOKA0319.DBF", 2), 0xff);
  EXPECT_EQ(read_byte(tmp / "VOKA0319.DBF", 3), std::nullopt);
  EXPECT_EQ(read_byte(tmp / "missing.dbf", 0), std::nullopt);
  EXPECT_EQ(read_byte(tmp.path(), 0), std::nullopt);  // a folder
}

TEST(ByteIoTest, WritesExactlyOneByteInPlace) {
  TempFolder tmp;
  const std::string before("\x04\x03\x31\x30rest", 8);
  file_bytes::write(tmp / "Vok10319.dbf", before);
  EXPECT_TRUE(write_byte(tmp / "VOK10319.DBF", 1, 0x7f));
  std::string expected = before;
  expected[1] = '\x7f';
  EXPECT_EQ(file_bytes::read(tmp / "Vok10319.dbf"), expected);
  // Writing under a differently cased name must change the existing file, not create a second one.
  EXPECT_EQ(list_folder(tmp.path()), std::vector<std::string>{"Vok10319.dbf"});
}

TEST(ByteIoTest, WriteOnMissingFileOrPastTheEndChangesNothing) {
  TempFolder tmp;
  EXPECT_FALSE(write_byte(tmp / "voka0319.dbf", 0, 0x03));
  EXPECT_FALSE(write_byte(tmp / "sub/voka0319.dbf", 0, 0x03));
  EXPECT_TRUE(list_folder(tmp.path()).empty());

  file_bytes::write(tmp / "empty.dbf", "");
  file_bytes::write(tmp / "two.dbf", "ab");
  EXPECT_FALSE(write_byte(tmp / "empty.dbf", 0, 0x03));
  // Offset 2 is the length of the file, so a write there would make it longer.
  EXPECT_FALSE(write_byte(tmp / "two.dbf", 2, 0x03));
  EXPECT_EQ(file_bytes::read(tmp / "empty.dbf"), "");
  EXPECT_EQ(file_bytes::read(tmp / "two.dbf"), "ab");
}

}  // namespace
}  // namespace vok::files
