/*
 * Tests the evaluation that btnLocalizacion runs for the DISA chosen through ComboDisa_changed,
 * and write_generales, which extracts the failing records of the working table. The fixture
 * confirms September 2019, and the stages handed in only note that they ran, so the tests observe
 * what surrounds them: folders, messages, caption and enabled controls. A choice may stop
 * silently, be refused, skip to the reports because a complete result folder exists, or run the
 * stages and open the results window. The last tests cover failing stages and unsuitable month
 * tables.
 */
#include "quilmaro/shell/localizacion.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/shell/general.h"
#include "register/tables.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tests/support/file_bytes.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// Counts the regular files directly in the folder; sub-folders and what they hold add nothing. A
// missing folder throws, so a count of 0 also proves that the folder exists.
size_t files_in(const fs::path& folder) {
  size_t n = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

// A confirmed September 2019 whose records are all of PS CALLAO (DISA 07).
class LocalizacionTest : public OpenedQuilmaroTest {
 protected:
  // The base set-up has to come first, because confirm works on the opened session.
  void SetUp() override {
    OpenedQuilmaroTest::SetUp();
    confirm(9);
  }
  // Writes the month's two tables before it chooses year and month and presses the period button,
  // which needs them on disk. Month 9 of 2019, for example, gives voka0919.dbf and vok10919.dbf.
  void confirm(int month) {
    fixtures::write_month(base(), 2019, month, {fixtures::rec("cod_2000=000000101"), fixtures::rec("cod_2000=000000101")},
                          {fixtures::page("cod_2000=000000101")});
    ComboAnio_changed(session.state, "2019");
    ComboMes_changed(session.state, month);
    btnPeriodo(session);
  }
  // Stages that note their names and the caption they ran under, and leave a progress text
  // up as the real ones do.
  std::vector<PipelineStage> recording_stages() {
    std::vector<PipelineStage> stages;
    for (const char* name : {"Ejecutar_Integralidad", "Ejecutar_Consistencia"})
      stages.push_back({name, [this, name](Session& s) {
                          ran.push_back(std::string(name) + "|" + s.state.principal.Caption);
                          s.ui.status(std::string(name) + "....");
                        }});
    return stages;
  }
  // Makes the choice and presses the button, as a user would. Notes in ran and messages in ui pile
  // up over several calls unless the test clears them.
  void ok(std::string_view disa) {
    ComboDisa_changed(session.state, disa);
    btnLocalizacion(session, desktop, recording_stages());
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  fs::path calidad() const { return root() / "Tablas Calidad"; }
  // Holds for the September that SetUp confirms; a test that confirms another month has to name
  // its own folder.
  fs::path result_folder() const { return calidad() / "Setiembre2019"; }

  std::vector<std::string> ran;
};

TEST_F(LocalizacionTest, NoDisaChosenPreparesTheFoldersAndStopsSilently) {
  {
    // The added record has position 1, after the one already there, and is marked deleted, so
    // cie10.dbf must come out with one record. The block closes the exclusive table before the
    // button's code needs the file.
    dbf::Table tabdiag = dbf::Table::open(base() / "tabdiag.dbf", dbf::Access::Exclusive);
    tabdiag.append(tabdiag.blank_record());
    tabdiag.set_deleted(1, true);
  }
  file_bytes::write(calidad() / "temp/porDisa.dbf", "x");
  file_bytes::write(root() / "Temp/Libro1.xlsx", "x");
  file_bytes::write(root() / "Temp/sub/keep.txt", "x");

  ok("");

  const dbf::Table cie10 = dbf::Table::open(root() / "Tablas Diagnosticos_servicios/cie10.dbf", dbf::Access::ReadOnly);
  ASSERT_EQ(cie10.fields().size(), 2u);
  EXPECT_TRUE(dbf::equal_exact(cie10.fields()[0].name, "CODIGO"));
  EXPECT_TRUE(dbf::equal_exact(cie10.fields()[1].name, "DESCRIP"));
  ASSERT_EQ(cie10.record_count(), 1u);
  EXPECT_EQ(dbf::trim_right(cie10.row(0).text(cie10.field("codigo"))), "A000");
  EXPECT_EQ(files_in(calidad() / "temp"), 0u);
  EXPECT_EQ(files_in(root() / "Temp"), 0u);
  // Only files lying directly in Temp are deleted; a sub-folder keeps its content.
  EXPECT_TRUE(fs::exists(root() / "Temp/sub/keep.txt"));
  // Result and export folders are made even though the run stops for want of a DISA.
  EXPECT_TRUE(fs::is_directory(result_folder()));
  EXPECT_TRUE(fs::is_directory(root() / "Exportados/Setiembre2019"));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(ran.empty());
  // The group stays enabled, so the user can still choose a DISA and press the button again.
  EXPECT_TRUE(session.state.principal.contLocalizacion_enabled);
  EXPECT_EQ(desktop.coberturas, 0);
}

TEST_F(LocalizacionTest, ARefusedDisaCanBeFollowedByOneThatIsEvaluated) {
  const std::string voka = file_bytes::read(base() / "voka0919.dbf");
  const std::string vok1 = file_bytes::read(base() / "vok10919.dbf");
  // This leftover and the one in VOK_TEMP must be gone after the accepted run; the file counts
  // further down check that.
  file_bytes::write(result_folder() / "vok_inner.dbf", "old");
  file_bytes::write(base() / "VOK_TEMP/voka0919_temp.dbf", "x");

  // The month's records all belong to DISA 07, so 34 does not fit them and is refused.
  ok("34");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kLocalizacionIncorrecta);
  EXPECT_EQ(ui.messages[0].title, "Datos de Localización incorrectos");
  EXPECT_EQ(ui.messages[0].icon, ui::Icon::Exclamation);
  const State& s = session.state;
  // A refusal empties the choice but leaves the controls enabled, which is what makes the second
  // attempt below possible.
  EXPECT_TRUE(s.principal.ComboDisa.empty());
  EXPECT_TRUE(s.principal.contLocalizacion_enabled && s.principal.ComboDisa_enabled && s.principal.btnLocalizacion_enabled);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(s.default_folder.empty());
  EXPECT_EQ(desktop.coberturas, 0);

  // Drops the refusal's message, so that the two boxes of the accepted run are the whole list.
  ui.messages.clear();
  ok("07");
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string(kSeRealizaEvaluacion), std::string(kRevisionConcluida)}));
  EXPECT_EQ(ui.messages[0].title, "Aviso.");
  EXPECT_EQ(ui.messages[1].title, "Revisión completada");
  EXPECT_EQ(ui.messages[1].icon, ui::Icon::Information);
  EXPECT_EQ(ui.messages[1].status_beside, "");  // the last stage's text went with the evaluation
  const std::string processing = std::string(kCaption) + " (PROCESANDO...) ";
  // The caption noted by each stage shows that the processing text was up while they ran; the next
  // check shows that it was taken down afterwards.
  EXPECT_EQ(ran, (std::vector<std::string>{"Ejecutar_Integralidad|" + processing, "Ejecutar_Consistencia|" + processing}));
  EXPECT_EQ(s.principal.Caption, kCaption);
  EXPECT_FALSE(s.principal.contLocalizacion_enabled || s.principal.ComboDisa_enabled || s.principal.btnLocalizacion_enabled);
  EXPECT_EQ(s.niveladmin, 1);
  EXPECT_TRUE(s.banderadisa);
  EXPECT_FALSE(s.banderatekar || s.flagcobertura);
  EXPECT_EQ(s.rutacalidad, "C:\\vok_\\Tablas Calidad\\Setiembre2019\\");
  EXPECT_EQ(s.default_folder, "C:\\vok_\\");
  EXPECT_EQ(desktop.coberturas, 1);  // the results window opens last
  EXPECT_EQ(files_in(result_folder()), 0u);  // emptied; stages that write nothing leave nothing
  EXPECT_EQ(files_in(base() / "VOK_TEMP"), 0u);
  // The month's tables in the base folder must keep every byte through the evaluation.
  EXPECT_EQ(file_bytes::read(base() / "voka0919.dbf"), voka);
  EXPECT_EQ(file_bytes::read(base() / "vok10919.dbf"), vok1);
  EXPECT_TRUE(fs::exists(base() / "voka0919_original.dbf") && fs::exists(base() / "vok10919_original.dbf"));

  // A second month of the same run: its own result and export folders beside the first.
  desktop.chosen = "C:\\VOK\\VOKV4\\VOKDAT\\";
  // The second month goes through the whole path again in the same session: folder, period, then
  // DISA.
  cmdRuta(session, desktop);
  confirm(10);
  ok("07");
  EXPECT_EQ(session.state.rutaexportados, "C:\\vok_\\Exportados\\Octubre2019\\");
  EXPECT_TRUE(fs::is_directory(root() / "Exportados/Octubre2019"));
  EXPECT_TRUE(fs::is_directory(root() / "Exportados/Setiembre2019"));
}

TEST_F(LocalizacionTest, OnlyAFolderOfFortyTwoWholeFilesWithEveryTableIsSkipped) {
  struct Case {
    std::string name;
    std::vector<std::string> extra;   // besides the 41 tables of a complete evaluation
    std::string left_out;             // one of them missing
    bool skipped;
    std::string cut = "";             // one whose file ends before its last counted record
  };
  // A complete evaluation has 41 tables, and one extra makes the 42 that allow a skip. Both extras
  // make 43, so the folder is evaluated again. With Anemia.dbf left out the count is back at 42,
  // but a required table is missing. The three cut cases also count 42 files and fail because one
  // of them is not whole.
  const std::vector<Case> cases = {
      {"complete", {}, "", false},
      {"with DNI_Edad1", {"DNI_Edad1.dbf"}, "", true},
      {"with tabla1", {"tabla1.dbf"}, "", true},
      {"with both", {"DNI_Edad1.dbf", "tabla1.dbf"}, "", false},
      {"a table short", {"DNI_Edad1.dbf", "tabla1.dbf"}, "Anemia.dbf", false},
      {"a result table cut short", {"tabla1.dbf"}, "", false, "vok_inic.dbf"},
      {"the working table cut short", {"tabla1.dbf"}, "", false, "voka0919.dbf"},
      {"an extra table cut short", {"tabla1.dbf"}, "", false, "tabla1.dbf"},
  };
  for (const Case& c : cases) {
    // Each case builds its folder from nothing, since the count of files decides the outcome.
    fs::remove_all(result_folder());
    fs::create_directories(result_folder());
    std::vector<std::string> names = {"voka0919.dbf"};
    for (std::string_view t : kResultTables) names.push_back(std::string(t) + ".dbf");
    names.insert(names.end(), c.extra.begin(), c.extra.end());
    // Each record takes 5 bytes, the deletion mark and four characters. The cut of 3 bytes below
    // therefore reaches into the second record, even if an end mark follows it.
    for (const std::string& n : names)
      if (n != c.left_out) fixtures::write_table(result_folder() / n, {dbf::FieldDef::character("t", 4)}, {"a", "b"});
    if (!c.cut.empty()) fs::resize_file(result_folder() / c.cut, fs::file_size(result_folder() / c.cut) - 3);
    file_bytes::write(result_folder() / "sub/x.dbf", "t");  // a sub-folder does not count
    // An accepted run leaves the group disabled, so it is switched on again for each case.
    session.state.principal.contLocalizacion_enabled = true;
    ui.messages.clear();
    ran.clear();
    ok("07");
    ASSERT_FALSE(ui.messages.empty()) << c.name;
    EXPECT_EQ(ui.messages[0].text, c.skipped ? kPasamosAReportes : kSeRealizaEvaluacion) << c.name;
    EXPECT_EQ(ran.empty(), c.skipped) << c.name;
    // A skipped folder keeps its 42 files. Otherwise it is emptied, and as the stages here write
    // nothing, it stays at 0.
    EXPECT_EQ(files_in(result_folder()), c.skipped ? kSkipFileCount : 0u) << c.name;
    EXPECT_EQ(session.state.default_folder, "C:\\vok_\\") << c.name;
  }
}

TEST_F(LocalizacionTest, AFailedStageEndsTheEvaluationUnderTheErrorBox) {
  int launches = 0;
  Program program(session, desktop, [&] { ++launches; });
  std::vector<PipelineStage> stages = recording_stages();
  // The failing stage goes between the two that take notes, so one note must be there and the
  // second must not.
  stages.insert(stages.begin() + 1, {"Ejecutar_Falla", [](Session&) { throw std::runtime_error("roto"); }});
  ComboDisa_changed(session.state, "07");
  // The first answer closes the notice that the evaluation starts, and the second is for the error
  // box, where Ignore lets the program go on.
  ui.answers = {ui::Answer::Ok, ui::Answer::Ignore};
  // The stage's exception does not reach the test: run_command turns it into an error box and
  // returns false.
  EXPECT_FALSE(program.run_command("btnLocalizacion", [&] { btnLocalizacion(session, desktop, stages); }));
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].text, kSeRealizaEvaluacion);
  // The box must tell both which stage failed and the text of its exception.
  EXPECT_NE(ui.messages[1].text.find("Ejecutar_Falla"), std::string::npos) << ui.messages[1].text;
  EXPECT_NE(ui.messages[1].text.find("roto"), std::string::npos);
  EXPECT_EQ(ran.size(), 1u);  // the stage after the failed one never ran
  // The caption is put back even though the evaluation was left by an exception.
  EXPECT_EQ(session.state.principal.Caption, kCaption);
  EXPECT_FALSE(program.aborted());
}

TEST_F(LocalizacionTest, GeneralesHoldsTheWorkingRecordsThatFailed) {
  // No evaluation has run in this test, so the result folder that write_generales reads from and
  // writes to is set by hand.
  session.state.rutacalidad = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
  write_generales(session);
  EXPECT_FALSE(fs::exists(result_folder() / "Generales.dbf"));  // no working table yet

  const std::vector<dbf::FieldDef> fields = {dbf::FieldDef::character("cod_2000", 9),
                                             dbf::FieldDef::character("fichafam", 10),
                                             dbf::FieldDef::numeric("sw", 1), dbf::FieldDef::numeric("t_error001", 1)};
  fs::create_directories(result_folder());
  // Field sw alone decides: HC3 is taken although its t_error001 is 0, and HC2 is left out with sw
  // at 0. HC4 has sw at 1 but is marked deleted below, so HC1 and HC3 remain.
  fixtures::write_table(result_folder() / "voka0919.dbf", fields,
                        {"000006208|HC1|1|1", "000006208|HC2|0|0", "000006208|HC3|1|0", "000006208|HC4|1|1"});
  dbf::Table working = dbf::Table::open(result_folder() / "voka0919.dbf", dbf::Access::Exclusive);
  working.set_deleted(3, true);
  write_generales(session);

  const dbf::Table generales = dbf::Table::open(result_folder() / "Generales.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(generales.format(), dbf::Format::FoxPro);
  // Generales.dbf must have the very layout of the working table, with the same fields in the same
  // order.
  EXPECT_EQ(generales.fields(), working.fields());
  std::vector<std::string> fichas;
  generales.scan([&](const dbf::Row& r) { fichas.emplace_back(dbf::trim_right(r.text(generales.field("fichafam")))); });
  EXPECT_EQ(fichas, (std::vector<std::string>{"HC1", "HC3"}));
}

// A null field of a failing row comes out null and emptied, whatever bytes it held.
TEST_F(LocalizacionTest, GeneralesEmptiesTheNullFieldsOfTheRowsItCopies) {
  session.state.rutacalidad = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
  const std::vector<dbf::FieldDef> fields = {dbf::FieldDef::character("fichafam", 10),
                                             dbf::FieldDef::character("ambito", 2).as_nullable(),
                                             dbf::FieldDef::numeric("sw", 1)};
  fs::create_directories(result_folder());
  {
    dbf::Table working = dbf::Table::create(result_folder() / "voka0919.dbf", fields, {.format = dbf::Format::FoxPro});
    const dbf::Field ficha = working.field("fichafam"), ambito = working.field("ambito"), sw = working.field("sw");
    for (const auto& [text, value, null, failed] : {std::tuple{"HC1", "U", false, 1}, {"HC2", "XX", true, 1},
                                                    {"HC3", "R", false, 0}}) {
      dbf::RecordBuffer record = working.blank_record();
      record.set_text(ficha, text);
      // The flag is set before the text, so that XX is in the record whatever set_null does to the
      // bytes. The record then holds a null field with content, which is the case under test.
      if (null) record.set_null(ambito, working.null_flags_field(), true);
      record.set_text(ambito, value);  // for HC2, bytes left behind a null flag
      record.set_number(sw, failed);
      working.append(record);
    }
    // Puts the records on disk, and the end of the block closes the table, before write_generales
    // opens the file by its path.
    working.flush();
  }
  write_generales(session);

  const dbf::Table generales = dbf::Table::open(result_folder() / "Generales.dbf", dbf::Access::ReadOnly);
  const dbf::Field ambito = generales.field("ambito");
  std::vector<std::string> rows;
  generales.scan([&](const dbf::Row& r) {
    const std::string ficha(dbf::trim_right(r.text(generales.field("fichafam"))));
    rows.push_back(ficha + "|" + std::string(r.text(ambito)) + "|" +
                   (r.is_null(ambito, generales.null_flags_field()) ? "null" : "-"));
  });
  // U comes back padded to the field's width of 2. For HC2 the XX has become two blanks and the
  // flag is still set, and HC3 is absent because its sw is 0.
  EXPECT_EQ(rows, (std::vector<std::string>{"HC1|U |-", "HC2|  |null"}));
}

TEST_F(LocalizacionTest, ARecordTableLaidOutOtherwiseSinceConfirmarIsRefusedBeforeAnyWork) {
  // A result folder of an earlier evaluation: the refusal leaves it as it was.
  file_bytes::write(result_folder() / "Generales.dbf", "earlier");
  // The first layout has lost the name codigo1. The second still has every name but in another
  // order, so looking fields up by name would not notice it.
  for (const std::vector<dbf::FieldDef>& fields :
       {fixtures::voka_fields_renamed("codigo1", "codigo_1"), fixtures::voka_fields_swapped("codigo1", "codigo2")}) {
    // Rewrites the month that SetUp has already confirmed, so the change can only be found when
    // the button is pressed. The second table keeps its usual layout, which leaves voka0919.dbf as
    // the one to be named.
    fixtures::write_month_laid_out(base(), 2019, 9, {fixtures::rec("cod_2000=000000101")},
                                   {fixtures::page("cod_2000=000000101")}, fields, reg::vok1_fields());
    ComboDisa_changed(session.state, "07");
    try {
      btnLocalizacion(session, desktop, recording_stages());
      ADD_FAILURE() << "not refused";
    } catch (const RefusedTable& refused) {
      EXPECT_NE(refused.refusal.find("voka0919.dbf"), std::string::npos) << refused.refusal;
      EXPECT_NE(refused.refusal.find("codigo1"), std::string::npos) << refused.refusal;
    }
    EXPECT_TRUE(ran.empty());
    // The single file is the earlier Generales.dbf: the refusal comes before the result folder is
    // emptied.
    EXPECT_EQ(files_in(result_folder()), 1u);
    EXPECT_EQ(file_bytes::read(result_folder() / "Generales.dbf"), "earlier");
    EXPECT_TRUE(session.state.principal.btnLocalizacion_enabled);  // the DISA was not accepted
  }
}

TEST_F(LocalizacionTest, AMissingMonthTableIsNamed) {
  // The table is removed after the period was confirmed, so btnLocalizacion itself has to notice
  // that it is gone, before any stage runs.
  fs::remove(base() / "voka0919.dbf");
  ComboDisa_changed(session.state, "07");
  EXPECT_THROW(btnLocalizacion(session, desktop, recording_stages()), MissingFile);
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace vok::quilmaro::testing
