// PuntuacionCalidad and Iniciar_combo over an indicator table written by the test.

#include "quilmaro/results/puntuacion_calidad.h"

#include <gtest/gtest.h>

#include "quilmaro/results/iniciar_combo.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// Runs the indicator scoring on a small resultados.dbf and reads the outcome back column by
// column. Each test that needs the table writes it through write_resultados, then hands the
// session and the Windows spelling of the folder to PuntuacionCalidad or Iniciar_combo.
// indicators() and kFolder name the same folder in two spellings, so they have to change together.
// Without the table, both calls leave only a status text.
class IndicatorTest : public ResultsTest {
 protected:
  fs::path indicators() const { return root() / "Tablas Calidad/Indicadores/Setiembre2019"; }
  static constexpr const char* kFolder = "C:\\vok_\\Tablas Calidad\\Indicadores\\Setiembre2019\\";

  // resultados.dbf: nom_tabla, registros, indicador, then cod_2000 when `with_cod_2000`.
  void write_resultados(const std::vector<std::string>& rows, bool with_cod_2000) {
    // Row values follow this field order, so a row written with cod_2000 needs a fourth value,
    // which may be empty.
    std::vector<dbf::FieldDef> fields = {dbf::FieldDef::character("nom_tabla", 20), dbf::FieldDef::numeric("registros", 5),
                                         dbf::FieldDef::numeric("indicador", 1)};
    if (with_cod_2000) fields.push_back(dbf::FieldDef::character("cod_2000", 9));
    fs::create_directories(indicators());
    fixtures::write_table(indicators() / "resultados.dbf", fields, rows);
  }
};

TEST_F(IndicatorTest, MarksTheQualityTablesWithRecordsAndCopiesTheTableTwoFoldersUp) {
  struct Case {
    bool with_cod_2000;
    std::vector<std::string> rows;
    std::vector<std::string> llenos;
  };
  // Without cod_2000 a row needs records: Calidad11 with 5 gets "6", Calidad12 with 0 stays blank,
  // and so does Calidad17 despite its 5. With cod_2000 the code counts too: Calidad14 has 5
  // records but an empty code, so it stays blank.
  for (const Case& c : {Case{false, {"Calidad11|5|0", "Calidad16x|3|0", "Calidad17|5|0", "Calidad12|0|0"}, {"6", "6", "", ""}},
                        Case{true, {"Calidad13|5|0|000006208", "Calidad14|5|0|"}, {"6", ""}}}) {
    SCOPED_TRACE(c.rows.front());
    write_resultados(c.rows, c.with_cod_2000);
    file_bytes::write(root() / "Tablas Calidad/Tabla_base.dbf", "an earlier base");
    // A second run finds its columns in place and sets the same marks.
    for (int run = 0; run < 2; ++run) PuntuacionCalidad(session, kFolder);
    const std::vector<std::string> names = field_names(indicators() / "resultados.dbf");
    // Field names read back in capitals; a count of 1 after two runs shows that the second added
    // no second column.
    EXPECT_EQ(std::count(names.begin(), names.end(), "LLENOS"), 1);
    EXPECT_EQ(column(indicators() / "resultados.dbf", "llenos"), c.llenos);
    // errores follows llenos: "1" where a mark was set, blank elsewhere.
    std::vector<std::string> errores = c.llenos;
    for (std::string& e : errores) e = e.empty() ? "" : "1";
    EXPECT_EQ(column(indicators() / "resultados.dbf", "errores"), errores);
    // The placeholder text written before the runs must be gone, replaced by a byte-for-byte copy
    // of the marked table.
    EXPECT_EQ(file_bytes::read(root() / "Tablas Calidad/Tabla_base.dbf"),
              file_bytes::read(indicators() / "resultados.dbf"));
    EXPECT_EQ(session.state.default_folder, "C:\\vok_\\Tablas Calidad\\");
  }
}

TEST_F(IndicatorTest, WithoutResultadosNothingChangesAndAStatusTextSaysSo) {
  PuntuacionCalidad(session, kFolder);
  EXPECT_TRUE(Iniciar_combo(session, session.state.rutadiagnosticos, kFolder).empty());
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"No existe el archivo resultados.dbf",
                                                   "No existe el archivo resultados.dbf"}));
  EXPECT_FALSE(fs::exists(root() / "Tablas Calidad/Tabla_base.dbf"));
}

TEST_F(IndicatorTest, IniciarComboListsTheTablesWhoseIndicatorIsZero) {
  // Duplicados has indicator 1 and drops out; "Generales ext" is matched to relacion's shorter
  // "Generales", which is the name returned.
  write_resultados({"Validacion|1|0", "Duplicados|1|1", "Generales ext|1|0", "DNI|1|0"}, false);
  std::vector<std::string> names;
  for (const RelacEntry& e : Iniciar_combo(session, session.state.rutadiagnosticos, kFolder)) names.push_back(e.nom_tabla);
  // In relacion's order; a name that begins the other matches.
  EXPECT_EQ(names, (std::vector<std::string>{"Generales", "DNI", "Validacion"}));
}

}  // namespace
}  // namespace vok::quilmaro::testing
