// The driver keeps the settings it is given: after the start-up each holds for the run, or
// is refused by name; a Red's full key names its chain.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/file_bytes.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// Adds one row of "|" values, in field order, to the register catalog `table`.
void add_row(const fs::path& table, const std::vector<std::string>& values) {
  dbf::Table t = dbf::Table::open(table, dbf::Access::Exclusive);
  dbf::RecordBuffer row = t.blank_record();
  for (size_t i = 0; i < values.size(); ++i) row.set_text(t.field(i), values[i]);
  t.append(row);
}

// talvero-batch on the program folder of `tmp` with `words`, its usage errors (standard
// error) printed among its lines.
fixtures::ProcessResult run_with_usage(const fixtures::TempFolder& tmp, const std::vector<std::string>& words) {
  std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", VOK_TALVERO_BATCH, "--folder",
                                   (tmp / "talvero").string()};
  args.insert(args.end(), words.begin(), words.end());
  return fixtures::run_program(args, {"HOME=" + tmp.path().string(), "XDG_CONFIG_HOME=" + (tmp / "config").string()});
}

class TalveroBatchSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path vokdat = tmp / "VOKDAT";
    synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
    add_row(vokdat / "disa.dbf", {"34", "LIMA CIUDAD"});
    add_row(vokdat / "red.dbf", {"34", "01", "RED LIMA"});
    // One eye screening at an establishment of sector 1 (TEKAR).
    fixtures::write_month(vokdat, 2019, 3,
                          {fixtures::rec("cod_2000=000005000 dia=15 edad=25 tip_edad=A sexo=F", {"D99173    "})},
                          {fixtures::page("cod_2000=000005000 num_pag=1 plaza=12345678901 cod_servsa=301101")});
    ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + vokdat.string() + "/", "import", "2019", "03"}).status,
              0);
  }

  // The eye-health report over March with `words` added: what the run printed, then the
  // workbook's entity (B5), criteria line (B6) and the sum of its counts, one a line.
  std::string eye_health(const std::vector<std::string>& words, int& status) {
    const fs::path book = tmp / "ocular.xlsx";
    fs::remove(book);
    std::vector<std::string> all = {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_ocular_fto", "--out",
                                    book.string()};
    all.insert(all.end(), words.begin(), words.end());
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(tmp, all);
    status = run.status;
    if (run.status != 0) return run.out;
    const fixtures::ProcessResult read = fixtures::read_with_openpyxl(
        "ws = wb['Hoja1']\n"
        "print(ws['B5'].value)\nprint(ws['B6'].value)\n"
        "print(sum(c.value for r in ws.iter_rows(min_row=11, max_row=133, min_col=3, max_col=10) for c in r"
        " if isinstance(c.value, (int, float))))\n",
        book);
    return read.out;
  }

  std::string saved_settings() const { return file_bytes::read(tmp / "talvero" / "talvero.mem"); }

  fixtures::TempFolder tmp;
};

// The sector is chosen after the start-up, as the main window's choice; the exit puts it
// back to all before the settings are saved.
TEST_F(TalveroBatchSettings, ASectorGivenCountsOnlyItsEstablishments) {
  const struct {
    const char* sector;
    const char* criteria;
    const char* count;
  } cases[] = {
      {"_vmambitoeess=0", "Edad Según ETAPAS DE VIDA /  Ambito : TODOS LOS EE.SS ; ", "1"},
      {"_vmambitoeess=1", "Edad Según ETAPAS DE VIDA /  Ambito : TEKAR ; ", "1"},
      {"_vmambitoeess=2", "Edad Según ETAPAS DE VIDA /  Ambito : ESSALUD ; ", "0"},
  };
  for (const auto& c : cases) {
    int status = 0;
    const std::string read = eye_health({c.sector}, status);
    ASSERT_EQ(status, 0) << c.sector << "\n" << read;
    EXPECT_EQ(read, fmt::format("- - -\n{}\n{}\n", c.criteria, c.count)) << c.sector;
    EXPECT_NE(saved_settings().find("_vmambitoeess text \"0\"\n"), std::string::npos) << c.sector;
  }
}

// Every other setting holds for the run as the start-up shows it: in the criteria line, or
// in the settings saved after it.
TEST_F(TalveroBatchSettings, EverySettingGivenHoldsForTheRun) {
  const struct {
    std::vector<std::string> words;
    const char* criteria;  // a piece of the criteria line
    const char* saved;     // a line of talvero.mem
  } cases[] = {
      {{"_vmtipoestablecimiento=2"}, " SOLO CENTROS DE SALUD; ", "_vmtipoestablecimiento text \"2\"\n"},
      {{"_vmservicio=301101"}, "UPS MEDICINA GENERAL; ", "_vmservicio text \"301101\"\n"},
      {{"_vmgrupoprofesional=23"}, "Personal Grupo: ENFERMERA(O)", "_vmgrupoprofesional text \"23\"\n"},
      {{"_vmpersonal=40000000000"}, "Personal ", "_vmpersonal text \"40000000000\"\n"},
      {{"_vmgrupomedicos=true"}, "Personal Solo MEDICOS", "_vmgrupomedicos logical true\n"},
      {{"_vmfinanciador=02"}, "Financiador SIS", "_vmfinanciador text \"02\"\n"},
      {{"_vmgrupoetnico=01"}, "Etnia Grupo: ANDINO", "_vmgrupoetnico text \"01\"\n"},
      {{"_vmetnia=80"}, "Etnia MESTIZO", "_vmetnia text \"80\"\n"},
      {{"_vmgrupoetareo2=DOS GRUPOS", "_vmgrupoetareo=902"}, "Edad Según DOS GRUPOS", "_vmgrupoetareo text \"902\"\n"},
      {{"_vmnivel=2", "_vmentorno=01;LIMA NORTE"}, "Edad ", "_vmentorno text \"01;LIMA NORTE\"\n"},
  };
  for (const auto& c : cases) {
    const std::string what = fmt::format("{}", fmt::join(c.words, " "));
    fs::remove(tmp / "talvero" / "talvero.mem");  // each case from the first start's settings
    int status = 0;
    const std::string read = eye_health(c.words, status);
    ASSERT_EQ(status, 0) << what << "\n" << read;
    EXPECT_NE(read.find(c.criteria), std::string::npos) << what << "\n" << read;
    EXPECT_NE(saved_settings().find(c.saved), std::string::npos) << what << "\n" << saved_settings();
  }
}

// A setting the start-up or the scope chosen would not keep is a usage error naming it, and
// nothing runs.
TEST_F(TalveroBatchSettings, ASettingTheStartUpWouldDropIsRefusedByName) {
  const struct {
    std::vector<std::string> words;
    const char* named;
  } cases[] = {
      {{"_vmservicio=999999"}, "_vmservicio=999999"},
      {{"_vmambitoeess=7"}, "_vmambitoeess=7"},
      {{"_vmgrupoetareo=903"}, "_vmgrupoetareo=903"},
      {{"_vmgrupomedicos=true", "_vmpersonal=40000000000"}, "_vmgrupomedicos=true"},
      {{"_vmtipoestablecimiento=2", "--scope", "5", "000005000"}, "_vmtipoestablecimiento=2"},
  };
  for (const auto& c : cases) {
    const std::string what = fmt::format("{}", fmt::join(c.words, " "));
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"run", "r_ocular_fto", "--out", (tmp / "refused.xlsx").string()});
    const fixtures::ProcessResult run = run_with_usage(tmp, words);
    EXPECT_EQ(run.status, 2) << what << "\n" << run.out;
    EXPECT_NE(run.out.find(c.named), std::string::npos) << what << "\n" << run.out;
    EXPECT_FALSE(fs::exists(tmp / "refused.xlsx")) << what;
  }
}

// A Red's full key chooses its DISA first; a key whose DISA has no such Red is refused.
TEST_F(TalveroBatchSettings, ARedsFullKeyNamesItsChain) {
  int status = 0;
  const std::string read = eye_health({"--scope", "3", "3401"}, status);
  ASSERT_EQ(status, 0) << read;
  EXPECT_EQ(read.substr(0, read.find('\n')), "RED: RED LIMA");
  EXPECT_NE(saved_settings().find("_vmnivel number 3\n"), std::string::npos) << saved_settings();
  const fixtures::ProcessResult refused = fixtures::run_talvero_batch(tmp, {"--scope", "3", "3402", "run", "r_ocular_fto"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("No hay una fila con el código 3402 para el nivel 3\n"), std::string::npos) << refused.out;
  const fixtures::ProcessResult help = fixtures::run_program({VOK_TALVERO_BATCH, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("3  una Red: DISA y Red (3401)\n"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace vok
