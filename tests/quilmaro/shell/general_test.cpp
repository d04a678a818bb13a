#include "quilmaro/shell/general.h"

#include <gtest/gtest.h>

#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

using GeneralTest = OpenedQuilmaroTest;

TEST_F(GeneralTest, EliminarTempDeletesTheMatchingFilesOnly) {
  struct Case {
    std::string name, extension;
    std::vector<std::string> gone, kept;
  };
  const fs::path temp = base() / "VOK_TEMP";
  for (const Case& c : {
           Case{"*", "*", {"a.dbf", "SIN_EXTENSION"}, {".oculto", "sub/b.dbf"}},
           Case{"u*", "dbf", {"Uno.DBF"}, {"uno.cdx", "dos.dbf"}},
       }) {
    for (const auto* list : {&c.gone, &c.kept})
      for (const std::string& file : *list) file_bytes::write(temp / file, "x");
    EXPECT_TRUE(EliminarTemp(session, session.state.rutavoktemp, c.name, c.extension));
    for (const std::string& file : c.gone) EXPECT_FALSE(fs::exists(temp / file)) << file;
    for (const std::string& file : c.kept) EXPECT_TRUE(fs::exists(temp / file)) << file;
    fs::remove_all(temp);
    fs::create_directories(temp);
  }
}

TEST_F(GeneralTest, EliminarTempRefusesEveryFolderNotItsOwn) {
  file_bytes::write(base() / "keep.dbf", "x");
  file_bytes::write(root() / "keep.dbf", "x");
  file_bytes::write(root() / "Tablas Calidad/keep.dbf", "x");
  for (const std::string& folder : {session.state.rutabase, session.state.rutamatriz, session.state.rutacalidadmatriz,
                                   session.state.rutavoktemp + "..\\", session.state.rutatemporal + "..\\..\\"}) {
    ui.messages.clear();
    EXPECT_FALSE(EliminarTemp(session, folder, "*", "*")) << folder;
    ASSERT_EQ(ui.messages.size(), 1u) << folder;
    EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  }
  EXPECT_TRUE(fs::exists(base() / "keep.dbf"));
  EXPECT_TRUE(fs::exists(root() / "keep.dbf"));
  EXPECT_TRUE(fs::exists(root() / "Tablas Calidad/keep.dbf"));
}

TEST_F(GeneralTest, EliminarTempOnAMissingFolderDeletesNothing) {
  EXPECT_TRUE(EliminarTemp(session, session.state.rutacalidadmatriz + "Enero2019\\", "*", "*"));
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace vok::quilmaro::testing
