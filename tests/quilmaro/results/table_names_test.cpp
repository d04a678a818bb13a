// A result-table catalogue whose row names no plain file but a path out of the report folder:
// the row is refused where it is read, and nothing is shown, corrected or exported through it.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files/file_error.h"
#include "quilmaro/results/cobertura.h"
#include "quilmaro/results/exportar.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// From Informes\Setiembre2019\ three steps up is the root, which holds the month tables here.
constexpr std::string_view kEscape = "x\\..\\..\\..\\REG\\voka0919";

class TableNamesTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    disa_accepted();
    fs::create_directories(root() / "REG");
    live = fixtures::write_month(root() / "REG", 2019, 9, {fixtures::rec("num_reg=1 et=58")}, {}).voka;
    live_bytes = file_bytes::read(live);
    {
      dbf::Table relacion = dbf::Table::open(diagnosticos() / "relacion.dbf", dbf::Access::Exclusive);
      escape_row = relacion.record_count() + 1;
      dbf::RecordBuffer r = relacion.blank_record();
      r.set_text(relacion.field("categoria"), "2 Integridad");
      r.set_text(relacion.field("nom_tabla"), kEscape);
      relacion.append(r);
    }
    session.state.rutaexportados = session.state.rutamatriz + "Exportados\\Setiembre2019\\";
    fs::create_directories(root() / "Exportados/Setiembre2019");
    const std::string row = "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 num_reg=1 cod_disa=34";
    write_rows(month() / "Duplicados.dbf", {"cod_servsa C6", "plaza C11", "disa N2", "cod_disa C2", "cod_red C2",
                                            "cod_mic C2", "cat_estab C4", "ambito C1"},
               {row});
    window = std::make_unique<Cobertura>(session);
    window->ComboAnioCobertura_changed("2019");
    window->ComboMesCobertura_changed(9);
    window->btnConfirmar();
  }
  Browser& browser() { return window->browser(); }
  std::string refusal(std::string_view table) const {
    return "La fila " + std::to_string(escape_row) + " de " + std::string(table) + " no se usa: \"" +
           std::string(kEscape) + "\" no es un nombre de archivo (sin unidad, sin \\ ni / y sin ..).";
  }

  fs::path live;
  std::string live_bytes;
  uint32_t escape_row = 0;
  std::unique_ptr<Cobertura> window;
};

TEST_F(TableNamesTest, TheRowIsRefusedOnceAndNeitherShownNorCorrected) {
  ASSERT_EQ(ui.messages.size(), 2u);  // "Proceso completado", then the refusal
  EXPECT_EQ(ui.messages[1].text, refusal("relacion.dbf"));
  EXPECT_EQ(ui.messages[1].icon, ui::Icon::Exclamation);
  ASSERT_TRUE(browser().categoria_chosen("2 Integridad"));
  for (const RelacionEntry& e : browser().controls().ComboTablas) EXPECT_NE(e.nom_tabla, kEscape);
  EXPECT_FALSE(browser().tabla_chosen(kEscape));
  EXPECT_FALSE(browser().corregir());
  EXPECT_TRUE(browser().store_row(1, {{"et", "81"}}).has_value());
  // The other entries are offered as before.
  EXPECT_TRUE(browser().tabla_chosen("Duplicados"));
  EXPECT_TRUE(file_bytes::read(live) == live_bytes) << "the live month table changed";
}

TEST_F(TableNamesTest, ExportarTodosExportsTheOtherEntriesAndWritesNothingOutsideTheExportFolder) {
  ui.messages.clear();
  ASSERT_TRUE(Exp_todos(session, browser()));
  ASSERT_EQ(ui.messages.size(), 3u);  // the question, the refusal, the export's box
  EXPECT_EQ(ui.messages[1].text, refusal("listado.dbf"));
  std::vector<std::string> exported;
  for (const auto& e : fs::directory_iterator(root() / "Exportados/Setiembre2019"))
    exported.push_back(e.path().filename().string());
  EXPECT_EQ(exported, std::vector<std::string>{"tabla_Duplicados.dbf"});
  std::vector<std::string> reg;
  for (const auto& e : fs::directory_iterator(root() / "REG")) reg.push_back(e.path().filename().string());
  std::sort(reg.begin(), reg.end());
  EXPECT_EQ(reg, (std::vector<std::string>{"vok10919.dbf", "voka0919.dbf"}));
  EXPECT_TRUE(file_bytes::read(live) == live_bytes) << "the live month table changed";
}

TEST_F(TableNamesTest, EditsAreStoredOnlyInATableOfTheFolderItIsShownFrom) {
  // The filtered view shows a table of Temp\; one elsewhere takes no edit.
  browser().filter_applied("C:\\vok_\\REG\\voka0919.dbf", "x");
  ASSERT_TRUE(browser().corregir());
  EXPECT_THROW(browser().store_row(1, {{"et", "81"}}), files::FileError);
  EXPECT_TRUE(browser().corrections().empty());
  EXPECT_TRUE(file_bytes::read(live) == live_bytes) << "the live month table changed";
}

}  // namespace
}  // namespace vok::quilmaro::testing
