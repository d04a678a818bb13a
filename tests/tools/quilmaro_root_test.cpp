// The root quilmaro ships, as the build lays it out: the folder tree and an empty
// renaes.dbf in the register's layout (its pictures: program_images_test).

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "register/tables.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

const fs::path kReadyRoot = VOK_READY_QUILMARO_ROOT;

TEST(QuilmaroRoot, HoldsTheFolderTreeAndNoProcedureFolder) {
  for (const char* folder : {"Tablas Ubigeo_tiempo", "Tablas Establecimientos", "Tablas Diagnosticos_servicios",
                             "Tablas Calidad", "Tablas Calidad/Indicadores", "Temp", "Exportados", "Revision",
                             "Informes", "imagenes"}) {
    EXPECT_TRUE(fs::is_directory(kReadyRoot / folder)) << folder;
  }
  EXPECT_FALSE(fs::exists(kReadyRoot / "Funciones"));
}

TEST(QuilmaroRoot, ShipsRenaesEmptyInTheRegistersLayout) {
  const dbf::Table renaes = dbf::Table::open(kReadyRoot / "Tablas Establecimientos/renaes.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(renaes.record_count(), 0u);
  // Field names are stored in capitals and compared without regard to case.
  std::vector<dbf::FieldDef> theirs = reg::register_catalog_fields("renaes");
  for (dbf::FieldDef& field : theirs) {
    for (char& c : field.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  EXPECT_TRUE(renaes.fields() == theirs);
}

TEST(QuilmaroRoot, ShipsTheCodeTablesOfTheThematicChecks) {
  for (const char* table : {"Codigos_D", "Codigos_DR", "Observados", "Codigos_DP", "Codigos_DPR", "Proced_NoMenor12anos",
                            "solo_mujeres", "no_vok"}) {
    const dbf::Table t =
        dbf::Table::open(kReadyRoot / "Tablas Diagnosticos_servicios" / (std::string(table) + ".dbf"), dbf::Access::ReadOnly);
    EXPECT_EQ(t.fields().size(), 1u) << table;
  }
}

}  // namespace
}  // namespace vok
