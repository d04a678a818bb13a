/*
 * Exercises the two-way mapping between Windows drive paths and host folders. Tables of paths go
 * through to_host and to_windows on a map built by hand. The configuration tests reach the same
 * kind of map through parse and load_default and read it back with host_folder. Failures are
 * expected as FileError, and several tests also look at the path or reason it carries. Most cases
 * are pure path arithmetic; the default configuration and locate need real files, so those tests
 * work in a temporary folder.
 */
#include "platform/files/drive_map.h"

#include <gtest/gtest.h>

#include "platform/files/file_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using fixtures::TempFolder;

// Both separators split a path, doubled ones collapse and a trailing one is dropped. A ".." cannot
// climb above the drive's folder: C:\..\..\outside gives /host/c/outside. A path with neither
// drive nor leading separator stays relative, and one that starts with "/" is taken as a host path
// already, so its backslash is kept as part of a name.
TEST(DriveMapTest, MapsWindowsPathsOntoTheDriveFolders) {
  DriveMap drives;
  drives.map('C', "/host/c");
  drives.map('d', "/media/usb");
  struct Case {
    std::string_view windows;
    std::filesystem::path host;
  } cases[] = {
      {"C:\\VOK\\VOKV4\\VOKDAT\\", "/host/c/VOK/VOKV4/VOKDAT"},
      {"c:\\brenvale\\brenvale.exe", "/host/c/brenvale/brenvale.exe"},
      {"C:\\vok_\\Tablas Calidad\\Marzo2019\\", "/host/c/vok_/Tablas Calidad/Marzo2019"},
      {"D:/mixed\\separators//x", "/media/usb/mixed/separators/x"},
      {"C:\\VOK\\.\\VOKDAT\\..\\Datos", "/host/c/VOK/Datos"},
      {"C:\\..\\..\\outside", "/host/c/outside"},
      {"C:", "/host/c"},
      {"Datos\\vok_xxxx.dbf", "Datos/vok_xxxx.dbf"},
      {"..\\Plantillas\\x.xlsx", "../Plantillas/x.xlsx"},
      {"/already/on\\the host", "/already/on\\the host"},
  };
  for (const Case& c : cases) EXPECT_EQ(drives.to_host(c.windows), c.host) << c.windows;
}

TEST(DriveMapTest, HostPathsInsideADrivesFolderHaveAWindowsForm) {
  DriveMap drives;
  drives.map('C', "/host/c");
  // D lies inside C's folder, so /host/c/usb/datos/x.xls matches both drives and the longer match
  // has to win. The trailing slash must make no difference to the matching.
  drives.map('D', "/host/c/usb/");
  struct Case {
    std::filesystem::path host;
    std::optional<std::string> windows;
  } cases[] = {
      {"/host/c/VOK/Temp/Libro1.xlsx", "C:\\VOK\\Temp\\Libro1.xlsx"},
      {"/host/c/VOK/Temp/", "C:\\VOK\\Temp"},
      {"/host/c", "C:\\"},
      {"/host/c/usb/datos/x.xls", "D:\\datos\\x.xls"},  // the deepest drive
      {"/host/other/../c/./VOK", "C:\\VOK"},
      {"/host/cc/VOK", std::nullopt},
      {"/elsewhere/Libro1.xlsx", std::nullopt},
      {"VOK/Libro1.xlsx", std::nullopt},
  };
  // The match goes by whole components after normalising: /host/cc/VOK begins with the text
  // /host/c but is outside it, while /host/other/../c/./VOK is inside. Relative paths have no
  // Windows form.
  for (const Case& c : cases) EXPECT_EQ(drives.to_windows(c.host), c.windows) << c.host;
}

TEST(DriveMapTest, UnmappedDriveAndPathWithoutDriveAreErrorsNamingThePath) {
  DriveMap drives;
  drives.map('C', "/host/c");
  for (std::string_view bad : {"E:\\VOK\\x.dbf", "\\VOK\\x.dbf", "\\\\server\\share"}) {
    try {
      drives.to_host(bad);
      ADD_FAILURE() << bad;
    } catch (const FileError& e) {
      // The error carries the Windows spelling as it was passed, with its backslashes unconverted.
      EXPECT_EQ(e.path(), std::filesystem::path(bad));
    }
  }
  EXPECT_THROW(drives.map('C', "relative/folder"), FileError);
  EXPECT_THROW(drives.map('1', "/x"), FileError);
}

// Spaces around the letter and the folder are trimmed, as is the carriage return of a CRLF ending,
// but the space inside "usb stick" stays. The last line needs no newline.
TEST(DriveMapTest, ParsesConfigurationWithCommentsAndBlanks) {
  DriveMap drives = DriveMap::parse(
      "# drives of this desk\n"
      "\n"
      "  c = /home/ana/vok/C  \r\n"
      "#D=/not/this\n"
      "E=/media/ana/usb stick",
      "drives.conf");
  EXPECT_EQ(drives.host_folder('C'), std::filesystem::path("/home/ana/vok/C"));
  EXPECT_EQ(drives.host_folder('E'), std::filesystem::path("/media/ana/usb stick"));
  EXPECT_FALSE(drives.host_folder('D'));
}

TEST(DriveMapTest, BadConfigurationLinesNameFileAndLine) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"C:/x\n", "línea 1"},
      {"# ok\nCC=/x\n", "línea 2"},
      {"C=relative\n", "línea 1"},
      {"C=\n", "línea 1"},
      {"C=/a\n\nc=/b\n", "línea 3: la unidad c figura dos veces"},
  };
  for (const Case& c : cases) {
    try {
      DriveMap::parse(c.text, "/cfg/drives.conf");
      ADD_FAILURE() << c.text;
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), std::filesystem::path("/cfg/drives.conf"));
      EXPECT_NE(e.reason().find(c.expected), std::string::npos) << e.what();
    }
  }
}

TEST(DriveMapTest, DefaultConfigurationLocationAndFallback) {
  TempFolder tmp;
  const std::string xdg = (tmp / "xdg").string();
  const std::string home = (tmp / "home").string();
  EXPECT_EQ(DriveMap::default_config_path(xdg.c_str(), home.c_str()), tmp / "xdg/vok/drives.conf");
  EXPECT_EQ(DriveMap::default_config_path(nullptr, home.c_str()), tmp / "home/.config/vok/drives.conf");
  // A relative XDG folder is passed over just like a null one, so the result does not depend on
  // the current directory.
  EXPECT_EQ(DriveMap::default_config_path("relative", home.c_str()), tmp / "home/.config/vok/drives.conf");
  EXPECT_THROW(DriveMap::default_config_path(nullptr, nullptr), FileError);

  // No file: drive C is ~/vok/C and nothing else.
  DriveMap fallback = DriveMap::load_default(xdg.c_str(), home.c_str());
  EXPECT_EQ(fallback.host_folder('C'), tmp / "home/vok/C");
  EXPECT_FALSE(fallback.host_folder('D'));

  file_bytes::write(tmp / "xdg/vok/drives.conf", "D=/data/d\n");
  DriveMap configured = DriveMap::load_default(xdg.c_str(), home.c_str());
  EXPECT_EQ(configured.host_folder('D'), std::filesystem::path("/data/d"));
  // The file replaces the built-in mapping rather than adding to it: once it maps D alone, C has
  // no folder.
  EXPECT_FALSE(configured.host_folder('C'));
}

TEST(DriveMapTest, LocateFindsTheFileWhateverItsCase) {
  TempFolder tmp;
  file_bytes::write(tmp / "C/VOK/VOKV4/VOKDAT/voka0319.dbf", "x");
  DriveMap drives;
  drives.map('C', tmp / "C");
  // Unlike the to_host cases, whose folders need not exist, this one depends on the disk: the
  // result has the spelling of the stored names, not that of the request.
  EXPECT_EQ(drives.locate("C:\\vok\\vokv4\\vokdat\\VOKA0319.DBF"), tmp / "C/VOK/VOKV4/VOKDAT/voka0319.dbf");
}

}  // namespace
}  // namespace vok::files
