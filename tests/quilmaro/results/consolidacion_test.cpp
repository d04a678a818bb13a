// The consolidation of two or three months' tables.

#include "quilmaro/results/consolidacion.h"

#include <gtest/gtest.h>

#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

class ConsolidationTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    fs::create_directories(calidad() / "Julio2019");
    fs::create_directories(calidad() / "Agosto2019");
    fixtures::write_table(calidad() / "Julio2019/Anemia.dbf",
                          {dbf::FieldDef::character("cod_2000", 9), dbf::FieldDef::numeric("mes", 2),
                           dbf::FieldDef::character("codigo1", 6)},
                          {"000006208|7|D509", "000006209|7|D500"});
    // The second month's table has its fields in another order, one field fewer and one more.
    fixtures::write_table(calidad() / "Agosto2019/Anemia.dbf",
                          {dbf::FieldDef::numeric("mes", 2), dbf::FieldDef::character("otro", 3),
                           dbf::FieldDef::character("cod_2000", 9)},
                          {"8|XYZ|000007000"});
    fs::create_directories(consolidados());
    // The first test compares the whole status list, so entries recorded during set-up must be
    // gone before a test body runs.
    ui.statuses.clear();
  }
  fs::path calidad() const { return root() / "Tablas Calidad"; }
  fs::path consolidados() const { return root() / "Consolidados"; }
  static constexpr const char* kCalidad = "C:\\vok_\\Tablas Calidad\\";
  static constexpr const char* kConsolidados = "C:\\vok_\\Consolidados\\";
};

TEST_F(ConsolidationTest, TwoMonthsGiveTheRowsOfBothThenAnExistingTargetIsAskedAboutUntilCancel) {
  // The first month is passed with spaces around it and must still resolve to Julio2019. The last
  // argument, 3, ends up in the target's name.
  ConsolidacionBim(session, " Julio2019\\ ", "Agosto2019\\", "Anemia.dbf", "Anemia.dbf", kCalidad, kConsolidados, 3);
  const fs::path target = consolidados() / "Consolidado_Bimestre_3.dbf";
  EXPECT_EQ(field_names(target), (std::vector<std::string>{"COD_2000", "MES", "CODIGO1"}));
  EXPECT_EQ(column(target, "cod_2000"), (std::vector<std::string>{"000006208", "000006209", "000007000"}));
  EXPECT_EQ(column(target, "mes"), (std::vector<std::string>{"7", "7", "8"}));
  // The first month's table fixes the structure and rows are matched by field name. The August row
  // therefore gets a blank codigo1, and its own field otro is dropped.
  EXPECT_EQ(column(target, "codigo1"), (std::vector<std::string>{"D509", "D500", ""}));
  // The first byte of a DBF file is its version; 0x03 marks a table without a memo file.
  EXPECT_EQ(file_bytes::read(target).front(), '\x03');
  EXPECT_EQ(std::distance(fs::directory_iterator(consolidados()), fs::directory_iterator()), 1);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Anexando la tabla: Anemia.dbf", "Consolidando... "}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Consolidación satisfactoria. Ruta: C:\\vok_\\Consolidados\\Consolidado_Bimestre_3.dbf (" + target.string() + ")");
  EXPECT_EQ(ui.messages[0].title, "Consolidación Bimestral");
  EXPECT_EQ(session.state.default_folder, kConsolidados);

  const std::string before = file_bytes::read(target);
  ui.messages.clear();
  // The target still exists after each Retry, so the question returns: two retries and one Cancel
  // make three messages.
  ui.answers = {ui::Answer::Retry, ui::Answer::Retry, ui::Answer::Cancel};
  ConsolidacionBim(session, "Julio2019\\", "Agosto2019\\", "Anemia.dbf", "Anemia.dbf", kCalidad, kConsolidados, 3);
  ASSERT_EQ(ui.messages.size(), 3u);
  for (const fixtures::RecordingUi::Message& m : ui.messages) {
    EXPECT_EQ(m.text, "La tabla consolidada ya existe.");
    EXPECT_EQ(m.buttons, ui::Buttons::RetryCancel);
    EXPECT_EQ(m.icon, ui::Icon::Stop);
  }
  EXPECT_EQ(file_bytes::read(target), before);
}

TEST_F(ConsolidationTest, AMissingMonthTableIsToldAndNothingIsWritten) {
  ConsolidacionTrim(session, "Julio2019\\", "Agosto2019\\", "Setiembre2019\\", "Anemia.dbf", "Anemia.dbf", "Anemia.dbf",
                    kCalidad, kConsolidados, 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "No se encuentran todas las 3 tablas Anemia.dbf,Anemia.dbf,Anemia.dbf.");
  EXPECT_EQ(ui.messages[0].title, "Consolidación Trimestral");
  EXPECT_TRUE(fs::is_empty(consolidados()));
  // With the third month in place the same call succeeds: 2 + 1 + 1 rows give 4, although this
  // table has only one field.
  fixtures::write_table(calidad() / "Setiembre2019/Anemia.dbf", {dbf::FieldDef::character("cod_2000", 9)}, {"000000101"});
  ConsolidacionTrim(session, "Julio2019\\", "Agosto2019\\", "Setiembre2019\\", "Anemia.dbf", "Anemia.dbf", "Anemia.dbf",
                    kCalidad, kConsolidados, 1);
  EXPECT_EQ(column(consolidados() / "Consolidado_Trimestre_1.dbf", "cod_2000").size(), 4u);
}

}  // namespace
}  // namespace vok::quilmaro::testing
