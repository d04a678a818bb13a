/*
 * Tests the step that lists records of one identity whose ages contradict each other, and the step
 * that compares a page's lines with the count the page declares. The fixture points a session at a
 * temporary folder mapped as drive C. A test writes the working table or the month's live tables,
 * calls write_dni, write_validacion or both together, and reads the result tables back. write_dni
 * puts the contradicting records in DNI.dbf; when there are none, its sorted selection stays
 * behind in DNI_Edad1.dbf.
 */
#include "quilmaro/checks/dni_validacion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/shell/general.h"
#include "register/tables.h"
#include "tests/platform/xbase/fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/line_format.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

// The common start of the progress texts; the tests add the percentage, 95 for the DNI step, then
// 97 and 100 for the Validacion step.
constexpr std::string_view kLogica =
    "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";

// The standard fields that the page and the establishment add to a month's record.
std::vector<FieldDef> standard_tail() {
  // working_fields() cuts this list by position, after the third and the sixth field, so adding or
  // moving a field here means changing those cuts as well.
  return {FieldDef::character("cod_servsa", 6), FieldDef::character("plaza", 11), FieldDef::numeric("disa", 2),
          FieldDef::character("cod_disa", 2),   FieldDef::character("cod_red", 2), FieldDef::character("cod_mic", 2),
          FieldDef::character("cat_estab", 5),  FieldDef::numeric("ambito", 1)};
}

// The 48 standard fields in their order.
std::vector<FieldDef> standard_fields() {
  std::vector<FieldDef> all = reg::voka_fields();
  for (const FieldDef& d : standard_tail()) all.push_back(d);
  return all;
}

// Joins the names with commas and no blanks, without a comma at either end. The session receives
// the result as campos_estandar.
std::string standard_names() {
  std::string out;
  for (const FieldDef& d : standard_fields()) out += (out.empty() ? "" : ",") + d.name;
  return out;
}

// A working record table as the checks leave it, with fields between and after the
// standard ones, so that only their names place them.
std::vector<FieldDef> working_fields() {
  // The eight added fields go in as groups of three, three and two, with codif, desc_estab and
  // tipoestab put before the groups and four flags at the end. Code that took the standard fields
  // by position would read the wrong ones here.
  std::vector<FieldDef> f = reg::voka_fields();
  const std::vector<FieldDef> tail = standard_tail();
  f.push_back(FieldDef::character("codif", 1));
  f.insert(f.end(), tail.begin(), tail.begin() + 3);
  f.push_back(FieldDef::character("desc_estab", 40));
  f.insert(f.end(), tail.begin() + 3, tail.begin() + 6);
  f.push_back(FieldDef::character("tipoestab", 1));
  f.insert(f.end(), tail.begin() + 6, tail.end());
  for (const char* flag : {"sw", "t_error001", "t_error034", "modified"}) f.push_back(FieldDef::numeric(flag, 1));
  return f;
}

// The establishment hierarchy's layout, for backup.dbf.
std::vector<FieldDef> final_fields() {
  return {FieldDef::numeric("disa", 2),         FieldDef::character("cod_disa", 2),    FieldDef::character("desc_disa", 40),
          FieldDef::character("cod_red", 2),    FieldDef::character("desc_red", 40),   FieldDef::character("cod_mic", 2),
          FieldDef::character("desc_micro", 40), FieldDef::character("cod_estab", 9), FieldDef::character("cat_estab", 5),
          FieldDef::character("desc_estab", 100), FieldDef::numeric("ambito", 1)};
}

// num_reg, codif and tipoestab have no default and stay blank unless a record gives them. Records
// share the identity PER112345678 unless they say otherwise, which is what makes the records of
// one case a single identity.
constexpr std::string_view kRecordDefaults =
    "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 dia=1 fichafam=HC0001 cod_dpto=15 cod_prov=01 "
    "cod_dist=01 edad=30 tip_edad=A sexo=F establec=N servicio=N mt=M dni=PER112345678 fi=1 et=80 "
    "cod_servsa=301101 plaza=12345678901 disa=34 desc_estab='PS LIMA' cod_disa=34 cod_red=01 cod_mic=01 "
    "cat_estab=I-1 ambito=1 sw=0 t_error001=0 t_error034=0 modified=0";

// A "|" row of the working table from field=value pairs over the defaults.
std::string working_row(std::string_view pairs) {
  // The defaults are read first and the caller's pairs second into the same slots, so a later
  // value replaces an earlier one: edad=5 overwrites edad=30.
  const std::vector<FieldDef> fields = working_fields();
  std::vector<std::string> values(fields.size());
  for (const std::string_view line : {kRecordDefaults, pairs}) {
    for (const auto& [name, value] : fixtures::parse_pairs(line)) {
      // The search has no end test of its own. A name the table lacks runs past the last field,
      // where at() throws, so a misspelt field fails the test instead of being dropped.
      size_t i = 0;
      while (!dbf::same_field_name(fields.at(i).name, name)) ++i;
      values[i] = value;
    }
  }
  std::string row;
  // Empty values are written too, because a row is matched to the fields by the position of its
  // separators.
  for (size_t i = 0; i < values.size(); ++i) row += (i ? "|" : "") + values[i];
  return row;
}

std::vector<std::string> column_of(const fs::path& path, std::string_view name) {
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field f = t.field(name);
  std::vector<std::string> out;
  // The raw bytes are compared as text, trimmed of blanks, so numbers come back as written, for
  // example 1. Rows keep the order they have in the file, and the tests rely on it to check
  // sorting.
  t.scan([&](const dbf::Row& row) { out.emplace_back(dbf::trim(row.raw(f))); });
  return out;
}

std::vector<std::string> field_names(const fs::path& path) {
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  std::vector<std::string> out;
  for (const FieldDef& d : t.fields()) out.push_back(d.name);
  return out;
}

// Holds the temporary folder, the recorded status texts and the session that the steps run on. A
// test may call the steps several times; the folder and the session then carry over from one call
// to the next.
class DniValidacionTest : public ::testing::Test {
 protected:
  // drives() reads dir, which is declared ahead of session and so is already built at this point.
  DniValidacionTest() : session(ui, drives()) {
    State& s = session.state;
    // This has to name the same folder as calidad(), and the month is spelt Setiembre in both.
    s.rutacalidad = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
    s.rutacarpetaanios = "C:\\VOK\\VOKV4\\VOKDAT\\";
    s.rutaestablecimientos = "C:\\vok_\\Tablas Establecimientos\\";
    s.rutatemporal = "C:\\vok_\\Temp\\";
    s.nombrevoka = "voka0919";
    s.nombrevok1 = "vok10919";
    s.valordisa = "34";
    s.campos_estandar = standard_names();
    for (const fs::path& p : {calidad(), month_folder(), establecimientos(), dir / "vok_/Temp"})
      fs::create_directories(p);
  }

  files::DriveMap drives() const {
    files::DriveMap d;
    d.map('C', dir.path());
    return d;
  }
  fs::path calidad() const { return dir / "vok_/Tablas Calidad/Setiembre2019"; }
  fs::path month_folder() const { return dir / "VOK/VOKV4/VOKDAT"; }
  fs::path establecimientos() const { return dir / "vok_/Tablas Establecimientos"; }

  // Writes to one fixed path, so a test that calls it again puts its new records in place of the
  // earlier ones.
  void write_working(const std::vector<std::string>& records) {
    std::vector<std::string> rows;
    for (const std::string& r : records) rows.push_back(working_row(r));
    fixtures::write_table(calidad() / "voka0919.dbf", working_fields(), rows);
  }

  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
};

// ---- DNI ----

TEST_F(DniValidacionTest, PairsOfOneIdentityAreMarkedByTheirAgesAndTheGroupsFirstRecord) {
  // what names the case in a failure message. marked gives the rows of DNI in file order, not
  // sorted, so the order of the output is tested as well.
  struct Case {
    const char* what;
    std::vector<std::string> records;  // of one dni
    std::vector<std::string> marked;   // num_reg of the rows of DNI
  };
  // 20 days on day 3 make 22 days on day 5, too few for 1 month, but 31 days on day 14, which
  // fits. 11 months may stand beside 1 year while 10 months may not. Rows come out by day, and on
  // one day the record in years precedes the one in months, hence 2 before 1.
  const std::vector<Case> cases = {
      {"5 and 40 years", {"num_reg=1 edad=5", "num_reg=2 edad=40"}, {}},
      {"20 days on day 3, 1 month on day 5",
       {"num_reg=1 dia=3 edad=20 tip_edad=D", "num_reg=2 dia=5 edad=1 tip_edad=M"},
       {"1", "2"}},
      {"20 days on day 3, 1 month on day 14",
       {"num_reg=1 dia=3 edad=20 tip_edad=D", "num_reg=2 dia=14 edad=1 tip_edad=M"},
       {}},
      {"11 months and 1 year", {"num_reg=1 edad=11 tip_edad=M", "num_reg=2 edad=1 tip_edad=A"}, {}},
      {"10 months and 1 year", {"num_reg=1 edad=10 tip_edad=M", "num_reg=2 edad=1 tip_edad=A"}, {"2", "1"}},
      // 30 and 40 years are incoherent beside a first record in months; 40 is two records away from it.
      {"years after a first record in months",
       {"num_reg=1 dia=1 edad=6 tip_edad=M", "num_reg=2 dia=2 edad=30", "num_reg=3 dia=3 edad=31",
        "num_reg=4 dia=4 edad=40"},
       {"1", "2", "3", "4"}},
      {"one unit other than days, months and years", {"num_reg=1 edad=5 tip_edad=X", "num_reg=2 edad=60 tip_edad=X"}, {}},
  };
  // The cases run one after another in the same folder, so each run also has to cope with the
  // tables of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_working(c.records);
    write_dni(session);
    EXPECT_EQ(column_of(calidad() / "DNI.dbf", "num_reg"), c.marked);
    // The selection is left behind exactly when no record is marked. The first case leaves it and
    // the second expects it gone, so a leftover from an earlier run must not survive.
    EXPECT_EQ(fs::exists(calidad() / "DNI_Edad1.dbf"), c.marked.empty());
  }
}

// Identity 0002, with 5 and 40 years, has no contradiction and takes no number. The others are
// numbered without a gap: 0001 gets 1, 0003 gets 2 and 0004 gets 3. modulo is the remainder of num
// divided by 2, so it alternates 1, 0, 1 from one identity to the next.
TEST_F(DniValidacionTest, DniNumbersItsIdentitiesInOrderAndFindsThePairAtTheEnd) {
  // Written out of order; the last identity's pair is the selection's last two records.
  write_working({"num_reg=1 dni=PER112340004 edad=10 tip_edad=M", "num_reg=2 dni=PER112340002 edad=5",
                 "num_reg=3 dni=PER112340001 edad=1 tip_edad=A", "num_reg=4 dni=PER112340003 dia=2 edad=10 tip_edad=M",
                 "num_reg=5 dni=PER112340002 edad=40", "num_reg=6 dni=PER112340001 dia=2 edad=10 tip_edad=M",
                 "num_reg=7 dni=PER112340003 edad=1", "num_reg=8 dni=PER112340004 edad=1"});
  write_dni(session);

  const fs::path dni = calidad() / "DNI.dbf";
  std::vector<std::string> names;
  for (const FieldDef& d : standard_fields()) {
    std::string n = d.name;
    // The result table stores its field names in capitals. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    names.push_back(n);
  }
  for (const char* extra : {"SW", "NUM", "MODULO"}) names.push_back(extra);
  EXPECT_EQ(field_names(dni), names);
  const dbf::Table table = dbf::Table::open(dni, dbf::Access::ReadOnly);
  EXPECT_EQ(table.version_byte(), 0x03);
  // The 48 standard fields take positions 0 to 47, so the three added ones start at 48.
  EXPECT_EQ(table.fields()[48], FieldDef::numeric("SW", 1));
  EXPECT_EQ(table.fields()[49], FieldDef::numeric("NUM", 8));
  EXPECT_EQ(table.fields()[50], FieldDef::numeric("MODULO", 1));

  EXPECT_EQ(column_of(dni, "num_reg"), (std::vector<std::string>{"3", "6", "7", "4", "8", "1"}));
  EXPECT_EQ(column_of(dni, "sw"), (std::vector<std::string>(6, "1")));
  EXPECT_EQ(column_of(dni, "num"), (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
  EXPECT_EQ(column_of(dni, "modulo"), (std::vector<std::string>{"1", "1", "0", "0", "1", "1"}));
  EXPECT_FALSE(fs::exists(calidad() / "DNI_Edad1.dbf"));
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{std::string(kLogica) + " (95%)"}));
}

// A month large enough to be selected and sorted by several parts at once, its numbers
// written in falling order and spread over every leading digit, one with a leading blank:
// the selection left in DNI_Edad1 still holds every record once, in the numbers' order.
TEST_F(DniValidacionTest, ALargeSelectionIsSortedWholeAcrossItsParts) {
  constexpr int kRecords = 50000;
  // The row is built once with a placeholder and then copied, which spares parsing the pairs
  // 50,000 times. Placeholder and numbers are both 12 characters long, so the position found here
  // holds for each copy.
  const std::string base = working_row("dni=PER1XXXXXXXX");
  const size_t at = base.find("PER1XXXXXXXX");
  std::vector<std::string> rows;
  std::vector<std::string> expected;
  for (int i = 0; i < kRecords; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "PER1%08d", (kRecords - 1 - i) * 1999 + 1000);
    // Runs from 99949001 down to 1000. The values differ from each other, fit in eight digits and
    // stay within the numbers the selection accepts, whose lowest is 1000.
    rows.push_back(std::string(base).replace(at, 12, number));
    expected.emplace_back(number);
  }
  // Also 12 characters, the leading blank being the first of them, so the separators of the row
  // stay where they were.
  rows.push_back(std::string(base).replace(at, 12, " PER19999999"));
  expected.emplace_back("PER19999999");  // trimmed, as column_of reads it
  fixtures::write_table(calidad() / "voka0919.dbf", working_fields(), rows);
  write_dni(session);

  // The digits have a fixed width, so sorting as text gives the order of the numbers. The last
  // element is kept out because its blank is already trimmed and it would sort in the wrong place.
  std::sort(expected.begin(), expected.end() - 1);
  std::rotate(expected.begin(), expected.end() - 1, expected.end());  // the leading blank sorts first
  // No identity occurs twice, so there is no pair to mark: DNI stays empty and the sorted
  // selection can be read from DNI_Edad1.
  EXPECT_EQ(column_of(calidad() / "DNI_Edad1.dbf", "dni"), expected);
  EXPECT_TRUE(column_of(calidad() / "DNI.dbf", "dni").empty());
}

TEST_F(DniValidacionTest, ActivitySheetsAndInvalidIdentitiesNeverEnterTheSelection) {
  std::vector<std::string> records;
  // Each left-out record would make an incoherent pair with the record after it.
  const char* sheets[] = {"APP100", "AAA", "AMS04X", "", "A", "AM", "AMS", "AMS0", "' AMS04'"};
  // The identity used here is a valid one, so the fichafam value alone has to keep these records
  // out. The quotes in the last value preserve its leading blank.
  for (const char* f : sheets) {
    records.push_back(std::string("num_reg=1 dni=PER100002000 edad=10 tip_edad=M fichafam=") + f);
    records.push_back("num_reg=1 dni=PER100002000 fichafam=" + std::string(f) + " edad=1 tip_edad=A");
  }
  // These records keep the default fichafam, so the identity alone has to keep them out. 999 and
  // 99999999 lie just outside the accepted range, whose ends 1000 and 99999998 are among the
  // persons below. 11111111 is refused although 55555555 is accepted.
  const char* identities[] = {"PER100000000", "PER199999999", "PER111111111", "PER100000999", "PER1",
                              "XXX112345678", "PER199999999X", "'PER1 0000999'"};
  for (const char* d : identities) {
    records.push_back(std::string("num_reg=2 edad=10 tip_edad=M dni=") + d);
    records.push_back(std::string("num_reg=2 edad=1 tip_edad=A dni=") + d);
  }
  // Persons with valid identities, one record each; the two of equal keys keep their order.
  for (const char* r : {"num_reg=9 dni=PER100001000", "num_reg=8 dni=PER199999998", "num_reg=7 dni=' PER112345678'",
                        "num_reg=6 dni=PER100001000 fichafam=app12", "num_reg=5 dni=PER155555555",
                        "num_reg=3 dni=PER155555555"})
    records.push_back(r);
  write_working(records);
  write_dni(session);

  EXPECT_TRUE(xbase::testing::dump(calidad() / "DNI.dbf").empty());
  const fs::path edad1 = calidad() / "DNI_Edad1.dbf";
  // The identity with a leading blank sorts first. 9 comes before 6 and 5 before 3 because records
  // of equal keys stay in file order. Record 6 also shows that a fichafam in small letters, app12,
  // is not taken for an activity sheet.
  EXPECT_EQ(column_of(edad1, "num_reg"), (std::vector<std::string>{"7", "9", "6", "5", "3", "8"}));
  EXPECT_EQ(column_of(edad1, "sw"), (std::vector<std::string>(6, "0")));
  std::vector<std::string> names = field_names(calidad() / "DNI.dbf");
  // Cut to the 48 standard fields and SW: the selection has the same layout as DNI up to there,
  // without NUM and MODULO.
  names.resize(49);
  EXPECT_EQ(field_names(edad1), names);
}

// ---- Validacion ----

TEST_F(DniValidacionTest, ValidacionListsThePageShiftsWhoseLinesDifferFromTheDeclaredCount) {
  std::vector<fixtures::Line> lines;
  const auto add_lines = [&](int count, const std::string& fields) {
    for (int i = 0; i < count; ++i) lines.push_back(fixtures::rec(fields));
  };
  add_lines(9, "num_pag=1");                   // 10 declared: listed
  add_lines(10, "num_pag=2");                  // 10 declared: not listed
  add_lines(6, "num_pag=3 mt=M");              // 10 declared: each shift listed
  add_lines(4, "num_pag=3 mt=T");
  add_lines(5, "num_pag=4 mt=M");              // 5 declared: only the shift T listed
  add_lines(2, "num_pag=4 mt=T");
  add_lines(3, "num_pag=6");                   // no page: not listed
  add_lines(1, "cod_2000=000000101");          // another DISA
  add_lines(1, "cod_2000=000000777");          // an establishment backup lacks
  // Page 5 has no lines and page 6 has lines but no page, so neither gives a row: a row needs both
  // sides.
  const std::vector<fixtures::Line> pages = {
      fixtures::page("num_pag=1 tot_reg=10"),          fixtures::page("num_pag=2 tot_reg=10"),
      fixtures::page("num_pag=3 tot_reg=10 mt=T"),     fixtures::page("num_pag=4 tot_reg=5"),
      fixtures::page("num_pag=5 tot_reg=3"),           fixtures::page("cod_2000=000000101 tot_reg=2"),
      fixtures::page("cod_2000=000000777 tot_reg=2")};
  const fixtures::MonthFiles month = fixtures::write_month(month_folder(), 2019, 9, lines, pages);
  fixtures::write_table(establecimientos() / "backup.dbf", final_fields(),
                        {"34|34|LIMA|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1",
                         "7|07|CALLAO|02|RED CALLAO|03|MR CALLAO|000000101||PS CALLAO|"});
  // Read before the step runs, to be compared afterwards with what the files hold then.
  const std::string voka_bytes = file_bytes::read(month.voka), vok1_bytes = file_bytes::read(month.vok1);
  const std::vector<std::string> folder_before = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(month_folder())) names.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so both lists of names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }();

  write_validacion(session);

  const fs::path validacion = calidad() / "Validacion.dbf";
  EXPECT_EQ(field_names(validacion),
            (std::vector<std::string>{"COD_2000", "ANO", "MES", "NOM_LOTE", "NUM_PAG", "MT", "TOTAL_VOK1", "REG_VOKA",
                                      "COD_DISA", "COD_RED", "COD_MIC", "DISA"}));
  {
    const dbf::Table table = dbf::Table::open(validacion, dbf::Access::ReadOnly);
    EXPECT_EQ(table.fields()[7], FieldDef::numeric("REG_VOKA", 10));
    EXPECT_EQ(table.fields()[11], FieldDef::numeric("DISA", 2));
  }
  // A row is a page joined to the line count of one shift. MT comes from the page: page 3 shows T
  // on both rows, for 6 and 4 lines, and page 4 shows M beside the 2 lines of shift T. An
  // establishment that backup lacks keeps its row with NULL codes. DISA is 34 throughout, the
  // session's valordisa, even for the establishment of DISA 7.
  EXPECT_EQ(xbase::testing::dump(validacion), (std::vector<std::string>{
                                     "000006208|2019|9|001|1|M|10|9|34|01|01|34",
                                     "000006208|2019|9|001|3|T|10|6|34|01|01|34",
                                     "000006208|2019|9|001|3|T|10|4|34|01|01|34",
                                     "000006208|2019|9|001|4|M|5|2|34|01|01|34",
                                     "000000101|2019|9|001|1|M|2|1|07|02|03|34",
                                     "000000777|2019|9|001|1|M|2|1|NULL|NULL|NULL|34",
                                 }));
  // The live tables are only read: every byte, the first one included, and no file beside them.
  EXPECT_EQ(file_bytes::read(month.voka), voka_bytes);
  EXPECT_EQ(file_bytes::read(month.vok1), vok1_bytes);
  EXPECT_EQ(static_cast<uint8_t>(voka_bytes[0]), 0x04);
  std::vector<std::string> folder_after;
  for (const auto& e : fs::directory_iterator(month_folder())) folder_after.push_back(e.path().filename().string());
  std::sort(folder_after.begin(), folder_after.end());
  EXPECT_EQ(folder_after, folder_before);
  EXPECT_EQ(ui.statuses, (std::vector<std::string>{"Realizando validacion VOK1 vs VOKA...",
                                                   std::string(kLogica) + " (97%)", std::string(kLogica) + " (100%)"}));
}

TEST_F(DniValidacionTest, AMissingBackupIsToldByName) {
  // One line against two declared, so there would be a row to write if backup existed.
  fixtures::write_month(month_folder(), 2019, 9, {fixtures::rec("")}, {fixtures::page("tot_reg=2")});
  try {
    write_validacion(session);
    // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
    FAIL() << "no MissingFile";
  } catch (const MissingFile& missing) {
    EXPECT_EQ(missing.name, "backup.dbf");
  }
  EXPECT_FALSE(fs::exists(calidad() / "Validacion.dbf"));
}

// Validacion read while DNI is made: the same tables and texts as the two steps one after
// the other, and a missing backup told by name once DNI is written.
TEST_F(DniValidacionTest, DniAndValidacionTogetherWriteWhatEachWritesAlone) {
  // The identity has a contradicting pair and the page declares 3 lines against 2, so both steps
  // have something to write.
  write_working({"num_reg=1 dni=PER112340004 edad=10 tip_edad=M", "num_reg=2 dni=PER112340004 edad=1 tip_edad=A"});
  fixtures::write_month(month_folder(), 2019, 9, {fixtures::rec("num_pag=1"), fixtures::rec("num_pag=1")},
                        {fixtures::page("num_pag=1 tot_reg=3")});
  const std::vector<std::string> tables = {"DNI.dbf", "DNI_Edad1.dbf", "Validacion.dbf"};
  for (const bool with_backup : {true, false}) {
    // Removed on each pass, so the second one really runs without the file that the first pass
    // wrote.
    fs::remove(establecimientos() / "backup.dbf");
    if (with_backup)
      fixtures::write_table(establecimientos() / "backup.dbf", final_fields(),
                            {"34|34|LIMA|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1"});
    // Runs the given steps from a clean start and turns what can be seen of them into one list:
    // the status texts, the name of a missing file, then the bytes of each table or none. Two runs
    // are equal when these lists are.
    const auto run = [&](auto&& steps) {
      // Without this, a table left by the previous run would pass for one that this run wrote.
      for (const std::string& t : tables) fs::remove(calidad() / t);
      ui.statuses.clear();
      std::string missing;
      try {
        steps();
      } catch (const MissingFile& e) {
        missing = e.name;
      }
      std::vector<std::string> out = ui.statuses;
      out.push_back("missing: " + missing);
      for (const std::string& t : tables)
        out.push_back(t + ": " + (fs::exists(calidad() / t) ? file_bytes::read(calidad() / t) : "none"));
      return out;
    };
    const std::vector<std::string> alone = run([&] {
      write_dni(session);
      write_validacion(session);
    });
    EXPECT_EQ(run([&] { write_dni_and_validacion(session); }), alone) << with_backup;
    // Counted from the end because the number of status texts varies: the last three entries are
    // the tables in their listed order, and the fourth from the end is the missing file.
    EXPECT_EQ(alone[alone.size() - 4], with_backup ? "missing: " : "missing: backup.dbf");
    // DNI is there on both passes, so a missing backup does not cost the user the first table,
    // while Validacion exists just when backup does.
    EXPECT_NE(alone[alone.size() - 3], "DNI.dbf: none");
    EXPECT_EQ(alone.back() == "Validacion.dbf: none", !with_backup);
  }
}

}  // namespace
}  // namespace vok::quilmaro
