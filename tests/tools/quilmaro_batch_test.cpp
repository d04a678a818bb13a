// quilmaro-batch end to end over a fixture register.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

class QuilmaroBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "reg");
    fixtures::write_catalog(dir / "reg", "disa", {"34|LIMA CIUDAD"});
    fixtures::write_catalog(dir / "reg", "red", {"34|01|RED LIMA"});
    fixtures::write_catalog(dir / "reg", "microred", {"34|01|01|MR LIMA"});
    fixtures::write_catalog(dir / "reg", "establec", {"000006208|PS LIMA|34|01|01"});
    fixtures::write_catalog(dir / "reg", "renaes", {"6208|PS LIMA|34|||||||||2|1|I-1"});
    fixtures::write_catalog(dir / "reg", "tabdiag", {"A000  |COLERA|1|A00|A|0"});
  }
  fixtures::ProcessResult batch(std::vector<std::string> words) {
    std::vector<std::string> args = {VOK_QUILMARO_BATCH, "--root", (dir / "root").string(), "--register",
                                     (dir / "reg").string()};
    args.insert(args.end(), words.begin(), words.end());
    return fixtures::run_program(args);
  }
  fixtures::TempFolder dir;
};

TEST_F(QuilmaroBatchTest, RefreshOnAFreshRootPrintsItsMessageAndTheLauncher) {
  const std::string disa = file_bytes::read(dir / "reg/disa.dbf");
  const fixtures::ProcessResult r = batch({"refresh"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "Actualización Completada!!\nAbrirPrograma C:\\brenvale\\brenvale.exe\n");
  const fs::path establecimientos = dir / "root/Tablas Establecimientos";
  EXPECT_EQ(file_bytes::read(establecimientos / "Final.dbf"), file_bytes::read(establecimientos / "backup.dbf"));
  EXPECT_EQ(file_bytes::read(establecimientos / "renaes.dbf"), file_bytes::read(dir / "reg/renaes.dbf"));
  EXPECT_EQ(file_bytes::read(dir / "reg/disa.dbf"), disa);
}

TEST_F(QuilmaroBatchTest, AMissingCatalogIsNamedAndFailsTheRun) {
  fs::remove(dir / "reg/tabdiag.dbf");
  const fixtures::ProcessResult r = batch({"refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("No existe el archivo Tabdiag.dbf - Proceda a verificar. Gracias"), std::string::npos) << r.out;
}

TEST_F(QuilmaroBatchTest, UsageErrors) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{"nada"}, std::vector<std::string>{"--tables"}})
    EXPECT_EQ(batch(words).status, 2);
  EXPECT_EQ(fixtures::run_program({VOK_QUILMARO_BATCH, "refresh"}).status, 2);
}

}  // namespace
}  // namespace vok
