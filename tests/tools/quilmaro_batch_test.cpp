// quilmaro-batch end to end over a fixture register.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <set>
#include <string>

#include <strings.h>

#include <algorithm>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/results/reporte.h"
#include "quilmaro/shell/localizacion.h"
#include "register/tables.h"

#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Each test runs the batch program as a separate process against a register and a root kept under
// the test's own temporary folder. SetUp writes the register's catalogs, a test adds the month
// tables it needs, and batch() runs the command words. The checks then read the exit status, the
// printed text and the files left behind. Exit status 0 means the run went through, 1 that the
// program refused or failed at its work, and 2 that the command words themselves are not
// acceptable. Within one test the folders persist, so a later run finds what an earlier one left
// in the root.
class QuilmaroBatchTest : public ::testing::Test {
 protected:
  // Leaves the register with its catalogs but no month, and does not create the root, so the first
  // run of a test starts with no root folder at all. A test that evaluates has to write its month
  // first.
  void SetUp() override {
    fs::create_directories(dir / "reg");
    // Two DISAs are needed: 34 is the one the tests evaluate, and 07 is a valid code that can
    // still be refused or chosen as another scope. A code outside this list, such as 99, is a
    // usage error instead.
    fixtures::write_catalog(dir / "reg", "disa", {"34|LIMA CIUDAD", "07|CALLAO"});
    fixtures::write_catalog(dir / "reg", "red", {"34|01|RED LIMA", "07|01|RED CALLAO"});
    fixtures::write_catalog(dir / "reg", "microred", {"34|01|01|MR LIMA", "07|01|01|MR CALLAO"});
    // The code here is padded to nine digits (000006208), while renaes below holds the same
    // establishment as 6208. The last three values tie it to DISA 34, red 01 and microred 01 of
    // the catalogs above.
    fixtures::write_catalog(dir / "reg", "establec", {"000006208|PS LIMA|34|01|01", "000000101|PS CALLAO|07|01|01"});
    fixtures::write_catalog(dir / "reg", "renaes", {"6208|PS LIMA|34|||||||||2|1|I-1"});
    fixtures::write_catalog(dir / "reg", "tabdiag", {"A000  |COLERA|1|A00|A|0"});
    fixtures::write_catalog(dir / "reg", "tabdist", {"150101|LIMA"});
    fixtures::write_catalog(dir / "reg", "tablaups", {"301101|MEDICINA|1"});
    fixtures::write_catalog(dir / "reg", "situacio", {"|A", "LEV|A"});
    fixtures::write_catalog(dir / "reg", "mstrpers", {"12345678901|PERSONAL|01"});
  }
  // Puts the root and register options before the given words, so a test lists just the commands.
  // Several commands may follow one another in a single run, as in refresh, evaluate, report.
  fixtures::ProcessResult batch(std::vector<std::string> words) {
    std::vector<std::string> args = {VOK_QUILMARO_BATCH, "--root", (dir / "root").string(), "--register",
                                     (dir / "reg").string()};
    args.insert(args.end(), words.begin(), words.end());
    return fixtures::run_program(args);
  }
  fixtures::TempFolder dir;
};

TEST_F(QuilmaroBatchTest, RefreshOnAFreshRootPrintsItsMessageAndTheLauncher) {
  // Taken before the run so that the last check can show that refresh leaves the register's own
  // catalog byte for byte as it was.
  const std::string disa = file_bytes::read(dir / "reg/disa.dbf");
  const fixtures::ProcessResult r = batch({"refresh"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The whole output is compared, not searched, so an extra line or a changed order fails the
  // test.
  EXPECT_EQ(r.out, "Actualización Completada!!\nAbrirPrograma C:\\brenvale\\brenvale.exe\n");
  const fs::path establecimientos = dir / "root/Tablas Establecimientos";
  EXPECT_EQ(file_bytes::read(establecimientos / "Final.dbf"), file_bytes::read(establecimientos / "backup.dbf"));
  EXPECT_EQ(file_bytes::read(establecimientos / "renaes.dbf"), file_bytes::read(dir / "reg/renaes.dbf"));
  EXPECT_EQ(file_bytes::read(dir / "reg/disa.dbf"), disa);
}

TEST_F(QuilmaroBatchTest, AMissingCatalogIsNamedAndFailsTheRun) {
  // With the file gone the message says it does not exist; a file that is present but damaged gets
  // a different message, checked in the next test.
  fs::remove(dir / "reg/tabdiag.dbf");
  const fixtures::ProcessResult r = batch({"refresh"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("No existe el archivo Tabdiag.dbf - Proceda a verificar. Gracias"), std::string::npos) << r.out;
}

TEST_F(QuilmaroBatchTest, ADiagnosisCatalogCutShortIsRefusedByNameAndTheRootKeepsItsCopy) {
  // This run gives the root its good copy of the catalog. Without it there would be nothing to
  // compare against after the refused runs, hence the assertion.
  ASSERT_EQ(batch({"refresh"}).status, 0);
  const fs::path copy = dir / "root/Tablas Diagnosticos_servicios/tabdiag.dbf";
  const std::string kept = file_bytes::read(copy);
  // Two kinds of damage: a table that loses its last 10 bytes, so its header promises more than
  // the file holds, and a file of zero bytes with no header at all.
  for (const std::string& cut : {kept.substr(0, kept.size() - 10), std::string()}) {
    file_bytes::write(dir / "reg/tabdiag.dbf", cut);
    const fixtures::ProcessResult r = batch({"refresh"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("No se puede leer el archivo tabdiag.dbf"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Actualización Completada!!"), std::string::npos) << r.out;
    // A refused refresh must leave the earlier copy intact, so the source has to be found
    // unreadable before the copy in the root is replaced.
    EXPECT_EQ(file_bytes::read(copy), kept);
  }
}

TEST_F(QuilmaroBatchTest, AMonthWhoseRecordTableIsLaidOutOtherwiseIsRefusedAndNothingIsWritten) {
  // One layout has a field under another name, the other has the right names with two fields
  // exchanged. A check on names alone would let the second through, so position counts too.
  for (const std::vector<dbf::FieldDef>& fields :
       {fixtures::voka_fields_renamed("codigo1", "codigo_1"), fixtures::voka_fields_swapped("codigo1", "codigo2")}) {
    // The month is written afresh for each layout, and the page table keeps its regular fields, so
    // the refusal can come from the record table alone.
    fixtures::write_month_laid_out(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")},
                                   fields, reg::vok1_fields());
    const std::string voka = file_bytes::read(dir / "reg/voka0919.dbf");
    const std::string vok1 = file_bytes::read(dir / "reg/vok10919.dbf");
    const fixtures::ProcessResult r = batch({"refresh", "evaluate", "2019", "09", "34"});
    EXPECT_EQ(r.status, 1) << r.out;
    // The box's title, then its text naming the table and the field.
    const size_t box = r.out.find("Verificación de archivos\n");
    ASSERT_NE(box, std::string::npos) << r.out;
    // Cuts out two lines, the title and the text after it: the inner find gives the end of the
    // title line, the outer one the end of the next line. The table and field names must therefore
    // stand in this box and not elsewhere in the output.
    const std::string text = r.out.substr(box, r.out.find('\n', r.out.find('\n', box) + 1) - box);
    EXPECT_NE(text.find("voka0919.dbf"), std::string::npos) << text;
    // For the renamed layout this is the expected name, since codigo_1 does not contain the text
    // codigo1.
    EXPECT_NE(text.find("codigo1"), std::string::npos) << text;
    EXPECT_EQ(file_bytes::read(dir / "reg/voka0919.dbf"), voka);
    EXPECT_EQ(file_bytes::read(dir / "reg/vok10919.dbf"), vok1);
    // Besides the unchanged tables, no _original file may appear beside them and no result folder
    // for the month, so the refusal comes before the first write.
    EXPECT_FALSE(fs::exists(dir / "reg/voka0919_original.dbf"));
    EXPECT_FALSE(fs::exists(dir / "reg/vok10919_original.dbf"));
    EXPECT_FALSE(fs::exists(dir / "root/Tablas Calidad/Setiembre2019"));
  }
}

TEST_F(QuilmaroBatchTest, EvaluatePrintsItsMessagesInOrderAndLeavesTheMonthAsItWas) {
  // Month 9 of 2019 gives the suffix 0919: the records go to voka0919.dbf and the pages to
  // vok10919.dbf.
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1"), fixtures::rec("fichafam=HC2")},
                        {fixtures::page("num_pag=1")});
  const std::string voka = file_bytes::read(dir / "reg/voka0919.dbf");
  const std::string vok1 = file_bytes::read(dir / "reg/vok10919.dbf");
  const fixtures::ProcessResult r = batch({"refresh", "evaluate", "2019", "09", "34"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The stages' status texts come between the messages; the messages keep their order.
  EXPECT_NE(r.out.find("Revisando la integralidad del VOK....Por favor, dejar que termine el proceso. (100%)\n"),
            std::string::npos);
  std::string messages;
  // Walks the output line by line. Each line keeps its newline, so the collected messages can be
  // compared directly with the text below.
  for (size_t at = 0, end; at < r.out.size(); at = end + 1) {
    end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at + 1);
    // Drops the status texts by their first word. The blank after the word matters little for
    // these, but "Revisión completada" has to stay, and it does because it does not begin with
    // "Revisando ".
    if (!line.starts_with("Revisando ") && !line.starts_with("Realizando ")) messages += line;
  }
  EXPECT_EQ(messages,
            "Actualización Completada!!\n"
            "Aviso.\nNo se encuentran todas las tablas necesarias. Se procede a realizar la evaluación.\n"
            "Revisión completada\nEl proceso de revisión de la información ha concluido con éxito.\n"
            "AbrirPrograma C:\\brenvale\\brenvale.exe\n");
  EXPECT_EQ(file_bytes::read(dir / "reg/voka0919.dbf"), voka);
  EXPECT_EQ(file_bytes::read(dir / "reg/vok10919.dbf"), vok1);
  // Every table a complete evaluation leaves, and nothing else.
  std::set<std::string> expected = {"voka0919.dbf"};
  for (const std::string_view table : quilmaro::kResultTables) expected.insert(std::string(table) + ".dbf");
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir / "root/Tablas Calidad/Setiembre2019"))
    found.insert(entry.path().filename().string());
  // Erasing a name that is absent does nothing, so the test passes with or without this file.
  found.erase("DNI_Edad1.dbf");  // left beside an empty DNI
  // Comparing sets catches a missing table as well as an unexpected one, whatever order the folder
  // is listed in.
  EXPECT_EQ(found, expected);
  EXPECT_TRUE(fs::is_directory(dir / "root/Exportados/Setiembre2019"));
}

TEST_F(QuilmaroBatchTest, ARefusedDisaOrAMissingMonthFailsTheRun) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")});
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // DISA 07 is in the catalog, so it passes as a command word and is refused later, with status 1.
  // For October the suffix becomes 1019, hence the name vok11019, and SetUp and this test wrote no
  // such table.
  for (const Case& c : {Case{{"evaluate", "2019", "09", "07"}, "Su localización no corresponde"},
                        Case{{"evaluate", "2019", "10", "34"}, "No existe el archivo vok11019"}}) {
    const fixtures::ProcessResult r = batch(c.words);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  // A dash in the DISA's place ends the run normally with no evaluation: the launcher line is the
  // entire output.
  const fixtures::ProcessResult none = batch({"evaluate", "2019", "09", "-"});
  EXPECT_EQ(none.status, 0) << none.out;
  EXPECT_EQ(none.out, "AbrirPrograma C:\\brenvale\\brenvale.exe\n");
}

TEST_F(QuilmaroBatchTest, UsageErrors) {
  // The month exists, so status 2 cannot be confused with the failure of a missing month.
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")});
  // In turn: an unknown command, an option that is not accepted, a year and a month out of range,
  // a missing DISA, and a DISA that the catalog lacks.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"nada"}, std::vector<std::string>{"--tables"},
        std::vector<std::string>{"evaluate", "2016", "09", "34"}, std::vector<std::string>{"evaluate", "2019", "13", "34"},
        std::vector<std::string>{"evaluate", "2019", "09"}, std::vector<std::string>{"evaluate", "2019", "09", "99"}})
    EXPECT_EQ(batch(words).status, 2) << words.front() << " " << words.back();
  // Calls the program directly because batch() would supply the root and register options, whose
  // absence is the point here.
  EXPECT_EQ(fixtures::run_program({VOK_QUILMARO_BATCH, "refresh"}).status, 2);
}

TEST_F(QuilmaroBatchTest, ReportCutsTheEvaluatedMonthToTheChosenScope) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=SN"), fixtures::rec("fichafam=HC2")},
                        {fixtures::page("num_pag=1")});
  const fixtures::ProcessResult r = batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "--red", "all"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The case's status text before each table the month's result folder holds, the progress
  // texts after theirs, then the closing box.
  const fs::path month = dir / "root/Tablas Calidad/Setiembre2019";
  const fs::path informes = dir / "root/Informes/Setiembre2019";
  std::string expected;
  std::set<std::string> copies;
  // Rebuilds the expected output from the report's own table list, in list order, so a table added
  // to that list is covered without changing the test.
  for (const quilmaro::ReportTable& table : quilmaro::kReportTables) {
    std::string file = std::string(table.name) + ".dbf";
    // The result folder may spell a file name in other capitals than the list does, so names are
    // compared without regard to case. The copy is still expected under the list's spelling.
    const bool found = std::any_of(fs::directory_iterator(month), fs::directory_iterator(), [&](const fs::directory_entry& e) {
      return strcasecmp(e.path().filename().c_str(), file.c_str()) == 0;
    });
    // Metodos gets neither a status text nor a copy, even when the month's folder holds it.
    if (found && table.name != "Metodos") {
      expected += "Evaluando todas las redes bajo su supervisión ... \n";
      copies.insert(file);
    }
    // Stands outside the condition above: a table's progress text is expected even when the table
    // itself was not found.
    if (!table.progress.empty()) expected += quilmaro::progress_text(table.progress) + "\n";
  }
  expected += "quilmaro\nProceso completado\nAbrirPrograma C:\\brenvale\\brenvale.exe\n";
  const size_t at = r.out.find("Evaluando todas las redes");
  ASSERT_NE(at, std::string::npos) << r.out;
  // Compares everything from the first status text to the end of the output, which leaves out what
  // refresh and evaluate printed earlier.
  EXPECT_EQ(r.out.substr(at), expected);
  std::set<std::string> written;
  // The script receives the path of each written copy as an argument, appended in the loop below.
  std::vector<std::string> args = {"/usr/bin/python3", VOK_COUNT_ROWS_SCRIPT};
  for (const auto& e : fs::directory_iterator(informes)) {
    written.insert(e.path().filename().string());
    args.push_back(e.path().string());
  }
  EXPECT_EQ(written, copies);
  // The expected set is itself built from what the result folder holds, so a table absent there
  // would be absent from both sides. This line makes sure that at least this one was really
  // produced and copied.
  EXPECT_TRUE(copies.contains("Lab_inexistente.dbf"));
  // The copies read in dbfread: each header's count is the rows it reads.
  const fixtures::ProcessResult read = fixtures::run_program(args);
  ASSERT_EQ(read.status, 0) << read.out;
  // Each line holds two numbers divided by a blank, the header's count and the rows read. For "2
  // 2" the blank is at 1, and the parts on both sides are "2".
  for (size_t line = 0, end; line < read.out.size(); line = end + 1) {
    end = read.out.find('\n', line);
    const std::string counts = read.out.substr(line, end - line);
    const size_t blank = counts.find(' ');
    EXPECT_EQ(counts.substr(0, blank), counts.substr(blank + 1)) << counts;
  }
  EXPECT_NE(read.out.find("2 2\n"), std::string::npos) << read.out;  // Generales: both records of the DISA
}

TEST_F(QuilmaroBatchTest, AReportChoiceTheWindowDoesNotOfferIsAUsageError) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1")}, {fixtures::page("num_pag=1")});
  // The month is in the register, so these fail on the choice itself. --disa is refused here, yet
  // accepted further down where --admin comes before it.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"report", "2019", "09"},  // no DISA accepted: the menu entry is disabled
        std::vector<std::string>{"evaluate", "2019", "09", "34", "report", "2019", "09", "--micro", "all"},
        std::vector<std::string>{"evaluate", "2019", "09", "34", "report", "2019", "09", "--disa", "all"},
        std::vector<std::string>{"evaluate", "2019", "09", "34", "report", "2019", "09", "--red", "99"},
        std::vector<std::string>{"report", "2016", "09"}, std::vector<std::string>{"report", "2019", "09", "--red"}}) {
    const fixtures::ProcessResult r = batch(words);
    EXPECT_EQ(r.status, 2) << words.back() << r.out;
  }
  // The administrator switch: another DISA gives empty copies.
  const fixtures::ProcessResult admin =
      batch({"evaluate", "2019", "09", "34", "report", "2019", "09", "--admin", "--disa", "07"});
  EXPECT_EQ(admin.status, 0) << admin.out;
  EXPECT_NE(admin.out.find("Modo Administrador - TEKAR\nHas activado el modo administrador - TEKAR\n"), std::string::npos);
  const dbf::Table generales =
      dbf::Table::open(dir / "root/Informes/Setiembre2019/Generales.dbf", dbf::Access::ReadOnly);
  // The month was evaluated for DISA 34 and cut to 07, so no record remains, but the table must
  // still be written and open normally.
  EXPECT_EQ(generales.record_count(), 0u);
}

TEST_F(QuilmaroBatchTest, FilterShowsTheRowsOfAnErrorOfTheListAndTheirCorrectionsReachTheRegister) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=HC1 et=58"), fixtures::rec("fichafam=HC2 et=58")},
                        {fixtures::page("num_pag=1")});
  // filter needs a report and a shown table before it: the first two lists have neither, the third
  // has a report but no show.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"filter"}, std::vector<std::string>{"filter", "5"},
        std::vector<std::string>{"evaluate", "2019", "09", "34", "report", "2019", "09", "filter", "5"}}) {
    const fixtures::ProcessResult r = batch(words);
    EXPECT_EQ(r.status, 2) << words.back() << r.out;
  }
  // An error the list does not hold: the list is printed, most frequent first.
  const std::vector<std::string> shown = {"evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Generales"};
  std::vector<std::string> words = shown;
  words.insert(words.end(), {"filter", "99"});
  const fixtures::ProcessResult listed = batch(words);
  EXPECT_EQ(listed.status, 2) << listed.out;
  const size_t at = listed.out.find("List1: ");
  ASSERT_NE(at, std::string::npos) << listed.out;
  // Takes the number after the seven characters of "List1: " up to the next blank. If the label
  // began at 0 and were followed by "34 ", the blank would be at 9 and 9 - 0 - 7 = 2 characters
  // would be taken.
  const std::string first = listed.out.substr(at + 7, listed.out.find(' ', at + 7) - at - 7);
  // Its most frequent error: the rows carrying it in Temp\filtrado.dbf, its text as the grid's label.
  words = shown;
  words.insert(words.end(), {"filter", first});
  const fixtures::ProcessResult filtered = batch(words);
  EXPECT_EQ(filtered.status, 0) << filtered.out;
  EXPECT_NE(filtered.out.find("lblGrid: "), std::string::npos) << filtered.out;
  const dbf::Table filtrado = dbf::Table::open(dir / "root/Temp/filtrado.dbf", dbf::Access::ReadOnly);
  // The scan below checks nothing on an empty table, so rows must exist for it to mean anything.
  ASSERT_GT(filtrado.record_count(), 0u);
  // Flag fields carry three digits: error 34 is read from t_error034.
  const dbf::Field flag = filtrado.field(fmt::format("t_error{:03}", std::stoi(first)));
  filtrado.scan([&](const dbf::Row& row) { EXPECT_EQ(row.integer(flag), 1); });
  // A correction saved from the filtered rows reaches the register; the scoped Generales keeps
  // its values.
  const auto ethnicities = [](const fs::path& table) {
    std::multiset<std::string> out;
    const dbf::Table t = dbf::Table::open(table, dbf::Access::ReadOnly);
    const dbf::Field et = t.field("et");
    t.scan([&](const dbf::Row& row) { out.insert(std::string(dbf::trim(row.text(et)))); });
    return out;
  };
  const std::multiset<std::string> register_before = ethnicities(dir / "reg/voka0919.dbf");
  // Added after the filter that is still in the list, so row 1 is the first row of the filtered
  // view and not of Generales.
  words.insert(words.end(), {"correct", "1", "et=80", "save"});
  const fixtures::ProcessResult saved = batch(words);
  EXPECT_EQ(saved.status, 0) << saved.out;
  EXPECT_NE(saved.out.find("Registros escritos: 1."), std::string::npos) << saved.out;
  const std::multiset<std::string> register_after = ethnicities(dir / "reg/voka0919.dbf");
  // One more 80 and an unchanged size mean that a record was altered in place, with none added or
  // lost.
  EXPECT_EQ(register_after.count("80"), register_before.count("80") + 1);
  EXPECT_EQ(register_after.size(), register_before.size());
  EXPECT_EQ(ethnicities(dir / "root/Informes/Setiembre2019/Generales.dbf").count("80"), 0u);
}

TEST_F(QuilmaroBatchTest, ACorrectionOfTheShownGeneralesReachesItsOneRecord) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=SN et=58"), fixtures::rec("fichafam=HC2 et=58")},
                        {fixtures::page("num_pag=1")});
  const fs::path voka = dir / "reg/voka0919.dbf";
  const std::string before = file_bytes::read(voka);
  const fixtures::ProcessResult r = batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "show",
                                           "Generales", "correct", "1", "et=80", "save"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Actualizando 1 registros .  POR FAVOR, NO DETENER LA OPERACIÓN...\n"
                       "Revisión y corrección\nCambios guardados en G:\\voka0919.dbf .\nRegistros escritos: 1.\n"
                       "Revisión y corrección\nCambios guardados en G:\\vok10919.dbf .\nRegistros escritos: 0.\n"),
            std::string::npos)
      << r.out;  // the page table's box too, although it received nothing
  // That one field of that one record, and nothing else of the records.
  file_bytes::write(dir / "before.dbf", before);
  // The earlier bytes were put in a file of their own because a table is opened from a path; both
  // states can then be read record by record.
  const dbf::Table now = dbf::Table::open(voka, dbf::Access::ReadOnly);
  const dbf::Table old = dbf::Table::open(dir / "before.dbf", dbf::Access::ReadOnly);
  const dbf::Field et = now.field("et");
  int changed = 0;
  for (uint32_t i = 0; i < now.record_count(); ++i) {
    std::string a = old.read_record(i).bytes(), b = now.read_record(i).bytes();
    // Unchanged records are skipped. One that differs must hold 80 in et and be equal in all other
    // bytes.
    if (a == b) continue;
    ++changed;
    EXPECT_EQ(dbf::trim(now.row(i).text(et)), "80");
    // Blanks the et field in both versions, using its offset and length, so the comparison that
    // follows covers the rest of the record.
    a.replace(et.offset, et.length, std::string(et.length, ' '));
    b.replace(et.offset, et.length, std::string(et.length, ' '));
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(changed, 1);
  // The first byte of a DBF file tells the kind of table, and writing a correction must keep it.
  // The header's date of last update follows it and may change, so the header is not compared
  // whole.
  EXPECT_EQ(file_bytes::read(voka)[0], before[0]);
  // A row the grid lacks, or a correction without a report before it.
  EXPECT_EQ(batch({"evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Generales", "correct", "9", "et=1"}).status, 1);
  // The run above asks for row 9 of a grid with two records and ends in 1, as the words are valid
  // but the row is not there. Without a report before it, correct is a usage error and ends in 2.
  EXPECT_EQ(batch({"correct", "1", "et=1"}).status, 2);
  EXPECT_EQ(batch({"correct", "x", "et=1"}).status, 2);
}

// show prints each row's coloured cells as the grid draws them, and Edit1 as the row makes
// it: a month whose records fail the general checks one way each, so that their rows of
// Generales take the colours of the date, place, age, sex, establishment, unit, shift,
// financer, ethnicity, care-unit and slot cells; every row also lacks a valid identity number
// (flag 034).
TEST_F(QuilmaroBatchTest, ShowPrintsTheColouredCellsAndEdit1OfEveryRow) {
  // Each fragment begins with a blank and has the form name, then red, green, blue, so fragments
  // can be joined straight after the colon of a Grid1 line. They must be joined in the order of
  // the table's columns.
  const std::string dni = " DNI 180,120,0";
  const std::string slot1 = " DIAGNOST1 120,100,120 CODIGO1 120,100,120";
  // A case's place in this array is also its row number in Generales, so a new case has to be put
  // where its record will sort. The record of page 2 comes after all those of page 1.
  const struct {
    fixtures::Line record;
    std::string cells;
    const char* message;
  } cases[] = {
      {fixtures::rec("dia=40"), " ANO 110,10,0 MES 110,110,0 DIA 110,110,0 FICHAFAM 180,120,0" + slot1 + dni,
       "* Fecha ingresada no es coherente."},
      {fixtures::rec("cod_dpto=99"),
       " FICHAFAM 180,120,0 COD_DPTO 110,0,110 COD_PROV 110,0,110 COD_DIST 110,0,110" + slot1 + dni,
       "* Codigo de ubigeo ingresado no figura en tabla TABDIST."},
      {fixtures::rec("edad=0"), " FICHAFAM 100,100,0 EDAD 125,150,125 TIP_EDAD 125,150,125" + slot1 + dni,
       "* Edad y tipo de edad ingresados no son coherentes en registros que no son APP."},
      {fixtures::rec("sexo=X"), " FICHAFAM 100,100,0 SEXO 175,130,175" + slot1 + dni,
       "* Sexo ingresado no es coherente en registros que no son APP."},
      {fixtures::rec("establec=Q"), " FICHAFAM 100,100,0 ESTABLEC 130,100,120" + slot1 + dni,
       "* Campo Establec ingresado no es coherente en registros que no son APP."},
      {fixtures::rec("servicio=Q"), " FICHAFAM 100,100,0 SERVICIO 130,100,120" + slot1 + dni,
       "* Campo Servicio ingresado no es coherente en registros que no son APP."},
      {fixtures::rec("mt=Q"), " FICHAFAM 180,120,0" + slot1 + " MT 0,100,100" + dni, "* Ingreso de Turno (mt) incoherente."},
      {fixtures::rec("fi=Q"), " FICHAFAM 100,100,0" + slot1 + dni + " FI 180,120,0",
       "* Ingreso de Financiador (fi) incoherente en registros que no son APP."},
      {fixtures::rec("et=999"), " FICHAFAM 100,100,0" + slot1 + dni + " ET 180,120,0",
       "* Ingreso de Etnia (et) incoherente en registros que no son APP."},
      {fixtures::rec("", {"DZZZZZ    "}), " FICHAFAM 180,120,0 CODIGO1 120,100,120" + dni,
       "* Valor del campo codigo1 no existe en la tabla TABDIAG."},
      {fixtures::rec("", {"DA000     ", "DA000     ", "DA000     ", "DA000     ", "DA000     ", "XZZZZZ    "}),
       " FICHAFAM 180,120,0" + slot1 +
           " DIAGNOST2 120,120,100 CODIGO2 120,120,100 DIAGNOST3 100,120,120 CODIGO3 100,120,120 DIAGNOST4 60,100,120"
           " CODIGO4 60,100,120 DIAGNOST5 120,60,60 CODIGO5 120,60,60 DIAGNOST6 60,150,60 CODIGO6 60,150,60" +
           dni,
       "* Campo Diagnost6 es diferente de D, P o R."},
      // The one record of page 2, whose care unit is no unit: last in Generales' order.
      {fixtures::rec("num_pag=2"), " FICHAFAM 180,120,0" + slot1 + dni + " COD_SERVSA 150,150,0",
       "* Ingreso de UPS (cod_servsa) inválido."},
  };
  // The records are taken from the cases in the same order, which keeps row i + 1 matched to case
  // i.
  std::vector<fixtures::Line> records;
  for (const auto& c : cases) records.push_back(c.record);
  fixtures::write_month(dir / "reg", 2019, 9, records,
                        {fixtures::page("num_pag=1"), fixtures::page("num_pag=2 cod_servsa=999999")});
  const fixtures::ProcessResult r =
      batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Generales"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The newlines on both sides make each match a whole line, so one more coloured cell or a
  // further message in Edit1 would fail the test.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_NE(r.out.find(fmt::format("\nGrid1 {}:{}\n", i + 1, cases[i].cells)), std::string::npos)
        << "row " << i + 1 << "\n" << r.out;
    EXPECT_NE(r.out.find(fmt::format("\nEdit1 {}: {}\n", i + 1, cases[i].message)), std::string::npos)
        << "row " << i + 1 << "\n" << r.out;
  }
}

// show over each kind of result table: Generales' batch fields (flag 003) and the identity
// number of an activity sheet (035), a thematic table's own cell, the identity-number table
// shaded by turns, a page whose count differs, and the vaccine errors of age, age against dose
// and a continuing visit.
TEST_F(QuilmaroBatchTest, ShowColoursEveryKindOfResultTable) {
  // The page declares 20 records while 8 are written, which is the difference Validacion shows.
  // Two identity numbers occur twice each, with ages of 10 M and 1 A, to fill the DNI table.
  fixtures::write_month(dir / "reg", 2019, 9,
                        {fixtures::rec("num_reg=0"), fixtures::rec("fichafam=APP100 dni=12345678"),
                         fixtures::rec("fichafam=SN"), fixtures::rec("dni=PER122222222 num_reg=5 edad=10 tip_edad=M"),
                         fixtures::rec("dni=PER122222222 num_reg=6 edad=1 tip_edad=A"),
                         fixtures::rec("dni=PER133333333 num_reg=7 edad=10 tip_edad=M"),
                         fixtures::rec("dni=PER133333333 num_reg=8 edad=1 tip_edad=A"),
                         fixtures::rec("edad=40", {"D90585 DU "})},
                        {fixtures::page("num_pag=1 tot_reg=20")});
  // Five tables are shown in one run, and the row numbers of Grid1 start again at 1 for each of
  // them.
  const fixtures::ProcessResult r =
      batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Generales", "show", "Reg_no_hc",
             "show", "DNI", "show", "Validacion", "show", "QOTA_Errores"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Every cell of a DNI row is shaded: the person's identity and age cells one way, the rest another.
  const auto shaded = [](const std::string& person, const std::string& other) {
    std::string cells;
    for (const std::string_view f :
         {"COD_2000",  "ANO",      "MES",       "NOM_LOTE", "NUM_PAG",  "NUM_REG",    "DIA",       "FICHAFAM",
          "COD_DPTO",  "COD_PROV", "COD_DIST",  "EDAD",     "TIP_EDAD", "SEXO",       "ESTABLEC",  "SERVICIO",
          "DIAGNOST1", "CODIGO1",  "LABCONF1",  "DIAGNOST2", "CODIGO2", "LABCONF2",   "DIAGNOST3", "CODIGO3",
          "LABCONF3",  "DIAGNOST4", "CODIGO4",  "LABCONF4", "DIAGNOST5", "CODIGO5",   "LABCONF5",  "DIAGNOST6",
          "CODIGO6",   "LABCONF6", "ESTA_REG",  "MT",       "DNI",      "FI",         "ET",        "ST",
          "COD_SERVSA", "PLAZA",   "DISA",      "COD_DISA", "COD_RED",  "COD_MIC",    "CAT_ESTAB"})
      cells += fmt::format(" {} {}", f, f == "DNI" || f == "EDAD" || f == "TIP_EDAD" ? person : other);
    return cells;
  };
  // The shade changes from one pair of rows to the next: rows 1 and 2 are teal, rows 3 and 4
  // yellow.
  const std::string teal = shaded("0,120,0", "0,180,180"), yellow = shaded("255,100,0", "255,255,0");
  const std::string slot1 = " DIAGNOST1 120,100,120 CODIGO1 120,100,120";
  const std::vector<std::string> lines = {
      // Generales
      "Grid1 1: NOM_LOTE 110,110,110 NUM_PAG 110,110,110 NUM_REG 110,110,110 FICHAFAM 180,120,0" + slot1 + " DNI 180,120,0",
      "Grid1 2: FICHAFAM 100,100,0 EDAD 125,150,125 TIP_EDAD 125,150,125 SEXO 175,130,175 ESTABLEC 130,100,120"
      " SERVICIO 130,100,120" + slot1 + " LABCONF1 120,100,120 DIAGNOST2 120,120,100 CODIGO2 120,120,100"
      " LABCONF2 120,120,100 DNI 0,120,0 FI 180,120,0 ET 180,120,0",
      "Grid1 4:" + slot1,
      // Reg_no_hc, DNI, Validacion and QOTA_Errores
      "Grid1 1: FICHAFAM 150,0,0", "Grid1 1:" + teal, "Grid1 2:" + teal, "Grid1 3:" + yellow, "Grid1 4:" + yellow,
      "Grid1 1: TOTAL_VOK1 255,255,0 REG_VOKA 255,0,0", "Grid1 1: EDAD 120,120,0 TIP_EDAD 120,120,0 CODIGO1 0,120,120",
      "Grid1 2: CODIGO1 0,120,120 LABCONF1 0,120,120",
      "Grid1 3: ESTABLEC 120,120,0 SERVICIO 120,120,0 CODIGO1 0,120,120 LABCONF1 0,120,120"};
  // Several tables have a "Grid1 1:" line, so the lines are searched in order, each from where the
  // last was found. That ties a line to its own table.
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = r.out.find("\n" + line + "\n", at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << r.out.substr(at);
    // Moves to the start of the line just found, not past its end: its closing newline stays ahead
    // and can serve as the opening newline of an adjacent line.
    at = found + 1;
  }
}

// A table the results window does not offer is a usage error that names it.
TEST_F(QuilmaroBatchTest, ShowOfATableTheWindowDoesNotOfferIsAUsageError) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("")}, {fixtures::page("num_pag=1")});
  const fixtures::ProcessResult r =
      batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "show", "NoSuchTable"});
  EXPECT_EQ(r.status, 2) << r.out;
  // The message goes to the error stream, and just its beginning is compared, so more text may
  // follow it.
  EXPECT_TRUE(r.err.starts_with("quilmaro-batch: show: la tabla NoSuchTable no está entre las tablas del paso de reporte\n"))
      << r.err;
}

TEST_F(QuilmaroBatchTest, ExportsGoToTheConfirmedMonthsExportFolder) {
  fixtures::write_month(dir / "reg", 2019, 9, {fixtures::rec("fichafam=SN"), fixtures::rec("fichafam=HC2")},
                        {fixtures::page("num_pag=1")});
  const fs::path exportados = dir / "root/Exportados/Setiembre2019";
  // The first export-table has no path and writes to the month's export folder; the second names
  // its own file. export-all comes last and writes to the month's folder too.
  const fixtures::ProcessResult r =
      batch({"refresh", "evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Reg_no_hc", "export-table",
             "show", "Reg_no_hc", "export-table", (dir / "otra.dbf").string(), "export-all"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The messages name the root as R:, with the real path in brackets, which is why both forms are
  // expected.
  EXPECT_NE(r.out.find("Guardar Archivo: DBF R:\\Exportados\\Setiembre2019\\tabla_Reg_no_hc.dbf\n"
                       "-> R:\\Exportados\\Setiembre2019\\tabla_Reg_no_hc.dbf\nExportación a Excel\n"
                       "El archivo Excel se ha creado con exito!  Ruta: R:\\Exportados\\Setiembre2019\\tabla_Reg_no_hc.dbf (" +
                       (exportados / "tabla_Reg_no_hc.dbf").string() + ")\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Los archivos se han exportado con exito!   Ruta: R:\\Exportados\\Setiembre2019\\ (" +
                       exportados.string() + ")   Esta ventana se cerrará.\n"),
            std::string::npos)
      << r.out;
  // One of the two records belongs to Reg_no_hc, while the exported Generales holds both.
  EXPECT_EQ(dbf::Table::open(dir / "otra.dbf", dbf::Access::ReadOnly).record_count(), 1u);
  EXPECT_EQ(dbf::Table::open(exportados / "tabla_Generales.dbf", dbf::Access::ReadOnly).record_count(), 2u);
  EXPECT_EQ(dbf::Table::open(exportados / "tabla_Reg_no_hc.dbf", dbf::Access::ReadOnly).fields().size(), 48u);
  // Exportar Tabla is hidden while Generales is shown; the filtered view's Exportar before a filter.
  EXPECT_EQ(batch({"evaluate", "2019", "09", "34", "report", "2019", "09", "show", "Generales", "export-table"}).status, 1);
  // These words are well formed but nothing has been filtered yet, so the run fails with 1. Below,
  // export-all without a report and export-filtered without a path are usage errors and give 2.
  EXPECT_EQ(batch({"evaluate", "2019", "09", "34", "report", "2019", "09", "export-filtered", "x.dbf"}).status, 1);
  EXPECT_EQ(batch({"export-all"}).status, 2);
  EXPECT_EQ(batch({"evaluate", "2019", "09", "34", "report", "2019", "09", "export-filtered"}).status, 2);
}

}  // namespace
}  // namespace vok
