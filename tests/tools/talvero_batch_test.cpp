// The headless driver end to end: a fresh program folder, a register month, the import.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "platform/dbf/table.h"
#include "platform/files/byte_io.h"
#include "platform/files/resolve.h"
#include "register/marker.h"
#include "tests/support/english_words.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// The table object is a temporary that ends with the call, so no test still holds a table when it
// starts the next driver run.
uint32_t rows_of(const fs::path& table) { return dbf::Table::open(table, dbf::Access::ReadOnly).live_count(); }

// GoogleTest builds a new fixture object for each test, so every test has a `tmp` of its own
// holding the register month that SetUp writes. Within a test, what one batch() leaves in the
// program folder is what the next one starts from: an import, a saved setting or a damaged file
// carries over.
class TalveroBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Runs before write_month, which writes March 2019 again with its own four records: the import
    // test counts 4, not 20. In the other order the expected counts of the tests would not hold.
    synth::write_register(register_folder(), {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
    using fixtures::page;
    using fixtures::rec;
    // Four records of which three fail: no page, a person of age 0, bad conditions and ethnicity.
    fixtures::write_month(register_folder(), 2019, 3,
                          {rec("dia=15 edad=25 tip_edad=A fi=1", {"DZ001     "}), rec("dia=15 num_pag=2"),
                           rec("dia=15 edad=0"), rec("dia=15 establec=X servicio=Q et=")},
                          {page("num_pag=1 plaza=12345678901 cod_servsa=301101")});
  }

  fs::path register_folder() const { return tmp / "VOKDAT"; }
  // SetUp puts nothing here, so the first batch() of a test finds no installation and lays one
  // out.
  fs::path program() const { return tmp / "talvero"; }

  // `words` reach the driver in the order given. The result holds the exit status and the printed
  // text; whatever else a test wants to know it reads from the files under `tmp`.
  fixtures::ProcessResult batch(const std::vector<std::string>& words) { return fixtures::run_talvero_batch(tmp, words); }

  fixtures::TempFolder tmp;
};

TEST_F(TalveroBatch, ImportsAMonthIntoAFreshProgramFolder) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  const fixtures::ProcessResult first = batch({setting, "import", "2019", "03"});
  ASSERT_EQ(first.status, 0) << first.out;
  // The counts trace to SetUp's four records. The one with num_pag=2 finds no page, as the only
  // page has num_pag=1; the one with edad=0 fails on its age; the last has three faults at once
  // (establec=X, servicio=Q, an empty et), so `Otros Errores` says 3. That makes 1 + 1 + 3 = 5
  // errors but 3 discarded records, since a record is discarded once however many faults it has.
  for (const char* line : {"Terminado la reindexacion de tablas\n", "TOTAL:          4. Registros VokA\n",
                           "---> Errores en Plaza   :          1.\n", "---> Errores en Edad    :          1.\n",
                           "---> Otros Errores      :          3. (Financiador, Etnia, Establec, Servicio)\n",
                           "Registros Descartados :          3.\n", "El proceso ha concluido satisfactoriamente\n"}) {
    // Looks for the line anywhere in the output, so neither the order of the lines nor other text
    // between them matters.
    EXPECT_NE(first.out.find(line), std::string::npos) << line << "\nin:\n" << first.out;
  }
  EXPECT_TRUE(fs::exists(program() / "Datos" / "ByPass.dbf"));  // laid out as a fresh installation
  // Four records read less the three discarded.
  EXPECT_EQ(rows_of(program() / "2019" / "vok_2019.dbf"), 1u);
  // The record that was kept has a single code, DZ001, and so a single row here.
  EXPECT_EQ(rows_of(program() / "2019" / "cod_2019.dbf"), 1u);
  EXPECT_TRUE(fs::exists(program() / "2019" / "for_2019.dbf"));

  // The setting was saved; importing the month again leaves its record once.
  ASSERT_EQ(batch({"import", "2019", "03"}).status, 0);
  // An import that only added rows would show 2 here and in the code table.
  EXPECT_EQ(rows_of(program() / "2019" / "vok_2019.dbf"), 1u);
  EXPECT_EQ(rows_of(program() / "2019" / "cod_2019.dbf"), 1u);
}

TEST_F(TalveroBatch, RunsAReportAtAChosenScopeIntoAWorkbook) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  // The report reads the year's tables in the program folder, so the import goes first; a year
  // that was not imported ends with status 3, as the exit status test shows for 2018.
  ASSERT_EQ(batch({setting, "import", "2019", "03"}).status, 0);
  const fs::path book = tmp / "attendance.xlsx";
  const std::vector<std::string> period = {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019"};
  std::vector<std::string> words = period;
  words.insert(words.end(), {"--out", book.string(), "run", "r_gene11", "A"});
  const fixtures::ProcessResult run = batch(words);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Listo....\n"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::exists(book));  // the whole scope's sheet is written even without records

  // Starts again from `period`, or the --out and the command of the run before would still be in
  // the list.
  words = period;
  words.insert(words.end(), {"--scope", "2", "01", "run", "r_gene11", "C"});
  EXPECT_EQ(batch(words).status, 0);

  words = period;
  words.insert(words.end(), {"--scope", "2", "99", "run", "r_gene11", "A"});
  EXPECT_EQ(batch(words).status, 2);  // no DISA 99
  // No period is given: a module name the driver does not know is a usage error by itself.
  EXPECT_EQ(batch({"run", "r_nada"}).status, 2);

  // Options after the command, as before it.
  words = {"run", "r_gene11", "A", "--out", (tmp / "after.xlsx").string()};
  // The settings come last, behind --out and its value. The report's own argument is still just A,
  // and the period is picked up from after it.
  words.insert(words.end(), period.begin(), period.end());
  const fixtures::ProcessResult after = batch(words);
  EXPECT_EQ(after.status, 0);
  EXPECT_NE(after.out.find("Listo....\n"), std::string::npos) << after.out;
}

TEST_F(TalveroBatch, RunsThe2013EquivalenceAndSaysWhatItDid) {
  using fixtures::rec;
  // January is the one month of 2013 that gets a file. The digits in a table's name are the month
  // and then the year, so the run misses VOKA0213 for February and so on up to VOKA1213 for
  // December.
  fixtures::write_month(register_folder(), 2013, 1, {rec("", {"DZ240     "})}, {});
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  const fixtures::ProcessResult run = batch({setting, "run", "equivale2013"});
  ASSERT_EQ(run.status, 0) << run.out;
  // For a missing month the message stands twice in a row, and both lines are part of what is
  // expected.
  EXPECT_NE(run.out.find("No existe el archivo VOKA0213.dbf\nNo existe el archivo VOKA0213.dbf\n"), std::string::npos)
      << run.out;
  // December's line shows that the missing months before it did not stop the run.
  EXPECT_NE(run.out.find("No existe el archivo VOKA1213.dbf\n"), std::string::npos) << run.out;
  // The second run below names this file as its reason for calling the month converted already.
  EXPECT_TRUE(fs::exists(register_folder() / "voka0113_old.dbf"));
  const fixtures::ProcessResult again = batch({setting, "run", "equivale2013"});
  EXPECT_NE(again.out.find("El archivo VOKA0113.dbf ya fue convertido (existe VOKA0113_old.dbf)"), std::string::npos)
      << again.out;
}

TEST_F(TalveroBatch, TheNextStartClosesAMonthTableAKilledRunLeftMarkedOpen) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  // Lays out the program folder, where the note below has to go, and saves the register path, so
  // the later run needs no setting.
  ASSERT_EQ(batch({setting, "rebuild"}).status, 0);
  const fs::path voka = register_folder() / "voka0319.dbf";
  // Read before the byte is overwritten, since it is both what the note must hold and what the
  // check at the end compares with.
  const char closed = file_bytes::read(voka)[0];
  // What an import killed while it read the month leaves: the table open, its note kept.
  ASSERT_TRUE(files::write_byte(voka, 0, reg::kMarkerOpenDbase));
  // The note gives the table, the marker put on it and the byte to put back. The cast keeps that
  // byte in the range 0 to 255, as a plain char may be signed.
  file_bytes::write(program() / std::string(reg::kMarkerJournalName),
                    reg::MarkerJournal::line(voka, reg::kMarkerOpenDbase, static_cast<uint8_t>(closed)));
  // The repair comes with a rebuild here, a command other than the import that broke off.
  const fixtures::ProcessResult run = batch({"rebuild"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(file_bytes::read(voka)[0], closed);
  EXPECT_NE(run.out.find("Se restableció el primer byte de " + voka.string() +
                         ", que una ejecución interrumpida dejó marcada como abierta\n"),
            std::string::npos)
      << run.out;
  // The note goes once the byte is back; left there, it would still tell of an unfinished run.
  EXPECT_FALSE(fs::exists(program() / std::string(reg::kMarkerJournalName)));
}

// r_gene13 in every variant: each workbook opens in an independent reader (Debian's
// python3-openpyxl), its sheets named by their number and unit, with the captions of rows 7
// and 8; an unknown variant writes no workbook.
TEST_F(TalveroBatch, RunsEveryVariantOfTheAttendanceByAgeGroupReport) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "import", "2019", "03"}).status, 0);
  // `row8` is the six cells of row 8 joined by '|', the same number of columns that
  // first_sheet_captions is asked for below.
  const struct {
    const char* variant;
    const char* row8;
  } cases[] = {
      {"A", "UBIGEO|DISTRITO DE PROCEDENCIA|ATENDIDO|ATENCION|ATENDIDO|ATENCION"},
      {"B", "Nro|PERTENECIA ETNICA|ATENDIDO|ATENCION|ATENDIDO|ATENCION"},
      {"C", "CODIGO|UNIDADES PRESTADORAS DE SALUD|ATENDIDO|ATENCION|ATENDIDO|ATENCION"},
      {"D", "CODIGO|ACTIVIDAD|ELABORADO|EJECUTADO|ELABORADO|EJECUTADO"},
  };
  for (const auto& c : cases) {
    // Each variant gets a file name of its own, so a workbook left by the variant before can't
    // pass for this one's.
    const fs::path book = tmp / fmt::format("gene13{}.xlsx", c.variant);
    const fixtures::ProcessResult run = batch({"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_gene13",
                                               c.variant, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    // Gives three lines: the sheet's name, then rows 7 and 8 with their cells joined by '|'. In
    // row 7 `||TOTAL||` means that cells 1 and 2 are empty, TOTAL is in the third and the fourth
    // is empty, which puts it above the first pair of counts in row 8, such as ATENDIDO and
    // ATENCION.
    const std::vector<std::string> lines = fixtures::first_sheet_captions(book, 6);
    // An ASSERT, because the checks below index lines[0] to lines[2] and would read past the end
    // of a shorter list.
    ASSERT_EQ(lines.size(), 3u) << c.variant;
    EXPECT_TRUE(lines[0].starts_with("0 ")) << c.variant << ": " << lines[0];
    EXPECT_TRUE(lines[1].starts_with("||TOTAL||")) << c.variant << ": " << lines[1];
    EXPECT_EQ(lines[2], c.row8) << c.variant;
  }
  const fs::path unknown = tmp / "gene13E.xlsx";
  EXPECT_EQ(batch({"run", "r_gene13", "E", "--out", unknown.string()}).status, 2);  // no such variant
  EXPECT_FALSE(fs::exists(unknown));
}

// Each way a command ends early tells it by its status and its first words: an argument a
// module does not take, the equivalence table missing or with a code twice, a file that is
// no consumption table (nothing copied), and a report without a unit that has records.
TEST_F(TalveroBatch, EveryEndingTellsItsStatusAndSaysWhy) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "import", "2019", "03"}).status, 0);
  const std::vector<std::string> period = {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019"};
  ASSERT_EQ(batch({period[0], period[1], "reconcile", "extract"}).status, 0);
  const fs::path datos = program() / "Datos";
  // Where `reconcile consumption` would put the table it is given. The loop checks after each case
  // that nothing is there.
  const fs::path taken = datos / "QOTA_JUX" / "dbfprocesar" / "jux" / "detalle_consumo_jux.DBF";
  const fs::path text = tmp / "consumo.dbf";
  // The stream is a temporary, so the 8 bytes are written and the file is closed before the driver
  // opens it. A dBASE header alone takes 32 bytes, so this can't be read as a table.
  std::ofstream(text) << "8 bytes!";
  // The cases run in this order on one program folder, and what `before` does stays done: the
  // third removes equivale2013.dbf and the fourth writes a new one. Where there is nothing to
  // prepare, `before` is an empty lambda, since calling an empty std::function throws. Status 2
  // answers words the driver does not take, 3 a file it can't use, and 0 a report that had nothing
  // to write.
  const struct {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> words;
    int status;
    std::string says;
  } cases[] = {
      {"a variant the report lacks", [] {}, {"run", "r_gene11", "Z"}, 2, "el módulo r_gene11 no admite el argumento \"Z\""},
      {"an argument to a report without any", [] {}, {"run", "r_prof_40b", "A"}, 2,
       "el módulo r_prof_40b no admite el argumento \"A\""},
      {"no equivalence table", [&] { fs::remove(datos / "equivale2013.dbf"); }, {"run", "equivale2013"}, 3,
       "No existe el archivo equivale2013.dbf"},
      {"an old code twice",
       [&] {
         // Both rows have Z240 as codigo_a but differ in codigo_n, 90713 and 90712, so the old
         // code has no single new one.
         fixtures::write_table(datos / "equivale2013.dbf",
                               {dbf::FieldDef::character("codigo_a", 6), dbf::FieldDef::character("codigo_n", 6)},
                               {"Z240|90713", "Z240|90712"});
       },
       {"run", "equivale2013"}, 3, "El código Z240 figura más de una vez en equivale2013.dbf"},
      {"a consumption file that does not exist", [] {}, {"reconcile", "consumption", (tmp / "nada.dbf").string()}, 3,
       "No existe el archivo nada.dbf"},
      {"a text for a consumption table", [] {}, {"reconcile", "consumption", text.string()}, 3,
       "No se puede leer el archivo consumo.dbf"},
      {"a report without records in its scope", [] {}, {"--scope", "2", "01", period[0], period[1], "run", "r_gene13", "D"}, 0,
       "No se escribió ningún libro: ninguna unidad del ámbito tiene registros"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    const fixtures::ProcessResult r = batch(c.words);
    EXPECT_EQ(r.status, c.status) << r.out;
    // Searches both streams together, so a case need not say which of them its message goes to.
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_FALSE(fs::exists(taken));
  }
}

// A folder that holds none of the register's catalogs is named at once and changes nothing.
TEST_F(TalveroBatch, ARebuildOverAFolderWithoutTheRegisterChangesNothing) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "import", "2019", "03"}).status, 0);
  const fs::path empty = tmp / "vacia";
  fs::create_directory(empty);
  // Maps each file's path under Datos to its bytes, so comparing two snapshots shows a changed, an
  // added or a removed file alike. The map sorts by path, as the iterator gives the entries in no
  // fixed order. The settings file talvero.mem stands above Datos and is not compared.
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(program() / "Datos"))
      if (e.is_regular_file()) files[e.path().string()] = file_bytes::read(e.path());
    return files;
  };
  const auto before = contents();
  const fixtures::ProcessResult r = batch({"_vmpathvokdat=" + empty.string() + "/", "rebuild"});
  EXPECT_EQ(r.status, 3) << r.out;
  // Compared whole, not searched: no other line may come before or after it, such as the closing
  // line of a finished rebuild.
  EXPECT_EQ(r.out, "La carpeta " + empty.string() + "/ no tiene ninguna tabla del VOK: no se cambió ninguna tabla\n");
  EXPECT_EQ(contents(), before);
}

TEST_F(TalveroBatch, RejectsWhatItCannotRun) {
  // The words are judged first: none of these four calls names a register folder, and each still
  // ends as a usage error.
  EXPECT_EQ(batch({"report"}).status, 2);
  EXPECT_EQ(batch({"import", "19", "3"}).status, 2);
  EXPECT_EQ(batch({"_vmnada=1", "rebuild"}).status, 2);
  const fixtures::ProcessResult unknown = batch({"rebuild", "--outt", "x.xlsx"});
  EXPECT_EQ(unknown.status, 2);
  // The same command with a known setting succeeds, so the 2 of the two calls above came from
  // `_vmnada` and `--outt`, not from `rebuild`.
  EXPECT_EQ(batch({"_vmpathvokdat=" + register_folder().string() + "/", "rebuild"}).status, 0);
}

// 0 when the command did its work, 3 when it ended on one of the program's own messages,
// 2 for a usage error; a refused year touches nothing.
TEST_F(TalveroBatch, ItsExitStatusTellsWhetherTheCommandDidItsWork) {
  const std::string register_setting = "_vmpathvokdat=" + register_folder().string() + "/";
  const std::string nowhere = "_vmpathvokdat=" + (tmp / "nowhere").string() + "/";
  const fs::path incomplete = tmp / "INCOMPLETE";
  // Without the recursive option, fs::copy takes the files of the folder itself and not what its
  // subfolders hold.
  fs::copy(register_folder(), incomplete);
  fs::remove(incomplete / "capitulo.dbf");
  // An empty `line` is found at position 0 of any text, so the case for month 13 checks the status
  // alone. 13 is no month and a usage error, while 04 is a month without a file and gets 3. The
  // year 0000 has its four digits and is refused by the limit of 2010, also with 3, where the year
  // 19 gets 2. The last case runs from December 2019 to January 2020 and fails because both dates
  // must fall in one year.
  const struct {
    std::vector<std::string> words;
    int status;
    const char* line;
  } cases[] = {
      {{register_setting, "import", "0000", "03"}, 3, "El año no puede ser menor al año 2010\n"},
      {{register_setting, "import", "2099", "03"}, 3, "El año no puede ser superior al año actual\n"},
      {{register_setting, "import", "2019", "13"}, 2, ""},
      {{register_setting, "import", "2019", "04"}, 3, "No existe el archivo VOKA0419.dbf\n"},
      {{nowhere, "import", "2019", "03"}, 3, "No existe la carpeta "},
      {{nowhere, "rebuild"}, 3, "No existe la carpeta "},
      {{"_vmpathvokdat=" + incomplete.string() + "/", "rebuild"}, 3, "capitulo.dbf"},
      {{register_setting, "rebuild"}, 0, "Terminado la reindexacion de tablas\n"},
      {{"_vmfechaini=01-03-2018", "_vmfechafin=31-03-2018", "run", "r_gene11", "A"}, 3,
       "El Año 2018, no ha sido importado ni procesado\n"},
      {{"_vmfechaini=01-12-2019", "_vmfechafin=31-01-2020", "run", "r_gene11", "A"}, 3,
       "La Fecha Final, no corresponde con el año\n"},
  };
  for (const auto& c : cases) {
    const fixtures::ProcessResult run = batch(c.words);
    const std::string what = fmt::format("{}", fmt::join(c.words, " "));
    EXPECT_EQ(run.status, c.status) << what << "\n" << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << what << "\n" << run.out;
  }
  EXPECT_FALSE(fs::exists(program() / "0000"));
  EXPECT_FALSE(fs::exists(program() / "2099"));
}

// An error of the table engine or of a formula read from a table is printed as the error box
// says it: in Spanish, naming the file.
TEST_F(TalveroBatch, AnErrorOfATableOrAFormulaIsPrintedInSpanish) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "rebuild"}).status, 0);
  // The expected message takes the file's name from this path, so it follows the spelling that
  // resolve() returns, not the one written here.
  const fs::path month = files::resolve(register_folder() / "VOKA0319.dbf");
  const std::string month_bytes = file_bytes::read(month);
  const fs::path bypass = program() / "Datos" / "ByPass.dbf";
  const std::string bypass_bytes = file_bytes::read(bypass);
  // Cut to 20 bytes, the month is shorter than the 32 of a dBASE header, and the message gives
  // that length. The row of the second case is split at '|': its fifth cell, formula1, is `ed = =
  // 1`, where a value must follow the first '=' and another '=' comes instead.
  const struct {
    const char* name;
    std::function<void()> damage;
    std::string said;
  } cases[] = {
      {"truncated month header", [&] { file_bytes::write(month, month_bytes.substr(0, 20)); },
       month.filename().string() + ": el archivo es demasiado corto para la cabecera de una tabla (20 bytes)"},
      {"bad formula in ByPass",
       [&] {
         fixtures::write_table(bypass,
                               {dbf::FieldDef::character("codigo", 6), dbf::FieldDef::character("repo_cod", 6),
                                dbf::FieldDef::numeric("repo_row", 2), dbf::FieldDef::numeric("repo_col", 2),
                                dbf::FieldDef::character("formula1", 200), dbf::FieldDef::character("excepcion", 200),
                                dbf::FieldDef::numeric("n_dxs", 1), dbf::FieldDef::numeric("valor", 1)},
                               {"Z001|F01|1|2|ed = = 1||1|0"});
       },
       "ByPass.dbf: fila 1: la fórmula formula1 \"ed = = 1\" no es válida: se esperaba un valor y se encontró '='"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const fixtures::ProcessResult run = batch({setting, "import", "2019", "03"});
    // Puts back both files, whichever the case damaged, so the next case meets its own damage and
    // no other.
    file_bytes::write(month, month_bytes);
    file_bytes::write(bypass, bypass_bytes);
    // Such an error ends with 1, apart from the 3 of the program's own messages.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
    std::string shown = run.out;
    // Takes the temporary path out of the text, since a folder name in it could hold an English
    // word. The search starts over after each erase and ends when no copy is left; the path must
    // not be empty, as an empty text would be found for ever.
    for (size_t at; (at = shown.find(tmp.path().string())) != std::string::npos;) shown.erase(at, tmp.path().string().size());
    EXPECT_EQ(fixtures::english_word_in(shown), "") << run.out;
  }
}

TEST_F(TalveroBatch, ASettingsFileThatCantBeWrittenIsAMessage) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "rebuild"}).status, 0);
  // Where the settings file stands, a folder: it can't be replaced.
  fs::remove(program() / "talvero.mem");
  // create_directory can't take the place of a file, which is why the settings file is removed
  // first.
  fs::create_directory(program() / "talvero.mem");
  const fixtures::ProcessResult run = batch({setting, "rebuild"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("No se pudo guardar la configuración: " + (program() / "talvero.mem").string()),
            std::string::npos)
      << run.out;
}

// Runs talvero-batch with `words` on a file system of its own of one page, mounted at `small`
// in a user and mount namespace of its own (no root needed), and prints what is left there
// after it as "left: <names>". Nullopt where the system gives no such namespace.
std::optional<fixtures::ProcessResult> batch_on_a_full_disk(const fixtures::TempFolder& tmp, const fs::path& small,
                                                            const std::vector<std::string>& words) {
  // --map-root-user makes the caller root inside the new user namespace, which is what lets it
  // mount there. The mount namespace hides that mount from the rest of the system.
  const std::vector<std::string> unshare = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount"};
  // Tries the mount alone first, so that a system without such namespaces is told apart from a
  // driver that failed. The probe's file system goes away with its namespace, and the real run
  // mounts a new, empty one.
  std::vector<std::string> probe = unshare;
  probe.insert(probe.end(), {"/bin/sh", "-c", "mount -t tmpfs -o size=4k tmpfs \"$0\"", small.string()});
  if (fixtures::run_program(probe).status != 0) return std::nullopt;
  std::vector<std::string> args = unshare;
  // The first word after the script is $0, here the mount point, and the rest is $@, the driver
  // and its words, so no path is pasted into the script. $? is saved at once because the echo
  // would replace it. The listing has to be made inside: out of the namespace, `small` shows just
  // the folder beneath the mount. 99 marks a mount that failed. The program folder lies outside
  // the small disk, so its own tables do not meet the limit.
  args.insert(args.end(), {"/bin/sh", "-c",
                           "mount -t tmpfs -o size=4k tmpfs \"$0\" || exit 99; \"$@\"; status=$?; "
                           "echo \"left: $(ls -A \"$0\")\"; exit $status",
                           small.string(), VOK_TALVERO_BATCH, "--folder", (tmp / "talvero").string()});
  args.insert(args.end(), words.begin(), words.end());
  // HOME and the configuration folder point into the test's own folder, so what is looked up
  // through them is not the user's.
  return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
}

// Every shape of report (list sheets, a template, a form, a sheet filled cell by cell)
// whose workbook does not fit on the disk: the error box says the disk is full and names
// the file, the driver exits 1, nothing said before it reads as success, and nothing is
// left on the disk.
TEST_F(TalveroBatch, AWorkbookThatDoesNotFitOnTheDiskIsAFullDiskAndNoSuccess) {
  // The import runs on the ordinary disk; the full one is met by the workbook.
  ASSERT_EQ(batch({"_vmpathvokdat=" + register_folder().string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path small = tmp / "small";
  // A mount needs an existing folder to stand on.
  fs::create_directories(small);
  const fs::path book = small / "Libro1.xlsx";
  const std::vector<std::vector<std::string>> reports = {
      {"r_gene11", "A"}, {"r_zoonosis_rabia"}, {"r_bucal_fto", "209A"}, {"r_ninno1"}};
  for (const std::vector<std::string>& report : reports) {
    SCOPED_TRACE(report[0]);
    std::vector<std::string> words = {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "--out", book.string(), "run"};
    words.insert(words.end(), report.begin(), report.end());
    const std::optional<fixtures::ProcessResult> run = batch_on_a_full_disk(tmp, small, words);
    // GTEST_SKIP returns from the test, so the answer for the first report settles it for the
    // others.
    if (!run) GTEST_SKIP() << "no user namespace with a file system of its own can be made here";
    EXPECT_EQ(run->status, 1) << run->out;
    EXPECT_NE(run->out.find(book.string() + ": no se pudo escribir: el disco está lleno"), std::string::npos) << run->out;
    EXPECT_EQ(run->out.find("Listo"), std::string::npos) << run->out;
    // Nothing behind `left: ` means that ls -A listed no file, hidden ones included: neither a
    // half-written workbook nor a temporary one.
    EXPECT_NE(run->out.find("\nleft: \n"), std::string::npos) << run->out;
  }
}

// The per-identity-number load of a month, and the scratch query printing the rows it shows.
TEST_F(TalveroBatch, LoadsAMonthByIdentityNumberAndListsTheRepeatedSlotsOf2013) {
  const std::string setting = "_vmpathvokdat=" + register_folder().string() + "/";
  ASSERT_EQ(batch({setting, "import", "2019", "03"}).status, 0);  // rebuilds the staff catalog
  const fs::path dni = program() / "2019" / "dni_2019.dbf";
  // Loads the same month twice: the count stays at 6, where a load that only added rows would
  // reach 12.
  for (int run = 0; run < 2; ++run) {
    const fixtures::ProcessResult load = batch({"dni", "2019", "03"});
    ASSERT_EQ(load.status, 0) << load.out;
    EXPECT_NE(load.out.find("Procesando... DNI\n"), std::string::npos) << load.out;
    EXPECT_EQ(rows_of(dni), 6u);  // the month's one valid record, once
  }
  const struct {
    std::vector<std::string> words;
    int status;
    const char* line;
  } refused[] = {
      {{"dni", "2009", "03"}, 3, "El año no puede ser menor al año 2010\n"},
      {{"dni", "2019", "04"}, 3, "No existe el archivo VOKA0419.dbf\n"},
      {{"dni", "2019", "3"}, 2, ""},
      {{"run", "miscelaneas2"}, 3, "El Año 2013, no ha sido importado ni procesado\n"},
  };
  for (const auto& c : refused) {
    const fixtures::ProcessResult run = batch(c.words);
    EXPECT_EQ(run.status, c.status) << fmt::format("{}", fmt::join(c.words, " ")) << "\n" << run.out;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
  }
  EXPECT_FALSE(fs::exists(program() / "2009"));

  // Made only now, since the last refused case above needs a year 2013 that is not there yet.
  fs::create_directories(program() / "2013");
  // The table is written directly, without an import. DA001 fills two of the record's six slots,
  // which is the repetition the query looks for.
  fixtures::write_year_table(program() / "2013", "vok", 2013,
                             {fixtures::rec("fecha=2013-05-02", {"DA001     ", "DA001     ", "DB001     ", "DC001     ",
                                                                 "DD001     ", "DE001     "})});
  const fixtures::ProcessResult listed = batch({"run", "miscelaneas2"});
  ASSERT_EQ(listed.status, 0) << listed.out;
  // The row follows its heading at once, and the record's date 2013-05-02 is printed as 20130502.
  EXPECT_NE(listed.out.find("Registros de 2013 con diagnósticos repetidos\n000006208|001|1|1|12345678901|20130502|"),
            std::string::npos)
      << listed.out;
}

}  // namespace
}  // namespace vok
