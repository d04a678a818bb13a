// The result-table browser driven through the results window's handlers.

#include <gtest/gtest.h>

#include "quilmaro/results/browser.h"
#include "quilmaro/results/cobertura.h"
#include "tests/quilmaro/results/results_fixture.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// The columns of Generales after the record's 40: page, unit and establishment fields up to
// the 55 shown, then flags and the edit mark.
std::vector<std::string> generales_extra() {
  // Seven named fields, seven estab fields and sw make 15, which brings the record's 40 to the 55
  // shown. The three flags after them bring the table to 58 and stay hidden.
  std::vector<std::string> extra = {"codif C1", "cod_servsa C6", "plaza C11", "disa N2", "cod_disa C2",
                                    "cod_red C2", "cod_mic C2"};
  for (int i = 0; i < 7; ++i) extra.push_back("estab" + std::to_string(i) + " C4");
  extra.push_back("sw N1");
  for (const char* flag : {"t_error001 N1", "t_error002 N1", "modified N1"}) extra.push_back(flag);
  return extra;
}

// SetUp writes the month's result tables and confirms the period in a results window, which copies
// them to the reports folder and shows its browser. The tests then call the browser's handlers and
// read its controls.
class BrowserTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // The window takes its scope from the DISA held in the session, so this comes before the
    // window is built.
    disa_accepted();
    const std::string row = "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 num_reg=1";
    write_rows(month() / "Generales.dbf", generales_extra(), {row, row});
    write_rows(month() / "Duplicados.dbf", {}, {row});
    write_rows(month() / "Validacion.dbf", {}, {row});
    // DNI has columns but no rows, which is the case where nothing can be exported.
    write_rows(month() / "DNI.dbf", {"sw N1", "num N4", "modulo N1"}, {});
    write_rows(month() / "Maestro_personal.dbf", {"codif C1", "cod_servsa C6", "plaza C11", "t_error1 N1"}, {row});
    window = std::make_unique<Cobertura>(session);
    // The year and month must be set before btnConfirmar, which checks them and only then runs the
    // step.
    window->ComboAnioCobertura_changed("2019");
    window->ComboMesCobertura_changed(9);
    window->btnConfirmar();
  }
  Browser& browser() { return window->browser(); }
  // The controls are returned by reference, so c() shows the state after the latest handler
  // without being fetched again.
  const BrowserControls& c() { return window->browser().controls(); }
  std::unique_ptr<Cobertura> window;
};

TEST_F(BrowserTest, TheCombosListRelacionAndTheButtonsFollowTheTablesContent) {
  EXPECT_TRUE(c().shown);
  EXPECT_EQ(c().ComboCategoria.size(), 7u);
  EXPECT_EQ(c().ComboCategoria.front(), "1 Errores generales");
  EXPECT_FALSE(browser().tabla_chosen("Duplicados"));  // no category chosen yet
  ASSERT_TRUE(browser().categoria_chosen("2 Integridad"));
  std::vector<std::string> names;
  // The names are compared in order, so the list must also keep the catalogue's sequence.
  for (const RelacionEntry& e : c().ComboTablas) names.push_back(e.nom_tabla);
  EXPECT_EQ(names, (std::vector<std::string>{"Duplicados", "DNI", "Validacion", "Maestro_personal", "Reg_no_hc",
                                             "Financiador_soat"}));
  struct Case {
    std::string tabla;
    uint32_t rows;
    bool exportable, correctable;
  };
  // Export needs at least one row, and of these four only Maestro_personal can be corrected. It
  // comes last because Edit1 is checked for it after the loop.
  for (const Case& t : {Case{"Duplicados", 1, true, false}, Case{"Validacion", 1, true, false}, Case{"DNI", 0, false, false},
                        Case{"Maestro_personal", 1, true, true}}) {
    ASSERT_TRUE(browser().tabla_chosen(t.tabla)) << t.tabla;
    EXPECT_EQ(c().grid.rows, t.rows) << t.tabla;
    EXPECT_EQ(c().grid.alias, "tabgrid");
    EXPECT_EQ(c().Exp_excel.enabled, t.exportable) << t.tabla;
    EXPECT_EQ(c().btnCorregir.enabled, t.correctable) << t.tabla;
    EXPECT_FALSE(c().btnGuardar.enabled || c().btnMas.shown || c().btnExpGeneral.shown);
    EXPECT_TRUE(c().Exp_excel.shown && c().Exp_todos.shown && c().Exp_todos.enabled);
    // These tables have 40 to 44 fields, below the limit of 47, so all of their columns are shown.
    EXPECT_EQ(c().grid.shown_columns, std::min<size_t>(47, c().grid.fields.size()));
  }
  EXPECT_EQ(c().Edit1, "Personal no registrado:Registros cuyo código de personal (plaza) no figura en el maestro de personal");
  // A catalogue entry without its scoped copy is told; the grid is left with no table.
  ASSERT_TRUE(browser().tabla_chosen("Reg_no_hc"));
  ASSERT_EQ(ui.messages.size(), 2u);  // "Proceso completado", then this one
  EXPECT_EQ(ui.messages[1].text, "No existe el archivo Reg_no_hc.dbf");
  EXPECT_TRUE(c().grid.table.empty());
  EXPECT_FALSE(c().btnCorregir.enabled || c().btnGuardar.enabled || c().Exp_excel.enabled);
  // With no table in the grid there is nothing to unlock.
  EXPECT_FALSE(browser().corregir());
}

TEST_F(BrowserTest, GeneralesShowsItsFiftyFiveColumnsAndTheFilteredModeComesAndGoes) {
  ASSERT_TRUE(browser().categoria_chosen("1 Errores generales"));
  ASSERT_TRUE(browser().tabla_chosen("Generales"));
  EXPECT_TRUE(c().tab_general);
  EXPECT_EQ(c().grid.shown_columns, 55u);
  EXPECT_EQ(c().grid.fields.size(), 58u);
  EXPECT_TRUE(c().btnMas.shown);
  EXPECT_FALSE(c().Exp_excel.shown || c().Exp_todos.shown || c().btnExpGeneral.shown);
  // The grid opens read-only, and only this call makes it editable and enables Guardar.
  ASSERT_TRUE(browser().corregir());
  EXPECT_TRUE(c().grid.editable && c().btnGuardar.enabled);
  EXPECT_EQ(c().lblGrid, "Tabla de resultados desbloqueada(Modo Lectura-Escritura)");
  EXPECT_EQ(c().lblGrid_colour, LabelColour::Green);

  // A filter shows the filtered table locked, with "Exportar" and "Corregir" available.
  const std::string filtrado = session.state.rutainformes + "Generales.dbf";
  // The filter is given the report copy of Generales itself, so the alias, label and buttons
  // change while the column count stays at 55.
  browser().filter_applied(filtrado, "Fecha ingresada no es coherente.");
  EXPECT_TRUE(c().bandbtnmas && c().tab_general);
  EXPECT_EQ(c().grid.alias, "tab_filtrado");
  EXPECT_EQ(c().grid.shown_columns, 55u);
  EXPECT_EQ(c().lblGrid, "Fecha ingresada no es coherente.");
  EXPECT_EQ(c().lblGrid_colour, LabelColour::Black);
  EXPECT_TRUE(c().btnExpGeneral.shown && c().btnExpGeneral.enabled && c().btnCorregir.enabled);
  // The table was unlocked before the filter, so this shows that applying one takes the editing
  // away again.
  EXPECT_FALSE(c().grid.editable || c().btnGuardar.enabled);
  // A table chosen ends the filtered mode; a category empties the grid.
  ASSERT_TRUE(browser().tabla_chosen("Generales"));
  EXPECT_FALSE(c().bandbtnmas || c().btnExpGeneral.shown);
  EXPECT_EQ(c().grid.alias, "tabgrid");
  // The filtered mode is entered once more so that the category, and not the table chosen above,
  // is what ends it.
  browser().filter_applied(filtrado, "x");
  ASSERT_TRUE(browser().categoria_chosen("2 Integridad"));
  EXPECT_FALSE(c().bandbtnmas || c().btnMas.shown || c().btnExpGeneral.shown);
  EXPECT_TRUE(c().grid.table.empty() && c().Edit1.empty());
  EXPECT_FALSE(c().btnCorregir.enabled || c().btnGuardar.enabled || c().Exp_excel.enabled);
  EXPECT_EQ(c().lblGrid, "Tabla de resultados bloqueada(Solo lectura)");
  // A category outside the list is refused.
  EXPECT_FALSE(browser().categoria_chosen("9 Nada"));
}

}  // namespace
}  // namespace vok::quilmaro::testing
