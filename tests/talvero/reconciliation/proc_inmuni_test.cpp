// The reconciliation's launcher without its window: the list of the two input folders, the
// consumption table taken in, and the varicella rows of medicamento before the comparison.

#include "talvero/reconciliation/proc_inmuni.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>

#include "platform/dbf/compare.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// Drives the launcher against a temporary program folder and checks what it leaves on disk, what
// it lists and which messages it shows. Each test lays out as much of the QOTA_JUX tree as its
// case needs, acts through ubicar or procesar_comparativo, then reads back the copied or rewritten
// table. The folder's session carries the state, and its recording UI supplies queued answers and
// keeps messages in order. That UI and the session outlive each launcher, so a test that loops
// over cases must reset or refill them itself.
const std::string kRule(67, '-');

class ProcInmuniTest : public ::testing::Test {
 protected:
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }
  // Called by the tests rather than by the fixture's setup, so that a test can also act while the
  // folders are still absent.
  void make_tree() {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
  }
  // medicamento in dbfmaestra\ with these cod_medica, each of gp_vacuna 31 and cpt blank.
  void medicamento(const std::vector<std::string>& codes) {
    std::vector<std::string> rows;
    // Values stand in the table's own field order, which is not the order medicamento_rows reads
    // them in: the empty sixth value is the cpt, and the two zeros are not read back.
    for (const std::string& c : codes) rows.push_back("31|" + c + "|" + c + "|VACUNA|1.00||10|0|0|FCO|VACUNA " + c);
    fixtures::write_table(qota("dbfmaestra/medicamento.dbf"), qota_jux::medicamento_fields(), rows);
  }
  // cod_medica|cpt|gp_vacuna|gp_medicam|descripcio|factor|rendimient|tpres|vac_descri of each row.
  std::vector<std::string> medicamento_rows() {
    // The table is opened afresh on each call, so the rows are those on disk after the launcher's
    // rewrite.
    const dbf::Table t = dbf::Table::open(qota("dbfmaestra/medicamento.dbf"), dbf::Access::ReadOnly);
    std::vector<std::string> out;
    for (uint32_t r = 0; r < t.record_count(); ++r) {
      std::string line;
      // The separator is added only once the line has text, so cod_medica, the first field, must
      // not be blank. A blank later field still keeps its place, as in "30001||31".
      for (const char* f : {"cod_medica", "cpt", "gp_vacuna", "gp_medicam", "descripcio", "factor", "rendimient", "tpres",
                            "vac_descri"})
        line += (line.empty() ? "" : "|") + std::string(dbf::trim(t.row(r).raw(t.field(f))));
      out.push_back(line);
    }
    return out;
  }

  ProgramFolder folder;
};

TEST_F(ProcInmuniTest, TheListShowsTheFilesOfBothInputFolders) {
  ProcInmuni launcher(folder.session);
  // With no files, each folder gives a heading, a rule and a closing blank. Missing folders and
  // empty ones must give the same six lines.
  const std::vector<std::string> empty = {"ARCHIVO QOTA", kRule, "", "ARCHIVO JUX", kRule, ""};
  EXPECT_EQ(launcher.list(), empty);
  make_tree();
  EXPECT_EQ(ProcInmuni(folder.session).list(), empty);

  // Plain text is enough here: the list names the file without needing a readable table.
  std::ofstream(qota("dbfprocesar/qota/infovalidado.dbf")) << "rows";
  const fs::path picked = folder.root() / "Consumo Marzo.dbf";
  const std::string row = "99999|S|201903|00585|10|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0";
  fixtures::write_table(picked, qota_jux::consumption_fields(), {row});
  launcher.ubicar(picked);
  EXPECT_EQ(launcher.text1(), picked.string());
  // The second pick has two rows where the first had one, so the count of 2 at the end shows that
  // the later copy replaced the earlier.
  fixtures::write_table(picked, qota_jux::consumption_fields(), {row, row});
  launcher.ubicar(picked);
  const std::vector<std::string>& list = launcher.list();
  // Six fixed lines plus one per file: the QOTA file is at index 2, its closing blank, the JUX
  // heading and rule at 3 to 5, and the JUX file at 6.
  ASSERT_EQ(list.size(), 8u) << ::testing::PrintToString(list);
  const std::regex line(R"( - (\S+)  \(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\))");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(list[2], m, line)) << list[2];
  EXPECT_EQ(m[1], "infovalidado.dbf");
  ASSERT_TRUE(std::regex_match(list[6], m, line)) << list[6];
  EXPECT_EQ(m[1], "detalle_consumo_jux.DBF");
  EXPECT_EQ(dbf::Table::open(qota("dbfprocesar/jux/detalle_consumo_jux.DBF"), dbf::Access::ReadOnly).record_count(), 2u);
  EXPECT_TRUE(folder.ui.messages.empty());
}

// Only a consumption table is taken in: a missing file, a text, a table cut short or one
// without a field the comparison reads is named and nothing is copied.
TEST_F(ProcInmuniTest, AFileThatIsNoConsumptionTableIsRefusedByName) {
  make_tree();
  const fs::path picked = folder.root() / "consumo.dbf";
  std::vector<dbf::FieldDef> without_tipsum = qota_jux::consumption_fields();
  // The second field is tipsum, the one the refusal must name. The table is written without rows,
  // so its structure alone has to cause the refusal.
  without_tipsum.erase(without_tipsum.begin() + 1);
  const struct {
    const char* what;
    std::function<void()> write;
    const char* refusal;
  } cases[] = {
      {"missing", [] {}, "No existe el archivo consumo.dbf"},
      {"a text", [&] { std::ofstream(picked) << "8 bytes!"; }, "No se puede leer el archivo consumo.dbf"},
      {"without tipsum", [&] { fixtures::write_table(picked, without_tipsum, {}); },
       "El archivo consumo.dbf no tiene el campo tipsum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no picked file; otherwise one case's file would still be there for the
    // next.
    fs::remove(picked);
    c.write();
    // The session and its messages are shared by all cases, so both are cleared for the checks of
    // one message and of ended_early to concern this case only.
    folder.ui.messages.clear();
    folder.session.ended_early = false;
    ProcInmuni launcher(folder.session);
    launcher.ubicar(picked);
    ASSERT_EQ(folder.ui.messages.size(), 1u);
    EXPECT_TRUE(folder.ui.messages[0].text.starts_with(c.refusal)) << folder.ui.messages[0].text;
    EXPECT_NE(folder.ui.messages[0].text.find(picked.string()), std::string::npos) << folder.ui.messages[0].text;
    EXPECT_TRUE(folder.session.ended_early);
    EXPECT_FALSE(fs::exists(qota("dbfprocesar/jux/detalle_consumo_jux.DBF")));
  }
}

TEST_F(ProcInmuniTest, APickCancelledOrMadeBeforeTheExtractCopiesNothing) {
  ProcInmuni launcher(folder.session);
  const fs::path picked = folder.root() / "consumo.dbf";
  std::ofstream(picked) << "rows";
  launcher.ubicar(std::nullopt);
  // The picked file is no table either, yet the message must name the destination folder: the
  // absent folder is what gets reported, and it must not be created.
  launcher.ubicar(picked);
  ASSERT_EQ(folder.ui.messages.size(), 2u);
  EXPECT_EQ(folder.ui.messages[0].text, "Seleccione Archivo a Procesar");
  EXPECT_EQ(folder.ui.messages[0].title, "Aviso al usuario");
  EXPECT_NE(folder.ui.messages[1].text.find((folder.datos() / "QOTA_JUX/dbfprocesar/jux").string()), std::string::npos)
      << folder.ui.messages[1].text;
  EXPECT_FALSE(fs::exists(qota("dbfprocesar/jux")));
}

TEST_F(ProcInmuniTest, TheComparisonStepUpdatesTheVaricellaRowsOnce) {
  make_tree();
  // Expected at the end of the table only when no row has cod_medica 32251, as in the first case.
  // Where 32251 or 38268 is already present, its row only gets cpt 90716, and 30001 stays as it
  // was.
  const std::string added = "32251|90716|31|32251|VACUNA CON|0.00|1|1|VARICELA";
  const struct {
    std::vector<std::string> codes;
    std::vector<std::string> after;
  } cases[] = {
      {{"30001", "38268"},
       {"30001||31|30001|VACUNA|1.00|10|FCO|VACUNA 30001", "38268|90716|31|38268|VACUNA|1.00|10|FCO|VACUNA 38268", added}},
      {{"32251", "30001"},
       {"32251|90716|31|32251|VACUNA|1.00|10|FCO|VACUNA 32251", "30001||31|30001|VACUNA|1.00|10|FCO|VACUNA 30001"}},
      {{"38268", "32251"},
       {"38268|90716|31|38268|VACUNA|1.00|10|FCO|VACUNA 38268", "32251|90716|31|32251|VACUNA|1.00|10|FCO|VACUNA 32251"}},
  };
  for (const auto& c : cases) {
    medicamento(c.codes);
    ProcInmuni launcher(folder.session);
    // Answers are taken in order: the first call is refused, the second accepted.
    folder.ui.answers = {ui::Answer::No, ui::Answer::Yes};
    EXPECT_FALSE(launcher.procesar_comparativo());
    // The rows are already updated although the answer was No, so the update does not depend on
    // the confirmation. The second call must then find nothing more to change: no second 32251 row
    // is added.
    EXPECT_EQ(medicamento_rows(), c.after) << c.codes[0];
    EXPECT_TRUE(launcher.procesar_comparativo());
    EXPECT_EQ(medicamento_rows(), c.after) << c.codes[0];
  }
  const fixtures::RecordingUi::Message& asked = folder.ui.messages.back();
  EXPECT_EQ(asked.text,
            "Verfique que exista un unico archivo DBF en QOTA y Archivo JUX\nQu se muestra en el listado de este formulario. \n"
            "¿ Seguro de Procesar ?");
  EXPECT_EQ(asked.title, "Aviso al usaurio");
  EXPECT_EQ(asked.buttons, ui::Buttons::YesNoDefaultNo);
  // Nothing is left beside the rewritten table.
  EXPECT_EQ(std::distance(fs::directory_iterator(qota("dbfmaestra")), fs::directory_iterator()), 1);
}

TEST_F(ProcInmuniTest, TheComparisonFormsListCountsTheExtractsRows) {
  // The count line stands even without a file, giving seven lines where the launcher's own list
  // has six.
  EXPECT_EQ(comparison_file_list(folder.session.state, 0),
            (std::vector<std::string>{"ARCHIVO QOTA", kRule, "        cantidad de Registro :         0", "", "ARCHIVO JUX",
                                      kRule, ""}));
  make_tree();
  // Neither file is a table, so the count shown can only come from the argument. It is
  // right-aligned to ten characters after the colon: 1234567 follows three spaces, 0 follows nine.
  std::ofstream(qota("dbfprocesar/qota/infovalidado.dbf")) << "rows";
  std::ofstream(qota("dbfprocesar/jux/detalle_consumo_jux.DBF")) << "rows";
  const std::vector<std::string> list = comparison_file_list(folder.session.state, 1234567);
  ASSERT_EQ(list.size(), 9u) << ::testing::PrintToString(list);
  // Only the start of the line is compared, because the text after the name varies with the file.
  EXPECT_EQ(list[2].substr(0, 20), " - infovalidado.dbf ");
  EXPECT_EQ(list[3], "        cantidad de Registro :   1234567");
  EXPECT_EQ(list[7].substr(0, 27), " - detalle_consumo_jux.DBF ");
  EXPECT_EQ(list[8], "");
}

}  // namespace
}  // namespace vok::talvero::testing
