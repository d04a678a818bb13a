// The adaptations: a table's copy with the units of its establishments from backup.dbf.

#include "quilmaro/results/adaptacion.h"

#include <gtest/gtest.h>

#include "quilmaro/shell/general.h"

#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// The calls take the folders as the program spells them, with a closing backslash, while the
// assertions read the same files below root(), which stands for C:\vok_.
constexpr const char* kMonth = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
constexpr const char* kEstab = "C:\\vok_\\Tablas Establecimientos\\";
constexpr const char* kTemp = "C:\\vok_\\Temp\\";

class AdaptationTest : public ResultsTest {
 protected:
  void SetUp() override {
    // The override replaces the base's SetUp, so the base has to be called for its folders and
    // session to be prepared before the table is written.
    ResultsTest::SetUp();
    // One establishment backup knows, one it does not.
    fixtures::write_table(month() / "Anemia.dbf",
                          {dbf::FieldDef::character("cod_2000", 9), dbf::FieldDef::character("cod_disa", 2),
                           dbf::FieldDef::numeric("valor", 3)},
                          {"000006208|34|1", "000099999|99|2"});
  }
  fs::path copy() const { return root() / "Temp/Anemia.dbf"; }
};

TEST_F(AdaptationTest, TheUnitsFollowTheTablesFieldsAndASharedNameTakesASuffix) {
  adaptarTablasDNI(session, kMonth, kEstab, kTemp, "Anemia");
  // Both tables have a cod_disa: the table's own keeps its name and place, and the one from backup
  // becomes COD_DISA_B. COD_2000 appears once.
  EXPECT_EQ(field_names(copy()), (std::vector<std::string>{"COD_2000", "COD_DISA", "VALOR", "COD_DISA_B", "DESC_DISA",
                                                          "COD_RED", "DESC_RED", "COD_MIC", "DESC_MICRO", "COD_ESTAB",
                                                          "DESC_ESTAB"}));
  // The establishment unknown to backup keeps its row, with empty units.
  EXPECT_EQ(column(copy(), "desc_estab"), (std::vector<std::string>{"PS LIMA", ""}));
  const dbf::Table t = dbf::Table::open(copy(), dbf::Access::ReadOnly);
  // An empty text could be a blank value, so the null flags are read as well: the row without a
  // match holds NULL, not spaces.
  EXPECT_FALSE(t.row(0).is_null(t.field("cod_red"), t.null_flags_field()));
  EXPECT_TRUE(t.row(1).is_null(t.field("cod_red"), t.null_flags_field()));
  EXPECT_EQ(column(copy(), "cod_disa"), (std::vector<std::string>{"34", "99"}));
}

TEST_F(AdaptationTest, TheLogicTablesCopyTakesThePeriodOnEveryRow) {
  // A leftover file in the temporary folder, to see at the end that this adaptation removes it.
  file_bytes::write(root() / "Temp/viejo.bak", "x");
  adaptarTablasLogicas(session, kMonth, kEstab, kTemp, "Anemia", 9, 2019);
  const std::vector<std::string> names = field_names(copy());
  // Here the units come before the table's own fields, the reverse of adaptarTablasDNI, and the
  // period closes the record.
  EXPECT_EQ(names.front(), "COD_DISA_B");  // the table carries a cod_disa of its own
  EXPECT_EQ(names.back(), "ANO");
  EXPECT_EQ(column(copy(), "mes"), (std::vector<std::string>{"9", "9"}));
  EXPECT_EQ(column(copy(), "ano"), (std::vector<std::string>{"2019", "2019"}));
  EXPECT_EQ(column(copy(), "valor"), (std::vector<std::string>{"1", "2"}));
  const dbf::Table t = dbf::Table::open(copy(), dbf::Access::ReadOnly);
  EXPECT_TRUE(t.row(1).is_null(t.field("desc_disa"), t.null_flags_field()));
  // The session takes the month as the text of its number, not as the name the main window stores.
  EXPECT_EQ(session.state.valormes, "9");
  EXPECT_FALSE(fs::exists(root() / "Temp/viejo.bak"));
}

TEST_F(AdaptationTest, TheRegistersAdaptationMakesItsFolderAndSaysSo) {
  // The folder nuevo does not exist yet, and the table is named with its extension, unlike in the
  // other two calls. Only unit codes are added, without descriptions.
  adaptarTablasVOK(session, kMonth, kEstab, "C:\\vok_\\Temp\\nuevo\\", "Anemia.dbf");
  EXPECT_EQ(ui.statuses.back(), "Adaptando tablas del VOK... ");
  EXPECT_EQ(field_names(root() / "Temp/nuevo/Anemia.dbf"),
            (std::vector<std::string>{"COD_2000", "COD_DISA", "VALOR", "COD_DISA_B", "COD_RED", "COD_MIC"}));
  EXPECT_THROW(adaptarTablasDNI(session, kMonth, kEstab, kTemp, "Falta"), MissingFile);
}

}  // namespace
}  // namespace vok::quilmaro::testing
