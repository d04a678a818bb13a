// The exports of the results window: which columns each table takes, where the files go,
// what is skipped, and that only the chosen file is replaced.

#include "quilmaro/results/exportar.h"

#include <gtest/gtest.h>

#include "quilmaro/results/cobertura.h"
#include "quilmaro/shell/principal.h"
#include "tests/quilmaro/results/results_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> standard() {
  std::vector<std::string> out;
  std::string_view rest = kCamposEstandar;
  // The loop stops when no comma is left, so the last name is still in rest and is added after it:
  // "a,b,c" yields a and b here, then c.
  for (size_t comma; (comma = rest.find(',')) != std::string_view::npos; rest = rest.substr(comma + 1))
    out.emplace_back(rest.substr(0, comma));
  out.emplace_back(rest);
  for (std::string& name : out)
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The 8 standard fields after the record's 40, then `more`.
std::vector<std::string> after_record(std::vector<std::string> more) {
  std::vector<std::string> out = {"cod_servsa C6", "plaza C11", "disa N2", "cod_disa C2",
                                  "cod_red C2",    "cod_mic C2", "cat_estab C4", "ambito C1"};
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

class ExportTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    disa_accepted();
    // The main window confirmed another month than the one the results window reports.
    session.state.rutaexportados = session.state.rutamatriz + "Exportados\\Agosto2019\\";
    fs::create_directories(exportados());
    const std::string row = "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 num_reg=1 cod_disa=34";
    // The second row repeats the first and appends num_reg=2. The later value wins, which is why
    // the exported column reads 1, 2.
    write_rows(month() / "Anemia.dbf", after_record({"t_error1 N1", "modified N1"}), {row, row + " num_reg=2"});
    write_rows(month() / "DNI.dbf", after_record({"sw N1", "num N4", "modulo N1"}), {row});
    write_rows(month() / "Generales.dbf", after_record({"sw N1", "t_error001 N1", "modified N1"}), {row});
    write_rows(month() / "Duplicados.dbf", after_record({"veces N2"}), {row});
    // A table without rows, to show that the export of all tables passes over it.
    write_rows(month() / "Cie_vok.dbf", after_record({"t_error1 N1"}), {});
    // The window is confirmed only after the month's tables are written, because the tests read
    // the copies under informes() and not the tables themselves.
    window = std::make_unique<Cobertura>(session);
    window->ComboAnioCobertura_changed("2019");
    window->ComboMesCobertura_changed(9);
    window->btnConfirmar();
    // Messages from the confirmation are dropped so that each test counts only those of its
    // export.
    ui.messages.clear();
  }
  fs::path exportados() const { return root() / "Exportados/Agosto2019"; }
  fs::path copy(const std::string& name) const { return informes() / (name + ".dbf"); }

  // A save dialog that records what it was given and answers `answer`.
  SaveDialog dialog(std::optional<std::string> answer) {
    // The function captures the fixture by pointer, so it must not outlive the test. An answer of
    // nullopt plays a cancelled dialog.
    return [this, answer](std::string_view prompt, std::string_view type, std::string_view proposed) {
      asked.push_back(std::string(prompt) + "|" + std::string(type) + "|" + std::string(proposed));
      return answer;
    };
  }

  std::unique_ptr<Cobertura> window;
  std::vector<std::string> asked;
};

TEST_F(ExportTest, ExportarTodosWritesEveryCopyWithRowsIntoTheMainWindowsMonth) {
  file_bytes::write(exportados() / "tabla_Cie_vok.dbf", "an earlier export");
  bool closed = false;
  // No answer is queued and the export still goes ahead, so the recording ui agrees to the YesNo
  // question by default.
  ASSERT_TRUE(Exp_todos(session, [&] { closed = true; }));
  EXPECT_TRUE(closed);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(ui.messages[1].title, "Exportación a Excel");
  EXPECT_EQ(ui.messages[1].text, "Los archivos se han exportado con exito!   Ruta: C:\\vok_\\Exportados\\Agosto2019\\ (" +
                                     exportados().string() + ")   Esta ventana se cerrará.");
  // The thematic tables and DNI take the 48 standard fields only; Generales and Duplicados all theirs.
  EXPECT_EQ(field_names(exportados() / "tabla_Anemia.dbf"), standard());
  EXPECT_EQ(field_names(exportados() / "tabla_DNI.dbf"), standard());
  EXPECT_EQ(field_names(exportados() / "tabla_Generales.dbf"), field_names(copy("Generales")));
  EXPECT_EQ(field_names(exportados() / "tabla_Duplicados.dbf"), field_names(copy("Duplicados")));
  EXPECT_EQ(column(exportados() / "tabla_Anemia.dbf", "num_reg"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column(exportados() / "tabla_Anemia.dbf", "mes"), (std::vector<std::string>{"9", "9"}));
  // An empty copy, and entries of relacion without a copy, write nothing.
  EXPECT_EQ(file_bytes::read(exportados() / "tabla_Cie_vok.dbf"), "an earlier export");
  EXPECT_FALSE(fs::exists(exportados() / "tabla_Validacion.dbf"));
  // September is the month the results window reports; a folder of that name would mean the wrong
  // month chose the destination.
  EXPECT_FALSE(fs::exists(root() / "Exportados/Setiembre2019"));
  // The planted Cie_vok file is plain text, so it is left out of the check on the DBF version
  // byte.
  for (const auto& e : fs::directory_iterator(exportados()))
    if (e.path().filename() != "tabla_Cie_vok.dbf") {
      EXPECT_EQ(file_bytes::read(e.path()).front(), '\x03') << e.path();
    }
}

TEST_F(ExportTest, ExportarTodosAnsweredNoChangesNothing) {
  ui.answers.push_back(ui::Answer::No);
  bool closed = false;
  // A refusal must come before any effect: the result is false, the close callback is not run and
  // the folder stays empty.
  EXPECT_FALSE(Exp_todos(session, [&] { closed = true; }));
  EXPECT_FALSE(closed);
  EXPECT_TRUE(fs::is_empty(exportados()));
}

TEST_F(ExportTest, ExportarTablaReplacesOnlyTheChosenFile) {
  file_bytes::write(exportados() / "tabla_Duplicados.dbf", "an earlier export");
  struct Case {
    std::string tabla;
    std::optional<std::string> chosen;
    std::string written;  // under the export folder; empty when cancelled
    bool whole;
  };
  // The cases are a cancelled dialog, a name without extension, which gains one (otra becomes
  // otra.dbf), and a name that already has it and is kept as typed.
  for (const Case& c : {Case{"Duplicados", std::nullopt, "", true},
                        Case{"Duplicados", "C:\\vok_\\Exportados\\Agosto2019\\otra", "otra.dbf", true},
                        Case{"Anemia", "C:\\vok_\\Exportados\\Agosto2019\\anemia.dbf", "anemia.dbf", false}}) {
    SCOPED_TRACE(c.tabla + " " + c.written);
    asked.clear();
    ui.messages.clear();
    const std::optional<std::string> file = Exp_excel(session, copy(c.tabla), c.tabla, dialog(c.chosen));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Guardar Archivo:|DBF|C:\\vok_\\Exportados\\Agosto2019\\tabla_" + c.tabla + ".dbf");
    if (c.written.empty()) {
      EXPECT_FALSE(file);
      EXPECT_TRUE(ui.messages.empty());
      continue;
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, "C:\\vok_\\Exportados\\Agosto2019\\" + c.written);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "El archivo Excel se ha creado con exito!  Ruta: " + *file + " (" + (exportados() / c.written).string() + ")");
    // Duplicados keeps its extra field veces, while Anemia is cut down to the standard fields.
    EXPECT_EQ(field_names(exportados() / c.written), c.whole ? field_names(copy(c.tabla)) : standard());
  }
  // Saved elsewhere, the earlier export under the proposed name stays.
  EXPECT_EQ(file_bytes::read(exportados() / "tabla_Duplicados.dbf"), "an earlier export");
}

TEST_F(ExportTest, AFailedExportLeavesTheEarlierFile) {
  file_bytes::write(exportados() / "tabla_Duplicados.dbf", "an earlier export");
  // A table of the record's fields only lacks eight of the standard fields.
  write_rows(informes() / "Corto.dbf", {}, {"cod_2000=000006208"});
  // The chosen name resolves to the existing tabla_Duplicados.dbf, so a failure after opening the
  // target for writing would destroy the earlier export.
  EXPECT_THROW(btnExpGeneral(session, copy("Corto"), dialog("C:\\vok_\\Exportados\\Agosto2019\\tabla_Duplicados")),
               dbf::TableError);
  EXPECT_EQ(file_bytes::read(exportados() / "tabla_Duplicados.dbf"), "an earlier export");
  // One entry in the folder means that the failed attempt left no partial file beside the old one.
  EXPECT_EQ(std::distance(fs::directory_iterator(exportados()), fs::directory_iterator()), 1);
}

TEST_F(ExportTest, TheFilteredViewsExportWritesTheStandardFieldsAndKeepsTheWindowOpen) {
  EXPECT_FALSE(btnExpGeneral(session, copy("Generales"), dialog(std::nullopt)));
  EXPECT_TRUE(ui.messages.empty());
  const std::optional<std::string> file =
      btnExpGeneral(session, copy("Generales"), dialog("C:\\vok_\\Exportados\\Agosto2019\\filtro.dbf"));
  ASSERT_TRUE(file);
  // The proposed name is empty here, whereas Exp_excel proposes tabla_ plus the table's name.
  EXPECT_EQ(asked.back(), "Guardar Archivo:|DBF|");
  // The same Generales copy keeps all its fields when exported by Exp_todos; this button writes
  // only the standard ones.
  EXPECT_EQ(field_names(exportados() / "filtro.dbf"), standard());
  EXPECT_EQ(ui.messages.back().text,
            "Los archivos se han exportado con exito!   Ruta: " + *file + " (" + (exportados() / "filtro.dbf").string() + ")");
}

TEST_F(ExportTest, TheBrowsersButtonsExportTheShownTableOnlyWhenAvailable) {
  Browser& browser = window->browser();
  EXPECT_FALSE(Exp_excel(session, browser, dialog("C:\\x.dbf")));  // no table shown
  ASSERT_TRUE(browser.categoria_chosen("4 Etapas de vida"));
  ASSERT_TRUE(browser.tabla_chosen("Anemia"));
  EXPECT_FALSE(btnExpGeneral(session, browser, dialog("C:\\x.dbf")));  // hidden outside the filtered view
  ASSERT_TRUE(Exp_excel(session, browser, dialog("C:\\vok_\\Exportados\\Agosto2019\\a.dbf")));
  EXPECT_EQ(column(exportados() / "a.dbf", "num_reg"), (std::vector<std::string>{"1", "2"}));
  // The overload taking the browser ends by closing the view, seen below as a grid that no longer
  // names a table.
  ASSERT_TRUE(Exp_todos(session, browser));
  EXPECT_TRUE(browser.controls().grid.table.empty());
  EXPECT_TRUE(fs::exists(exportados() / "tabla_Generales.dbf"));
}

TEST_F(ExportTest, EveryExportReadsInAnIndependentReader) {
  constexpr const char* kPython = "/usr/bin/python3";
  // The skip has to come before any export: without the interpreter or its dbfread module the
  // check could not tell a bad file from a missing reader.
  if (fixtures::run_program({kPython, "-c", "import dbfread"}).status != 0) GTEST_SKIP() << "no python3-dbfread";
  ASSERT_TRUE(Exp_todos(session, [] {}));
  for (const auto& e : fs::directory_iterator(exportados())) {
    const fixtures::ProcessResult r = fixtures::run_program({kPython, VOK_READ_DBF_SCRIPT, e.path().string()});
    EXPECT_EQ(r.status, 0) << e.path();
    EXPECT_TRUE(r.out.starts_with("version 0x03\n")) << r.out;
  }
}

TEST_F(ExportTest, TheHiddenExportMakesItsWorkbookInRevisionAndRefusesAPathAsAValue) {
  struct Case {
    RevisionSource source;
    std::string value;
    std::string workbook;  // empty: refused
  };
  // Spaces around a value are trimmed before it enters the workbook's name, so " HC123 " gives
  // HC123. A value with path parts or an empty one is refused with a Stop message and no workbook.
  for (const Case& c : {Case{RevisionSource::Tabla, "Anemia", "tabla_Anemia_Revisado.xlsx"},
                        Case{RevisionSource::Historia, " HC123 ", "tabla_Historia_HC123_Revisado.xlsx"},
                        Case{RevisionSource::DNI, "..\\..\\x", ""}, Case{RevisionSource::Diagnostico, "", ""}}) {
    SCOPED_TRACE(c.value);
    ui.messages.clear();
    const std::optional<std::string> workbook = btnExportar(session, copy("Anemia"), c.source, c.value);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Exportación a Excel");
    if (c.workbook.empty()) {
      EXPECT_FALSE(workbook);
      EXPECT_EQ(ui.messages[0].icon, ui::Icon::Stop);
      continue;
    }
    ASSERT_TRUE(workbook);
    EXPECT_EQ(*workbook, "C:\\vok_\\Revision\\" + c.workbook);
    EXPECT_TRUE(fs::exists(root() / "Revision" / c.workbook));
  }
  // Working files must not stay behind in Temp, whether the export succeeded or was refused.
  EXPECT_TRUE(fs::is_empty(root() / "Temp"));
  // Two workbooks for four cases: only the accepted values wrote anything into Revision.
  EXPECT_EQ(std::distance(fs::directory_iterator(root() / "Revision"), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vok::quilmaro::testing
