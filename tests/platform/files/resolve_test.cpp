/*
 * Resolves paths against real folders to check how a spelling in any case is turned into the one
 * on disk. Each component is matched in turn, and what does not exist is kept as given.
 */
#include "platform/files/resolve.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace vok::files {
namespace {

using fixtures::TempFolder;

TEST(ResolveTest, FindsEveryComponentWithoutRegardToCase) {
  TempFolder tmp;
  file_bytes::write(tmp / "VOKDAT/Voka0319.Dbf", "x");
  for (const char* spelling : {"VOKDAT/VOKA0319.DBF", "vokdat/voka0319.dbf", "VokDat/Voka0319.Dbf"}) {
    EXPECT_EQ(resolve(tmp / spelling), tmp / "VOKDAT/Voka0319.Dbf") << spelling;
  }
}

TEST(ResolveTest, KeepsMissingTrailingComponentsAsGiven) {
  TempFolder tmp;
  file_bytes::write(tmp / "Datos/x.dbf", "x");
  EXPECT_EQ(resolve(tmp / "DATOS/2019/Vok_2019.DBF"), tmp / "Datos/2019/Vok_2019.DBF");
  // Past a missing component nothing is looked up, even a name that exists elsewhere.
  EXPECT_EQ(resolve(tmp / "Nuevo/DATOS"), tmp / "Nuevo/DATOS");
}

// An exact match wins. "a.DBF" has none among the three, so the first in byte order is taken:
// A.DBF precedes A.dbf because "D" sorts before "d".
TEST(ResolveTest, AmbiguousNamesPreferExactSpellingThenByteOrder) {
  TempFolder tmp;
  // These three names are separate files only on a case-sensitive file system, which the test
  // needs.
  for (const char* name : {"a.dbf", "A.dbf", "A.DBF"}) file_bytes::write(tmp / name, name);
  EXPECT_EQ(resolve(tmp / "a.dbf"), tmp / "a.dbf");
  EXPECT_EQ(resolve(tmp / "A.dbf"), tmp / "A.dbf");
  EXPECT_EQ(resolve(tmp / "a.DBF"), tmp / "A.DBF");
}

// Ñ and ñ take two bytes each in UTF-8, so folding ASCII letters alone would not find this folder.
TEST(ResolveTest, AccentedLettersMatchEitherCase) {
  TempFolder tmp;
  file_bytes::write(tmp / "Tablas Calidad/MARZOAÑO/errores.dbf", "x");
  EXPECT_EQ(resolve(tmp / "tablas calidad/MarzoAño/ERRORES.DBF"), tmp / "Tablas Calidad/MARZOAÑO/errores.dbf");
}

}  // namespace
}  // namespace vok::files
