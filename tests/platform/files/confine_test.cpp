/*
 * Checks the two guards that keep file access within a folder. is_plain_file_name() judges a bare
 * name by its characters alone, while require_inside() judges a path after resolving dot-dot steps
 * and links, and throws FileError when it ends elsewhere. Paths in Windows form go through a
 * DriveMap first, so the guard sees only host paths.
 */
#include "platform/files/confine.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/drive_map.h"
#include "platform/files/file_error.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using fixtures::TempFolder;

TEST(ConfineTest, APlainFileNameNamesAnEntryOfTheFolderOnly) {
  struct Case {
    std::string name;
    bool plain;
  };
  // Three dots make an ordinary name, unlike one or two. "\xD1" is a literal of its own because
  // the A after it would be read as another hex digit, and the name with a NUL is given its length
  // so that it isn't cut there.
  for (const Case& c : {Case{"Generales", true}, Case{"tabla.v2", true}, Case{"Errores_PF.dbf", true},
                        Case{"...", true}, Case{"MARZOAÑO", true}, Case{"\xD1" "ANDU", true}, Case{"", false},
                        Case{".", false}, Case{"..", false}, Case{"x\\..\\..\\REG\\voka0919", false},
                        Case{"..\\voka0919", false}, Case{"../voka0919", false}, Case{"REG/voka0919", false},
                        Case{"C:voka0919", false}, Case{"C:\\VOK\\voka0919", false}, Case{"tabla?", false},
                        Case{"tab\tla", false}, Case{std::string("tab\0la", 6), false}, Case{"tabla\x7F", false}}) {
    EXPECT_EQ(is_plain_file_name(c.name), c.plain) << c.name;
  }
}

TEST(ConfineTest, APathIsInsideItsFolderOnlyOnceDotDotIsApplied) {
  TempFolder tmp;
  const std::filesystem::path informes = tmp / "vok_/Informes/Setiembre2019";
  file_bytes::write(informes / "Generales.dbf", "x");
  file_bytes::write(tmp / "vok_/REG/voka0919.dbf", "x");
  struct Case {
    std::filesystem::path path;
    bool inside;
  };
  // The target needn't exist. Setiembre20190 begins with the folder's own text but is a sibling,
  // so comparing strings by prefix would wrongly accept it. The folder itself doesn't count as
  // inside.
  for (const Case& c : {Case{informes / "Generales.dbf", true}, Case{informes / "nuevo.dbf", true},
                        Case{informes / "sub/../nuevo.dbf", true}, Case{informes / "a/b.dbf", true},
                        Case{informes / "x/../../../REG/voka0919.dbf", false}, Case{informes / "..", false},
                        Case{informes, false}, Case{tmp / "vok_/Informes/Setiembre20190/a.dbf", false}}) {
    if (c.inside) {
      // Compares addresses: the caller gets back the very path it passed, not a resolved copy.
      EXPECT_EQ(&require_inside(informes, c.path), &c.path) << c.path;
    } else {
      EXPECT_THROW(require_inside(informes, c.path), FileError) << c.path;
    }
  }
}

TEST(ConfineTest, AWindowsFormPathIsJudgedWhereItsMappingLands) {
  TempFolder tmp;
  DriveMap drives;
  drives.map('C', tmp.path());
  const std::filesystem::path folder = drives.to_host("C:\\vok_\\Informes\\Setiembre2019\\");
  const std::filesystem::path escaped = drives.to_host("C:\\vok_\\Informes\\Setiembre2019\\x\\..\\..\\..\\REG\\voka0919.dbf");
  try {
    require_inside(folder, escaped);
    FAIL() << "no error";
  } catch (const FileError& e) {
    // The error carries the resolved path, with x and the dot-dot steps gone, so it shows where
    // the access would have landed.
    EXPECT_EQ(e.path(), tmp / "vok_/REG/voka0919.dbf");
    EXPECT_EQ(e.reason(), "queda fuera de la carpeta " + folder.string());
  }
  EXPECT_NO_THROW(require_inside(folder, drives.to_host("C:\\vok_\\Informes\\Setiembre2019\\Generales.dbf")));
}

TEST(ConfineTest, AFolderReachedThroughALinkHoldsWhatTheLinkLeadsTo) {
  TempFolder tmp;
  file_bytes::write(tmp / "disco/Informes/a.dbf", "x");
  file_bytes::write(tmp / "vok_/REG/voka0919.dbf", "x");
  std::filesystem::create_directory_symlink(tmp / "disco/Informes", tmp / "vok_/Informes");
  EXPECT_NO_THROW(require_inside(tmp / "vok_/Informes", tmp / "vok_/Informes/a.dbf"));
  // The folder is resolved too, so a path through the link's target is accepted, even for a file
  // that doesn't exist.
  EXPECT_NO_THROW(require_inside(tmp / "vok_/Informes", tmp / "disco/Informes/b.dbf"));
  // A link inside the folder that leads out of it leads out.
  std::filesystem::create_directory_symlink(tmp / "vok_/REG", tmp / "disco/Informes/REG");
  EXPECT_THROW(require_inside(tmp / "vok_/Informes", tmp / "vok_/Informes/REG/voka0919.dbf"), FileError);
}

}  // namespace
}  // namespace vok::files
