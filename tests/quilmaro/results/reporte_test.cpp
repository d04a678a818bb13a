// The report step: scoped copies, tabla1 at level 99, the counts in Errores, lista and listado.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// Runs the report step over small result tables and reads back what it leaves on disk: the scoped
// copies in Informes, tabla1.dbf in the month folder, and Errores, lista and listado among the
// diagnostic tables. A test writes its tables, sets the scope with choose and then runs
// btnReporte, directly or through report(). Session and folders persist between runs inside one
// test, so later runs also show that earlier copies and counts are replaced.
class ReporteTest : public ResultsTest {
 protected:
  // Generales with flags 1, 2 and 98; three rows in Red 01, one in Red 02, one of DISA 07.
  void write_generales() {
    write_result("Generales.dbf",
                 {"000006208|34|34|01|01|1|1|0", "000006208|34|34|01|01|1|0|0", "000006209|34|34|01|01|0|1|1",
                  "000007000|34|34|02|01|1|0|0", "000000101|7|07|01|01|1|1|1"},
                 {"T_error001", "T_error002", "T_error098"});
  }
  std::map<std::string, std::string> num_reg() const {
    std::map<std::string, std::string> out;
    const auto ids = column(diagnosticos() / "Errores.dbf", "id");
    const auto counts = column(diagnosticos() / "Errores.dbf", "num_reg");
    // The two columns run in parallel, one value per row of Errores. Zero counts are left out, so
    // an expected map lists just the errors that occurred.
    for (size_t i = 0; i < ids.size(); ++i)
      if (counts[i] != "0") out[ids[i]] = counts[i];
    return out;
  }
};

TEST_F(ReporteTest, DisaModeCopiesEveryTableItsOwnWayAndCountsTheGeneralErrors) {
  write_generales();
  // The lower-case source is still found, and its copy takes the name Lab_inexistente.dbf.
  // Metodos.dbf has a row yet gets no copy, while the empty Anemia.dbf does get one.
  write_result("lab_inexistente.dbf", {"000006208|34|34|01|01|1"});  // stage 4 spells it so
  write_result("Metodos.dbf", {"000006208|34|34|01|01|1"});
  write_result("Anemia.dbf", {});
  fs::create_directories(informes());
  // Leftovers planted in the report and temp folders; the run has to clear both.
  file_bytes::write(informes() / "Viejo.dbf", "an earlier run's copy");
  fs::create_directories(root() / "Tablas Calidad/temp");
  file_bytes::write(root() / "Tablas Calidad/temp/scratch.dbf", "x");
  // Level 1 with all options 0 is the DISA case. It doesn't filter the rows, not even by the "34"
  // passed here.
  choose(1, 0, 0, 0, 0, "34");
  std::string caption = "Reporte de cobertura - LIMA CIUDAD";
  btnReporte(session, caption, "2019", 9);

  EXPECT_EQ(caption, "Reporte de cobertura - LIMA CIUDAD");
  EXPECT_EQ(report_files(), (std::set<std::string>{"Generales.dbf", "Lab_inexistente.dbf", "Anemia.dbf"}));
  EXPECT_FALSE(fs::exists(root() / "Tablas Calidad/temp/scratch.dbf"));
  // Level 1 writes no unit or count list, so tabla1.dbf must not appear.
  EXPECT_FALSE(fs::exists(month() / "tabla1.dbf"));
  const dbf::Table copy = dbf::Table::open(informes() / "Generales.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(copy.format(), dbf::Format::FoxPro);
  // All five rows, the one of DISA 07 included.
  EXPECT_EQ(copy.record_count(), 5u);
  EXPECT_EQ(field_names(informes() / "Anemia.dbf"), field_names(month() / "Anemia.dbf"));
  // One status text per table found, the progress texts after their tables, then the box.
  std::vector<std::string> expected = {"Evaluando a nivel de DIRESA/DISA ... "};
  for (const char* p : {"8%", "15%", "23%", "30%", "40%"}) expected.push_back(progress_text(p));
  expected.push_back("Evaluando a nivel de DIRESA/DISA ... ");  // Lab_inexistente
  for (const char* p : {"50%", "65%", "75%", "82%", "90%", "100%"}) expected.push_back(progress_text(p));
  // Index 0 holds the first table's text and 1 to 4 hold 8% to 30%, so index 5 is the place just
  // before 40%.
  expected.insert(expected.begin() + 5, "Evaluando a nivel de DIRESA/DISA ... ");  // Anemia, before 40%
  EXPECT_EQ(ui.statuses, expected);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Proceso completado");
  EXPECT_EQ(ui.messages[0].title, "quilmaro");
  EXPECT_EQ(ui.messages[0].status_beside, "");  // "(100%)" went with the step

  // Counted over the five rows: flag 1 is set in rows 1, 2, 4 and 5, flag 2 in rows 1, 3 and 5,
  // flag 98 in rows 3 and 5.
  EXPECT_EQ(num_reg(), (std::map<std::string, std::string>{{"1", "4"}, {"2", "3"}, {"98", "2"}}));
  for (const char* list : {"lista.dbf", "listado.dbf"}) {
    const dbf::Table t = dbf::Table::open(diagnosticos() / list, dbf::Access::ReadOnly);
    // The lists are written in dBase III format, unlike the FoxPro copies checked above.
    EXPECT_EQ(t.format(), dbf::Format::DBase3) << list;
    EXPECT_EQ(column(diagnosticos() / list, "nom_tabla"), column(diagnosticos() / "relacion.dbf", "nom_tabla"));
  }
}

TEST_F(ReporteTest, EachLevelOneCaseTakesItsRows) {
  write_generales();
  // The catalog puts 000006208 in Red 01, microred 01, but this row says 02 and 05. It therefore
  // shows which code a case filters by: Red 02 finds it, microred 01/01 doesn't, and the
  // establishment code does.
  write_result("DNI.dbf", {"000006208|34|34|02|05|1"});  // unit codes that don't fit the establishment
  struct Case {
    int red, micro, estab;
    std::string valred, valmicred, valestab, status;
    std::vector<std::string> generales, dni;
  };
  const std::vector<std::string> lima = {"000006208", "000006208", "000006209", "000007000"};
  // An empty value does not act alike in all cases. With no Red picked, the Red case still keeps
  // to DISA 34 and gives four rows of Generales; with no establishment picked, the establishment
  // case limits nothing and gives all five, DISA 07 included.
  const Case cases[] = {
      {1, 0, 0, "", "", "", "Evaluando todas las redes bajo su supervisión ... ", lima, {"000006208"}},
      {2, 0, 0, "", "", "", "Evaluando a nivel de la red ... ", lima, {"000006208"}},  // no Red picked
      {2, 0, 0, "02", "", "", "Evaluando a nivel de la red ... ", {"000007000"}, {"000006208"}},
      {2, 2, 0, "01", "01", "", "Evaluando a nivel de la microred ... ", {"000006208", "000006208", "000006209"}, {}},
      {2, 2, 2, "01", "01", "000006208", "Evaluando el EESS ... ", {"000006208", "000006208"}, {"000006208"}},
      {2, 2, 2, "01", "01", "", "Evaluando el EESS ... ",
       {"000006208", "000006208", "000006209", "000007000", "000000101"}, {"000006208"}},
  };
  for (const Case& c : cases) {
    // All cases share one session and one report folder, so the texts are cleared to make front()
    // this run's first, and each copy has to replace the one before.
    ui.statuses.clear();
    choose(1, 0, c.red, c.micro, c.estab, "34", c.valred, c.valmicred, c.valestab);
    report();
    EXPECT_EQ(ui.statuses.front(), c.status) << c.status;
    EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), c.generales) << c.status << c.valred;
    EXPECT_EQ(column(informes() / "DNI.dbf", "cod_2000"), c.dni) << c.status << c.valred;
  }
}

TEST_F(ReporteTest, ANarrowerScopeCountsLessAndASecondRunReplacesEveryCopyAndCount) {
  write_generales();
  write_result("DNI.dbf", {"000007000|34|34|02|01|1"});
  choose(1, 0, 0, 0, 0, "34");
  report();
  EXPECT_EQ(num_reg(), (std::map<std::string, std::string>{{"1", "4"}, {"2", "3"}, {"98", "2"}}));
  choose(1, 0, 2, 2, 2, "34", "01", "01", "000006209");
  report();
  // Only row 3 belongs to 000006209, with flags 0, 1 and 1. Error 1 had a count of 4 and must fall
  // back to zero, or it would still be in the map.
  EXPECT_EQ(num_reg(), (std::map<std::string, std::string>{{"2", "1"}, {"98", "1"}}));
  // The DNI row is of 000007000, so its copy is rewritten with no rows.
  EXPECT_EQ(column(informes() / "DNI.dbf", "cod_2000"), std::vector<std::string>{});
  // A choice that is no case copies nothing and counts nothing.
  choose(1, 0, 1, 2, 0, "34");
  report();
  EXPECT_TRUE(report_files().empty());
  EXPECT_TRUE(num_reg().empty());
  // Counting resets num_reg but keeps the 98 rows of Errores.
  EXPECT_EQ(column(diagnosticos() / "Errores.dbf", "id").size(), 98u);
}

TEST_F(ReporteTest, Level99WritesTheCountListOfATableWithRowsAndTheUnitListOfAnEmptyOne) {
  write_generales();
  // The DISA's Reds: a count row per Red with its description, registros last.
  choose(99, 2, 1, 0, 0, "34");
  report();
  EXPECT_EQ(field_names(month() / "tabla1.dbf"),
            (std::vector<std::string>{"DISA", "COD_DISA", "DESC_DISA", "COD_RED", "DESC_RED", "ANO", "MES", "REGISTROS"}));
  EXPECT_EQ(column(month() / "tabla1.dbf", "desc_red"), (std::vector<std::string>{"RED LIMA", "RED RIMAC"}));
  // Red 01 of DISA 34 has three rows of Generales and Red 02 one; the row of DISA 07 is outside
  // the scope.
  EXPECT_EQ(column(month() / "tabla1.dbf", "registros"), (std::vector<std::string>{"3", "1"}));

  write_result("Anemia.dbf", {});
  // An empty table: the unit list of backup, limited by all four codes in 992222.
  choose(99, 2, 2, 2, 2, "34", "01", "01", "000006209");
  ui.statuses.clear();
  report();
  EXPECT_EQ(column(month() / "tabla1.dbf", "desc_estab"), std::vector<std::string>{"PS LIMA 2"});
  EXPECT_EQ(field_names(informes() / "Anemia.dbf"), field_names(month() / "Anemia.dbf"));
  EXPECT_EQ(column(informes() / "Anemia.dbf", "cod_2000"), std::vector<std::string>{});
  // Generales came before Anemia: its status text is the case's; Anemia shows none.
  EXPECT_EQ(std::count(ui.statuses.begin(), ui.statuses.end(), "Evaluando el EESS ... "), 1);

  // Every DISA at once, Generales dropped: the unit list of all DISAs.
  fs::remove(month() / "Generales.dbf");
  choose(99, 1, 0, 0, 0);
  report();
  EXPECT_EQ(column(month() / "tabla1.dbf", "cod_disa"), (std::vector<std::string>{"07", "34"}));
}

TEST_F(ReporteTest, Level99CountsAScopeWithoutRowsAsAnEmptyListAndAnUnknownUnitWithoutItsName) {
  // The second row's establishment, Red and microred are in none of the catalogs the fixture
  // wrote.
  write_result("Generales.dbf", {"000006208|34|34|01|01|1", "000009999|34|34|09|09|1"}, {"T_error001"});
  choose(99, 2, 0, 0, 0, "07");  // another DISA than the evaluated one
  report();
  // No row is of DISA 07: the count list is still written, but empty, and so is the copy.
  EXPECT_EQ(column(month() / "tabla1.dbf", "registros"), std::vector<std::string>{});
  EXPECT_EQ(column(informes() / "Generales.dbf", "cod_2000"), std::vector<std::string>{});
  // Case 991110 counts by microred over every DISA, so both rows are in scope.
  choose(99, 1, 1, 1, 0);
  report();
  const dbf::Table t = dbf::Table::open(month() / "tabla1.dbf", dbf::Access::ReadOnly);
  ASSERT_EQ(t.record_count(), 2u);
  // column() gives trimmed text, which can't tell null from blank, so the null flags are read
  // here. The unit 09/09 keeps its count row, with a null name instead of being dropped.
  EXPECT_FALSE(t.row(0).is_null(t.field("desc_micro"), t.null_flags_field()));
  EXPECT_TRUE(t.row(1).is_null(t.field("desc_micro"), t.null_flags_field()));
}

}  // namespace
}  // namespace vok::quilmaro::testing
