/*
 * Tests three file helpers: EliminarTemp deletes files by pattern, Exportar_Excel writes a table
 * to a workbook, and Decod copies a store file chosen by level. EliminarTemp and Decod run on the
 * folders of the shared fixture. The export tests build a session whose drive C is a temporary
 * folder, write a source table, export it and have a Python script list the cells of the result.
 * Paths go in as Windows strings, and the outcome is checked through the real folder behind them.
 */
#include "quilmaro/shell/general.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/dbf/table.h"
#include "tests/platform/workbook/python_read_back.h"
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
  // The pattern * with * also takes a file without an extension, but leaves the dot file and the
  // sub-folder alone. In the second case u* matches Uno.DBF whatever the letter case; uno.cdx
  // stays because of its extension and dos.dbf because of its name.
  for (const Case& c : {
           Case{"*", "*", {"a.dbf", "SIN_EXTENSION"}, {".oculto", "sub/b.dbf"}},
           Case{"u*", "dbf", {"Uno.DBF"}, {"uno.cdx", "dos.dbf"}},
       }) {
    for (const auto* list : {&c.gone, &c.kept})
      for (const std::string& file : *list) file_bytes::write(temp / file, "x");
    EXPECT_TRUE(EliminarTemp(session, session.state.rutavoktemp, c.name, c.extension));
    for (const std::string& file : c.gone) EXPECT_FALSE(fs::exists(temp / file)) << file;
    for (const std::string& file : c.kept) EXPECT_TRUE(fs::exists(temp / file)) << file;
    // The folder starts empty for the next case, so files kept by this one cannot be matched by
    // the next pattern.
    fs::remove_all(temp);
    fs::create_directories(temp);
  }
}

TEST_F(GeneralTest, EliminarTempRefusesEveryFolderNotItsOwn) {
  file_bytes::write(base() / "keep.dbf", "x");
  file_bytes::write(root() / "keep.dbf", "x");
  file_bytes::write(root() / "Tablas Calidad/keep.dbf", "x");
  // The last two strings begin with a working folder and then climb out of it with "..", so a
  // check that compared only the start of the path would let them through.
  for (const std::string& folder : {session.state.rutabase, session.state.rutamatriz, session.state.rutacalidadmatriz,
                                   session.state.rutavoktemp + "..\\", session.state.rutatemporal + "..\\..\\"}) {
    // Cleared for each folder, so that the count below means exactly one warning per refusal.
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
  // A folder that does not exist counts as already empty: the result is true and no message
  // appears.
  EXPECT_TRUE(EliminarTemp(session, session.state.rutacalidadmatriz + "Enero2019\\", "*", "*"));
  EXPECT_TRUE(ui.messages.empty());
}

TEST(ExportarExcelSheets, HalfASheetOfRecordsOrMoreOpensOneMore) {
  const struct {
    uint64_t records;
    // The cases fit a million records a sheet, rounded half up, plus one: 400,000 rounds to 0 and
    // gives 1 sheet, 500,000 rounds to 1 and gives 2, and 2,600,000 rounds to 3 and gives 4.
    uint32_t sheets;
  } cases[] = {{0, 1}, {400'000, 1}, {500'000, 2}, {1'000'000, 2}, {2'600'000, 4}};
  for (const auto& c : cases) EXPECT_EQ(workbook::page_count(c.records), c.sheets) << c.records;
}

// A table exported and read back by openpyxl, one listing per sheet.
class ExportarExcelTest : public workbook::PythonReadBack {
 protected:
  ExportarExcelTest() : PythonReadBack("openpyxl", VOK_READ_XLSX_SCRIPT), session(ui, drive_c(dir_)) {}

  // Static because it runs while the session member is still being built; it needs only the
  // folder, which belongs to the base class and exists by then.
  static files::DriveMap drive_c(const fixtures::TempFolder& dir) {
    files::DriveMap d;
    d.map('C', dir.path());
    return d;
  }

  static constexpr const char* kSource = "C:\\vok_\\Tablas Calidad\\Enero2019\\";
  static constexpr const char* kTarget = "C:\\vok_\\Revision\\";

  // The table `name` of kSource from "nombre|edad" rows; the rows `deleted` (from 0)
  // marked deleted.
  void write_source(const std::string& name, const std::vector<std::string>& rows, std::vector<uint32_t> deleted = {}) {
    const auto path = dir_ / "vok_/Tablas Calidad/Enero2019" / (name + ".dbf");
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_directories(dir_ / "vok_/Revision");
    fixtures::write_table(path, {dbf::FieldDef::character("nombre", 8), dbf::FieldDef::numeric("edad", 3)}, rows);
    // The table is reopened to set the marks once all rows are in. Positions count from 0, so {3}
    // marks the fourth record.
    dbf::Table t = dbf::Table::open(path, dbf::Access::Exclusive);
    for (const uint32_t recno : deleted) t.set_deleted(recno, true);
  }

  // The workbook's listing, by sheet in order: its name and the lines after it.
  std::vector<std::pair<std::string, std::string>> sheets(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream listing(read_back(dir_ / "vok_/Revision" / ("tabla_" + name + ".xlsx")));
    for (std::string line; std::getline(listing, line);) {
      // A line that starts with "sheet " opens a new entry, and the six characters of that prefix
      // are cut off its name. Other lines belong to the last sheet opened; lines before the first
      // one are dropped.
      if (line.rfind("sheet ", 0) == 0) {
        out.emplace_back(line.substr(6), "");
      } else if (!out.empty()) {
        out.back().second += line + "\n";
      }
    }
    return out;
  }

  // Must stay declared before session, which is constructed with it: members are built in the
  // order of declaration.
  fixtures::RecordingUi ui;
  Session session;
};

TEST_F(ExportarExcelTest, AnEmptyTableGivesThreeSheetsWithTheFieldNamesOnTheFirst) {
  write_source("vacia", {});
  Exportar_Excel(session, kSource, "vacia", kTarget);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Hoja_1", "A1 s:'NOMBRE'\nB1 s:'EDAD'\n"}, {"Hoja_2", ""}, {"Hoja_3", ""}};
  EXPECT_EQ(sheets("vacia"), expected);
  EXPECT_TRUE(ui.messages.empty());
}

// Two records a sheet: 19 records take 19 / 2 rounded up, plus one, so eleven sheets named
// past the ninth on the same pattern; a deleted record keeps its place in the count.
TEST_F(ExportarExcelTest, SheetsTakeTheirShareOfRecordsWithoutTheDeletedOnes) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 19; ++i) rows.push_back("r" + std::to_string(i) + "|" + std::to_string(i));
  write_source("Generales", rows, {3});
  Exportar_Excel(session, kSource, "Generales", kTarget, 2);
  const auto got = sheets("Generales");
  ASSERT_EQ(got.size(), 11u);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].first, "Hoja_" + std::to_string(i + 1));
  const std::string names = "A1 s:'NOMBRE'\nB1 s:'EDAD'\n";
  EXPECT_EQ(got[0].second, names + "A2 s:'r1'\nB2 n:1\nA3 s:'r2'\nB3 n:2\n");
  // The second sheet covers records 3 and 4. Record 4 is the deleted one, so r3 stands alone and
  // r5 does not move up to fill the gap.
  EXPECT_EQ(got[1].second, names + "A2 s:'r3'\nB2 n:3\n");
  EXPECT_EQ(got[9].second, names + "A2 s:'r19'\nB2 n:19\n");
  // All 19 records fit on ten sheets; the eleventh still gets its headings.
  EXPECT_EQ(got[10].second, names);
}

using DecodTest = QuilmaroTest;

TEST_F(DecodTest, CopiesTheStoreFileOfItsLevelTwoFoldersUp) {
  const struct {
    int level;
    std::string copied;  // the copy's name; empty when nothing is copied
    // Level 3 takes the store file numbered 44, so the level is not simply put into the file name.
    // Levels 5 and 0 copy nothing and raise no error.
    std::string bytes;
  } cases[] = {{99, "Reporte_TEKAR.xltx", "plantilla 99"},
               {3, "Evaluacion_calidad_VOK.xltx", "plantilla 44"},
               {5, "", ""},
               {0, "", ""}};
  file_bytes::write(root() / "Almacen/skd00ni99yes.mdm", "plantilla 99");
  file_bytes::write(root() / "Almacen/skd00ni44yes.mdm", "plantilla 44");
  for (const auto& c : cases) {
    // Both targets are reset in each round, so a copy left by an earlier level cannot pass for the
    // result of this one.
    file_bytes::write(root() / "Reporte_TEKAR.xltx", "anterior");
    std::filesystem::remove(root() / "Evaluacion_calidad_VOK.xltx");
    // Two folders above Indicadores\Enero2019 is the root. The store path is given here without
    // its closing backslash, and in the next test with it.
    Decod(session, "C:\\vok_\\Indicadores\\Enero2019\\", c.level, "C:\\vok_\\Almacen");
    if (c.copied.empty()) {
      EXPECT_EQ(file_bytes::read(root() / "Reporte_TEKAR.xltx"), "anterior") << c.level;
      EXPECT_FALSE(std::filesystem::exists(root() / "Evaluacion_calidad_VOK.xltx")) << c.level;
    } else {
      EXPECT_EQ(file_bytes::read(root() / c.copied), c.bytes) << c.level;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(root() / "Indicadores/Reporte_TEKAR.xltx"));
}

TEST_F(DecodTest, AMissingStoreFileLeavesTheEarlierCopyInPlace) {
  file_bytes::write(root() / "reporte_tekar.xltx", "anterior");
  // The store folder exists but is empty, so what is missing, and has to be named, is the file
  // itself.
  std::filesystem::create_directories(root() / "Almacen");
  try {
    Decod(session, "C:\\vok_\\Indicadores\\Enero2019\\", 99, "C:\\vok_\\Almacen\\");
    ADD_FAILURE() << "no MissingFile";
  } catch (const MissingFile& missing) {
    EXPECT_EQ(missing.name, "skd00ni99yes.mdm");
  }
  // The lookup must fail before the earlier copy is removed or overwritten.
  EXPECT_EQ(file_bytes::read(root() / "reporte_tekar.xltx"), "anterior");
}

}  // namespace
}  // namespace vok::quilmaro::testing
