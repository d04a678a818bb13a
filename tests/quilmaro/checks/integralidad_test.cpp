/*
 * Runs the first pipeline stage on small months written to a temporary folder, then reads back the
 * tables it leaves in the quality folder. A test writes the register, runs the stage through the
 * session and compares rows as joined text, so both the values and their order are checked. The
 * session's Windows paths and the fixture's host paths name the same folders and must change
 * together. Other tests cover the status texts, the untouched input files, a missing input and the
 * layout of the result tables. The rule that exempts records from the duplicate search is tested
 * both directly and through the stage.
 */
#include "quilmaro/checks/integralidad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/checks/duplicados.h"
#include "quilmaro/checks/stages.h"
#include "quilmaro/shell/general.h"
#include "register/tables.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;
using fixtures::Line;
using fixtures::page;
using fixtures::rec;

// Drive C of a fresh folder: the register's folder C:\VOK\ holds the month (September 2019)
// and the catalogs; the chosen DISA is 34.
class StageOneTest : public ::testing::Test {
 protected:
  StageOneTest() : session(ui, drives_for(dir)) {
    State& s = session.state;
    s.rutabase = s.rutacarpetaanios = s.lruta = "C:\\VOK\\";
    s.rutacalidad = "C:\\vok_\\Tablas Calidad\\Setiembre2019\\";
    s.rutatemporal = "C:\\vok_\\Temp\\";
    s.rutaestablecimientos = "C:\\vok_\\Tablas Establecimientos\\";
    s.rutaexportados = "C:\\vok_\\Exportados\\Setiembre2019\\";
    s.rutavoktemp = "C:\\VOK\\VOK_TEMP\\";
    s.nombrevoka = "voka0919";
    s.nombrevok1 = "vok10919";
    s.valordisa = "34";
    for (const fs::path& p : {calidad(), dir / "vok_/Temp", establecimientos(), dir / "vok_/Exportados/Setiembre2019",
                              register_dir() / "VOK_TEMP"})
      fs::create_directories(p);
  }

  // Static because the constructor calls it in its initializer list, before the session exists.
  // Only drive C is mapped.
  static files::DriveMap drives_for(const fixtures::TempFolder& dir) {
    files::DriveMap d;
    d.map('C', dir.path());
    return d;
  }

  // Host-side names of folders the state gives as Windows paths. VOK holds the input month and
  // catalogs, while vok_ holds the results and the establishment table.
  fs::path register_dir() const { return dir / "VOK"; }
  fs::path calidad() const { return dir / "vok_/Tablas Calidad/Setiembre2019"; }
  fs::path establecimientos() const { return dir / "vok_/Tablas Establecimientos"; }

  // Establishment 6208 of DISA 34, 101 of DISA 07; backup.dbf gives each a Microred of its own.
  fixtures::MonthFiles write_register(const std::vector<Line>& records, const std::vector<Line>& pages,
                                      fixtures::MonthLayout layout = fixtures::MonthLayout::DBase) {
    // Everything the stage reads is written here, so this comes before run(). Tests that loop call
    // it again on the same folder for each case.
    fixtures::write_catalog(register_dir(), "disa", {"34|LIMA CIUDAD", "07|CALLAO"});
    fixtures::write_catalog(register_dir(), "establec",
                            {"000006208|PS LIMA|34|01|01|1|15|01|01", "000000101|PS CALLAO|07|01|01|2|07|01|01"});
    // The DISA appears twice, as a number and as text, so DISA 07 is 7 in disa and "07" in
    // cod_disa. The Microreds 02 and 03 differ from the 01 that establec gives both
    // establishments, which shows in a result which table its cod_mic came from.
    fixtures::write_table(establecimientos() / "backup.dbf",
                          {dbf::FieldDef::numeric("disa", 2), dbf::FieldDef::character("cod_disa", 2),
                           dbf::FieldDef::character("cod_red", 2), dbf::FieldDef::character("cod_mic", 2),
                           dbf::FieldDef::character("cod_estab", 9)},
                          {"34|34|01|02|000006208", "7|07|01|03|000000101"});
    return fixtures::write_month(register_dir(), 2019, 9, records, pages, layout);
  }

  // Takes the stage from the pipeline's own list, so the tests also fail if another stage is put
  // first.
  void run() { pipeline_stages().at(0).run(session); }

  // The live rows of a result table, each as its `fields` joined by "|" (trimmed; "null"
  // for a null value).
  std::vector<std::string> rows(std::string_view table, const std::vector<std::string>& fields) const {
    const dbf::Table t = dbf::Table::open(calidad() / (std::string(table) + ".dbf"), dbf::Access::ReadOnly);
    std::vector<dbf::Field> handles;
    // Fields are looked up by name once, before the scan, and the handles are reused for each row.
    for (const std::string& f : fields) handles.push_back(t.field(f));
    std::vector<std::string> out;
    t.scan([&](const dbf::Row& row) {
      std::string line;
      for (size_t i = 0; i < handles.size(); ++i) {
        if (i) line += "|";
        // The row's null flags are consulted only for a field that has a null bit. This keeps a
        // null apart from a blank: a record without a page shows "null" as its plaza in vok_right
        // but an empty text in Duplicados.
        line += handles[i].null_bit >= 0 && row.is_null(handles[i], t.null_flags_field())
                    ? std::string("null")
                    : std::string(dbf::trim(row.raw(handles[i])));
      }
      out.push_back(line);
    });
    return out;
  }

  // Members are built in the order they are declared, and the session takes both the folder's
  // drive map and the ui, so it has to stay last.
  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
};

using Rows = std::vector<std::string>;

// Records are told apart by their line number num_reg, pages by their plaza.
TEST_F(StageOneTest, JoinsAndDuplicateSearchCases) {
  // Two plazas that differ, so a joined row shows which page it came from.
  const std::string P1 = "plaza=11111111111", P2 = "plaza=22222222222";
  // The lists are compared in order. With two records on a doubled page key, inner and inic go
  // page by page (1, 2, 1, 2), while right goes record by record (1, 1, 2, 2).
  struct Case {
    const char* name;
    std::vector<Line> records, pages;
    Rows inner, right, inic, duplicados;  // inner, inic, right: num_reg|plaza; duplicados below
  };
  // In each group the first record has dup 1 and the next 0. disa is the chosen DISA and the cod_
  // fields are the establishment's own, so a record of establishment 101 reads 34 and then 07.
  const std::vector<std::string> duplicate_fields = {"num_reg", "dup", "mt", "plaza", "disa", "cod_disa", "cod_red",
                                                     "cod_mic"};
  // Two records on two pages of one key give four joined rows but only two duplicates, both with
  // the first page's shift M. The shift compared is the page's, not the record's: records 2 and 3
  // of the second case have shifts T and M of their own and still match, as neither has a page.
  // Batch and page number do not keep lines apart, but page shifts M and T do. Duplicados follows
  // key order rather than line number, hence 7 and 8 before 3 and 4.
  const std::vector<Case> cases = {
      {"a page key twice: records joined twice, searched once",
       {rec("num_pag=1"), rec("num_pag=1")},
       {page("num_pag=1 mt=M " + P1), page("num_pag=1 mt=T " + P2)},
       {"1|11111111111", "2|11111111111", "1|22222222222", "2|22222222222"},
       {"1|11111111111", "1|22222222222", "2|11111111111", "2|22222222222"},
       {"1|11111111111", "2|11111111111", "1|22222222222", "2|22222222222"},
       {"1|1|M|11111111111|34|34|01|02", "2|0|M|11111111111|34|34|01|02"}},
      {"a record without a page: only in vok_right, searched with a blank shift",
       {rec("num_pag=1 fichafam=HC1"), rec("num_pag=2 fichafam=HC2 mt=T"), rec("num_pag=2 fichafam=HC2 mt=M")},
       {page("num_pag=1 " + P1)},
       {"1|11111111111"},
       {"1|11111111111", "2|null", "3|null"},
       {"1|11111111111"},
       {"2|1|||34|34|01|02", "3|0|||34|34|01|02"}},
      {"another DISA's establishment keyed twice: not in vok_inic, listed with its own codes",
       {rec("cod_2000=000000101"), rec("cod_2000=000000101")},
       {page("cod_2000=000000101 " + P1)},
       {"1|11111111111", "2|11111111111"},
       {"1|11111111111", "2|11111111111"},
       {},
       {"1|1|M|11111111111|34|07|01|03", "2|0|M|11111111111|34|07|01|03"}},
      {"lines differing in batch, page and line on pages of one shift",
       {rec("nom_lote=001 num_pag=1"), rec("nom_lote=002 num_pag=5")},
       {page("nom_lote=001 num_pag=1 mt=T " + P1), page("nom_lote=002 num_pag=5 mt=T " + P2)},
       {"1|11111111111", "2|22222222222"},
       {"1|11111111111", "2|22222222222"},
       {"1|11111111111", "2|22222222222"},
       {"1|1|T|11111111111|34|34|01|02", "2|0|T|22222222222|34|34|01|02"}},
      {"the same lines on pages of different shifts",
       {rec("nom_lote=001 num_pag=1"), rec("nom_lote=002 num_pag=5")},
       {page("nom_lote=001 num_pag=1 mt=M " + P1), page("nom_lote=002 num_pag=5 mt=T " + P2)},
       {"1|11111111111", "2|22222222222"},
       {"1|11111111111", "2|22222222222"},
       {"1|11111111111", "2|22222222222"},
       {}},
      {"activity sheets exempt, \"app\" in small letters not; SN exempt only with a placeholder dni",
       {rec("fichafam=APP12"), rec("fichafam=APP12"), rec("fichafam=app12"), rec("fichafam=app12"),
        rec("fichafam=sn dni=PER1999999991234"), rec("fichafam=sn dni=PER1999999991234"),
        rec("fichafam=S/N dni=DNI41234567"), rec("fichafam=S/N dni=DNI41234567")},
       {page(P1)},
       {"1|11111111111", "2|11111111111", "3|11111111111", "4|11111111111", "5|11111111111", "6|11111111111",
        "7|11111111111", "8|11111111111"},
       {"1|11111111111", "2|11111111111", "3|11111111111", "4|11111111111", "5|11111111111", "6|11111111111",
        "7|11111111111", "8|11111111111"},
       {"1|11111111111", "2|11111111111", "3|11111111111", "4|11111111111", "5|11111111111", "6|11111111111",
        "7|11111111111", "8|11111111111"},
       {"7|1|M|11111111111|34|34|01|02", "8|0|M|11111111111|34|34|01|02", "3|1|M|11111111111|34|34|01|02",
        "4|0|M|11111111111|34|34|01|02"}},
      {"the last record in key order closes a group",
       {rec("fichafam=HC9"), rec("fichafam=HC1"), rec("fichafam=HC9")},
       {page(P1)},
       {"1|11111111111", "2|11111111111", "3|11111111111"},
       {"1|11111111111", "2|11111111111", "3|11111111111"},
       {"1|11111111111", "2|11111111111", "3|11111111111"},
       {"1|1|M|11111111111|34|34|01|02", "3|0|M|11111111111|34|34|01|02"}},
      {"an empty page table",
       {rec(""), rec("")},
       {},
       {},
       {"1|null", "2|null"},
       {},
       {"1|1|||34|34|01|02", "2|0|||34|34|01|02"}},
      {"an empty record table", {}, {page(P1)}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_register(c.records, c.pages);
    // The same ui serves all the cases, so old texts are dropped and the last status belongs to
    // this run.
    ui.statuses.clear();
    run();
    EXPECT_EQ(rows("vok_inner", {"num_reg", "plaza"}), c.inner);
    EXPECT_EQ(rows("vok_right", {"num_reg", "plaza"}), c.right);
    EXPECT_EQ(rows("vok_inic", {"num_reg", "plaza"}), c.inic);
    EXPECT_EQ(rows("Duplicados", duplicate_fields), c.duplicados);
    // The stage must reach 100% even when the record or page table is empty.
    EXPECT_EQ(ui.statuses.back(), std::string(kIntegralidadStatus) + " (100%)");
  }
}

// Page 1 appears once for each of its two records. Page 2 matches none, and even its key fields
// cod_2000 and num_pag are null, because vok_left takes them from the record side. Its plaza is
// the builder's default, as the test sets none.
TEST_F(StageOneTest, VokLeftListsEveryPageAndNullRecordFieldsForAPageWithoutRecords) {
  write_register({rec("num_pag=1"), rec("num_pag=1")}, {page("num_pag=1 plaza=11111111111"), page("num_pag=2")});
  run();
  EXPECT_EQ(rows("vok_left", {"num_reg", "cod_2000", "num_pag", "plaza"}),
            (Rows{"1|000006208|1|11111111111", "2|000006208|1|11111111111", "null|null|null|12345678901"}));
}

// DISA 07 comes back as 7 in Establec, without its leading zero. The cod_mic of vok_inic is 01,
// from establec, whereas Duplicados carries the 02 of backup.dbf.
TEST_F(StageOneTest, EstablecAndVokInicCarryTheEstablishmentAndItsDisa) {
  write_register({rec("")}, {page("")});
  run();
  EXPECT_EQ(rows("Establec", {"cod_estab", "desc_disa", "disa"}),
            (Rows{"000006208|LIMA CIUDAD|34", "000000101|CALLAO|7"}));
  EXPECT_EQ(rows("vok_inic", {"disa", "desc_estab", "cod_disa", "cod_mic", "tipoestab", "dpto_eess", "prov_eess"}),
            (Rows{"34|PS LIMA|34|01|1|15|01"}));
  EXPECT_EQ(rows("vok_inner", {"disa"}), (Rows{"34"}));
}

// The running counts leave out the first of each group: two equal pages give 1 for VOK1, and three
// equal records give 1 and then 2 for VOKA. The records are counted once although each joins both
// pages. The whole list is compared, so an added, dropped or moved status fails.
TEST_F(StageOneTest, StatusTextsInOrderWithEveryRunningCount) {
  write_register({rec(""), rec(""), rec("")}, {page(""), page("")});
  run();
  const std::string t(kIntegralidadStatus);
  EXPECT_EQ(ui.statuses,
            (std::vector<std::string>{t, t, t + " (20%)", t + " (40%)",
                                      "Se van hallando 1 registros duplicados en VOK1.",
                                      "Se van hallando 1 registros duplicados en VOKA.",
                                      "Se van hallando 2 registros duplicados en VOKA.", t + " (60%)", t + " (70%)",
                                      t + " (90%)", t + " (100%)"}));
}

TEST_F(StageOneTest, TheMonthsTablesAndFoldersAreLeftByteForByte) {
  for (const fixtures::MonthLayout layout : {fixtures::MonthLayout::DBase, fixtures::MonthLayout::FoxPro}) {
    const fixtures::MonthFiles month =
        write_register({rec("num_pag=1"), rec("num_pag=1"), rec("num_pag=2")}, {page("num_pag=1"), page("num_pag=1")},
                       layout);
    {  // a record marked deleted stays in the file, still marked
      // The inner block closes the table before its bytes are read, so the deletion mark is part
      // of the state to be preserved.
      dbf::Table t = dbf::Table::open(month.voka, dbf::Access::Exclusive);
      t.set_deleted(0, true);
    }
    const std::string voka = file_bytes::read(month.voka), vok1 = file_bytes::read(month.vok1);
    // Goes into subfolders, so files left in VOK_TEMP are seen too. The names are sorted because a
    // directory iterator promises no order.
    const auto listing = [&](const fs::path& folder) {
      std::vector<std::string> names;
      for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().string());
      std::sort(names.begin(), names.end());
      return names;
    };
    const auto before = listing(register_dir());
    run();
    EXPECT_EQ(file_bytes::read(month.voka), voka);
    EXPECT_EQ(file_bytes::read(month.vok1), vok1);
    EXPECT_EQ(listing(register_dir()), before);  // no .bak, no index, nothing in VOK_TEMP
    // Record 1 is marked deleted and does not appear. Record 2 matches both pages and comes twice;
    // record 3 has no page and comes once.
    EXPECT_EQ(rows("vok_right", {"num_reg"}), (Rows{"2", "2", "3"}));
  }
}

TEST_F(StageOneTest, AMissingBackupStopsBeforeAnythingIsWritten) {
  write_register({rec("")}, {page("")});
  fs::remove(establecimientos() / "backup.dbf");
  try {
    run();
    // Reached only if the stage did not throw. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "no MissingFile";
  } catch (const MissingFile& missing) {
    EXPECT_EQ(missing.name, "backup.dbf");
  }
  // The folder was new and empty, so any result table written before the missing input is noticed
  // would show here.
  EXPECT_TRUE(fs::is_empty(calidad()));
}

// An activity sheet is exempt whatever its dni, but its prefix is case-sensitive: AAA counts and
// Aaa1 does not. A placeholder family number is read without regard to case or blanks, must match
// as a whole (SNN fails), and needs a blank or placeholder dni. PER with nine digits is enough,
// with eight it is not, and characters after the nine do no harm.
TEST(ExemptFromDuplicates, PlaceholdersAndActivitySheets) {
  struct Case {
    const char* fichafam;
    const char* dni;
    bool exempt;
  };
  for (const Case& c : {Case{"  AMS04   ", "DNI41234567", true}, Case{"AAA", "", true}, Case{"Aaa1", "", false},
                        Case{" s/h ", "                  ", true}, Case{"SF", "PER100000000xx", true},
                        Case{"SH", "PER111111111", true}, Case{"SH", "PER11111111", false},
                        Case{"SNN", "", false}, Case{"HC1", "", false}, Case{"S N", "", true},
                        Case{" s/ h", "PER100000000", true}, Case{"S N N", "", false},
                        Case{"A PP1", "", false}}) {
    EXPECT_EQ(exempt_from_duplicates(c.fichafam, c.dni), c.exempt) << c.fichafam << " / " << c.dni;
  }
}

// A placeholder family number is one without its blanks, inside it too; an activity sheet's
// prefix is read only without its leading and trailing blanks.
TEST_F(StageOneTest, PlaceholdersWithBlanksInsideAreLeftOutOfTheDuplicateSearch) {
  // Each row is written as two equal records, so the pair is listed unless the family number and
  // dni exempt it. "S N" with a real dni is listed, and so is "A PP1", whose inner blank breaks
  // the prefix.
  const struct {
    const char* fields;
    bool listed;
  } cases[] = {
      {"fichafam='S N' dni=", false},
      {"fichafam=SN dni=", false},
      {"fichafam=' s/ h' dni=PER100000000", false},
      {"fichafam=S/H dni=PER100000000", false},
      {"fichafam='S N' dni=DNI41234567", true},
      {"fichafam='A PP1'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    write_register({rec(c.fields), rec(c.fields)}, {page("")});
    run();
    EXPECT_EQ(rows("Duplicados", {"num_reg", "dup"}), c.listed ? (Rows{"1|1", "2|0"}) : Rows());
  }
}

// The result tables' fields in order, as an independent reader (python3-dbfread) sees them.
TEST_F(StageOneTest, ResultTablesReadBackWithTheirFieldsInOrder) {
  write_register({rec(""), rec("")}, {page("")});
  run();
  // Taken from the register's own definition, so a field added there is expected in the results
  // without editing this list.
  std::vector<std::string> record_fields;
  for (const dbf::FieldDef& d : reg::voka_fields()) record_fields.push_back(d.name);
  // The first list is passed by value, so appending leaves the caller's list unchanged and it can
  // serve several tables.
  const auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const auto joined = with(record_fields, {"codif", "cod_servsa", "plaza"});
  const auto inner = with(joined, {"disa"});
  // Duplicados does not keep mt and st among the record's fields; they come later, after disa, so
  // they are taken out here to avoid listing them twice.
  std::vector<std::string> own;
  for (const std::string& f : record_fields)
    if (f != "mt" && f != "st") own.push_back(f);
  // The first byte of a table file tells its format: 0x30 is Visual FoxPro, which can hold nulls,
  // and 0x03 is plain dBase without them.
  struct Expected {
    const char* table;
    int first_byte;
    std::vector<std::string> fields;
  };
  const std::vector<Expected> expected = {
      {"vok_inner", 0x30, inner},
      {"vok_right", 0x30, joined},
      {"vok_left", 0x30, joined},
      {"Establec", 0x30,
       {"cod_estab", "desc_estab", "cod_disa", "cod_red", "cod_mic", "tipoestab", "cod_dpto", "cod_prov", "cod_dist",
        "desc_disa", "disa"}},
      {"vok_inic", 0x30,
       with(inner, {"desc_estab", "cod_disa", "cod_red", "cod_mic", "tipoestab", "dpto_eess", "prov_eess", "dist_eess"})},
      {"Duplicados", 0x03,
       with(with(own, {"disa", "mt", "st", "esta_pag", "codif", "flagenvio", "cod_servsa", "plaza", "dup"}),
            {"cod_disa", "cod_red", "cod_mic"})},
  };
  // Guards the list built above: 38 fields kept from the record, 9 appended and 3 establishment
  // codes make 50.
  ASSERT_EQ(expected.back().fields.size(), 50u);
  // The outside reader is optional. Without Python or its dbfread module, the tables are still
  // checked through the program's own reader.
  const bool have_dbfread = fs::exists("/usr/bin/python3") &&
                            fixtures::run_program({"/usr/bin/python3", "-c", "import dbfread"}).status == 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.table);
    const fs::path path = calidad() / (std::string(e.table) + ".dbf");
    const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
    EXPECT_EQ(t.version_byte(), e.first_byte);
    std::vector<std::string> names;
    for (const dbf::FieldDef& d : t.fields()) names.push_back(d.name);
    // The tables store field names in upper case, so the expected names are raised before
    // comparing. The cast to unsigned char is needed because toupper is undefined for negative
    // values.
    std::vector<std::string> upper = e.fields;
    for (std::string& n : upper)
      for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(names, upper);
    if (!have_dbfread) continue;
    const fixtures::ProcessResult r = fixtures::run_program({"/usr/bin/python3", VOK_READ_DBF_SCRIPT, path.string()});
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> read_names;
    std::istringstream lines(r.out);
    // The name is cut from after "field ", six characters, up to the next blank. The hidden
    // _NullFlags field is skipped because the expected lists do not name it.
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("field ") && !line.starts_with("field _NullFlags"))  // the null flags' own field
        read_names.push_back(line.substr(6, line.find(' ', 6) - 6));
    EXPECT_EQ(read_names, upper);
  }
}

}  // namespace
}  // namespace vok::quilmaro
