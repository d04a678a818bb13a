// The error-detail window's model: the error list of the last report step and "Filtrar".

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "quilmaro/checks/general_checks.h"
#include "quilmaro/results/cobertura.h"
#include "quilmaro/results/detalles.h"
#include "quilmaro/shell/general.h"
#include "tests/quilmaro/results/results_fixture.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

class DetallesTest : public ResultsTest {
 protected:
  // Generales rows: errors 5 on rows 1 and 3, 17 on rows 2 and 3, 42 on row 3.
  void SetUp() override {
    ResultsTest::SetUp();
    disa_accepted();
    std::vector<std::string> extra = {"cod_servsa C6", "cod_disa C2"};
    for (int i = 1; i <= 100; ++i) extra.push_back(fmt::format("t_error{:03} N1", i));
    extra.push_back("modified N1");
    const std::string key = "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 ";
    write_rows(month() / "Generales.dbf", extra,
               {key + "num_reg=1 fichafam=UNO t_error005=1", key + "num_reg=2 fichafam=DOS t_error017=1",
                key + "num_reg=3 fichafam=TRES t_error005=1 t_error017=1 t_error042=1",
                key + "num_reg=4 fichafam=CUATRO t_error007=1"});
    window = std::make_unique<Cobertura>(session);
    window->ComboAnioCobertura_changed("2019");
    window->ComboMesCobertura_changed(9);
    window->btnConfirmar();
    ASSERT_TRUE(window->browser().categoria_chosen("1 Errores generales"));
    ASSERT_TRUE(window->browser().tabla_chosen("Generales"));
  }
  // Errores' num_reg set as a report step would have left it.
  void counts(const std::map<std::string, int>& by_id) {
    dbf::Table errores = dbf::Table::open(diagnosticos() / "Errores.dbf", dbf::Access::Shared);
    const dbf::Field id = errores.field("id"), num_reg = errores.field("num_reg");
    for (uint32_t r = 0; r < errores.record_count(); ++r) {
      const auto found = by_id.find(std::string(dbf::trim(errores.row(r).text(id))));
      errores.replace(r, num_reg, [&](dbf::RecordBuffer& b) { b.set_integer(num_reg, found == by_id.end() ? 0 : found->second); });
    }
    errores.flush();
  }
  static std::vector<std::string> ids(const Detalles& d) {
    std::vector<std::string> out;
    for (const ErrorEntry& e : d.List1()) out.push_back(e.id);
    return out;
  }
  std::unique_ptr<Cobertura> window;
};

TEST_F(DetallesTest, ListsTheErrorsWithRowsMostFrequentFirstAndChoosesTheFirst) {
  counts({{"5", 12}, {"17", 40}, {"42", 3}});
  Detalles d(session);
  EXPECT_EQ(ids(d), (std::vector<std::string>{"17", "5", "42"}));
  EXPECT_EQ(d.List1()[0].num_reg, 40);
  EXPECT_EQ(d.current(), std::optional<size_t>(0));
  EXPECT_EQ(d.id_selec(), "17");
  EXPECT_EQ(d.descrip(), " Valor del campo codigo1 no existe en la tabla TABDIAG.");
  EXPECT_TRUE(d.btnFiltrar_enabled());
  ASSERT_TRUE(d.row_chosen(2));
  EXPECT_EQ(d.id_selec(), "42");
  EXPECT_FALSE(d.row_chosen(3));
  EXPECT_EQ(d.id_selec(), "42");
  // With no error counted, nothing can be filtered.
  counts({});
  Detalles empty(session);
  EXPECT_TRUE(empty.List1().empty());
  EXPECT_FALSE(empty.btnFiltrar_enabled());
  EXPECT_FALSE(empty.btnFiltrar(window->browser()));
  EXPECT_FALSE(window->browser().controls().bandbtnmas);
  fs::remove(diagnosticos() / "Errores.dbf");
  EXPECT_THROW(Detalles{session}, MissingFile);
}

TEST_F(DetallesTest, FiltrarShowsTheScopedRowsOfTheChosenErrorWithAllTheirFlags) {
  struct Case {
    std::string id, flag;
    std::vector<std::string> rows;  // fichafam of the filtered rows, in record order
    std::vector<int> first_row_errors;  // the messages Edit1 shows for the first of them
  };
  for (const Case& c : {Case{"7", "T_ERROR007", {"CUATRO"}, {7}}, Case{"42", "T_ERROR042", {"TRES"}, {5, 17, 42}},
                        Case{"17", "T_ERROR017", {"DOS", "TRES"}, {17}}}) {
    window->browser().cell_moved(1);  // the grid on a row of other messages before the filter
    Detalles d(session);  // the counts of the report step
    ASSERT_TRUE(d.id_chosen(c.id)) << c.id;
    ASSERT_TRUE(d.btnFiltrar(window->browser()));
    EXPECT_FALSE(d.btnFiltrar_enabled());
    const fs::path filtrado = root() / "Temp/filtrado.dbf";
    EXPECT_EQ(column(filtrado, "fichafam"), c.rows) << c.id;
    EXPECT_EQ(field_names(filtrado), field_names(informes() / "Generales.dbf"));
    EXPECT_EQ(dbf::Table::open(filtrado, dbf::Access::ReadOnly).format(), dbf::Format::FoxPro);
    const BrowserControls& b = window->browser().controls();
    EXPECT_TRUE(b.bandbtnmas && b.tab_general);
    EXPECT_EQ(b.grid.alias, "tab_filtrado");
    EXPECT_EQ(b.grid.table, session.state.rutatemporal + "filtrado.dbf");
    EXPECT_EQ(b.lblGrid, d.descrip());
    EXPECT_EQ(b.grid.shown_columns, 55u);
    EXPECT_TRUE(b.btnExpGeneral.shown && b.btnExpGeneral.enabled && b.btnCorregir.enabled);
    std::string messages;
    for (const int k : c.first_row_errors) messages += std::string(general_check_message(k)) + "\n";
    EXPECT_EQ(b.Edit1, messages) << c.id;
  }
  // A filtered row carries every flag of its record.
  const fs::path filtrado = root() / "Temp/filtrado.dbf";
  EXPECT_EQ(column(filtrado, "t_error005"), (std::vector<std::string>{"", "1"}));
  EXPECT_EQ(column(filtrado, "t_error042"), (std::vector<std::string>{"", "1"}));
  // The scoped copy is left as it was; "Más" again lists the report step's counts.
  EXPECT_EQ(column(informes() / "Generales.dbf", "fichafam").size(), 4u);
  EXPECT_EQ(ids(Detalles(session)), (std::vector<std::string>{"5", "17", "7", "42"}));
  // A table choice ends the filtered mode.
  ASSERT_TRUE(window->browser().tabla_chosen("Generales"));
  EXPECT_FALSE(window->browser().controls().bandbtnmas);
}

TEST(GeneralErrorFlag, PadsTheIdToThreeDigits) {
  EXPECT_EQ(general_error_flag("7"), "t_error007");
  EXPECT_EQ(general_error_flag("42"), "t_error042");
  EXPECT_EQ(general_error_flag(" 98"), "t_error098");
}

}  // namespace
}  // namespace vok::quilmaro::testing
