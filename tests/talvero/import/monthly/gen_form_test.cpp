// The import of one month from end to end: checks, question, passes and what they leave.

#include "talvero/import/monthly/gen_form.h"

#include <gtest/gtest.h>

#include "platform/dbf/index.h"
#include "platform/files/byte_io.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/import/monthly/import_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;
using testing::ImportFolder;
using testing::read_rows;
using testing::write_acceptance_month;

// A folder ready for Gen_Form: one rule for the code Z001 (that of the acceptance month's
// valid record), and the register's staff catalog.
struct GenFormFolder : ImportFolder {
  // Builds on the folders and templates that ImportFolder's constructor has already made, so
  // datos() and register_folder() exist by the time these tables are written.
  GenFormFolder() {
    const fs::path bypass = datos() / "ByPass.dbf";
    // The single rule sends the code Z001 to row 1, column 2 of 10101 with the formula .T. and a
    // blank exception. The first test finds exactly these values, 10101|1|2, in the year's "for"
    // table.
    fixtures::write_table(bypass,
                          {dbf::FieldDef::character("codigo", 6), dbf::FieldDef::character("repo_cod", 6),
                           dbf::FieldDef::numeric("repo_row", 2), dbf::FieldDef::numeric("repo_col", 2),
                           dbf::FieldDef::character("formula1", 200), dbf::FieldDef::character("excepcion", 200),
                           dbf::FieldDef::numeric("n_dxs", 1), dbf::FieldDef::numeric("valor", 1)},
                          {"Z001|10101|1|2|.T.||0|0"});
    // The index on codigo is built from the table read back from disk, so it has to come after
    // write_table. It must be built again if the rule rows above change.
    dbf::Index::build(dbf::Table::open(bypass, dbf::Access::ReadOnly), "codigo").save(datos() / "bypass.idx");
    fixtures::write_catalog(register_folder(), "mstrpers", {"12345678901|ANA PEREZ|01", "22222222222|LUIS ROJAS|02"});
  }
};

// Imports the same month twice and expects the same single row in each year table after both runs.
// A second run that added to the month instead of replacing it would show two rows.
TEST(GenForm, ImportsTheValidRecordsOnceHoweverOftenTheMonthComes) {
  GenFormFolder f;
  const MonthFiles month = write_acceptance_month(f);
  // The bytes are taken before the first run, so the comparison after the loop covers what both
  // runs did to the register's own tables.
  const std::string voka = file_bytes::read(month.voka);
  const std::string vok1 = file_bytes::read(month.vok1);

  for (int run = 0; run < 2; ++run) {
    // The recorder keeps adding messages, and the count of three below holds for one run only. The
    // statuses are not cleared, so they gather over both runs.
    f.ui.messages.clear();
    // The first answer decides whether the month goes into the year and the second whether the
    // observed records are exported. Here the month is imported without an export.
    f.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    Gen_Form(f.session, "2019", "03");

    ASSERT_EQ(f.ui.messages.size(), 3u);
    EXPECT_EQ(f.ui.messages[2].text, "El proceso ha concluido satisfactoriamente");
    EXPECT_EQ(f.ui.messages[2].title, "Acumulación de datos");
    EXPECT_EQ(f.ui.messages[2].icon, ui::Icon::Information);
    // Three of the month's four records fail the checks, which leaves one row. Its age of 25 years
    // is stored as 125 and its financer "1" as 01; plaza comes from the page, not from the record.
    EXPECT_EQ(read_rows(f.year_table("vok", 2019), {"fecha", "edad", "plaza", "cod_fina", "codigo1"}),
              std::vector<std::string>{"20190315|125|12345678901|01|Z001"});
    EXPECT_EQ(read_rows(f.year_table("cod", 2019), {"fecha", "codigo", "cod_posi"}),
              std::vector<std::string>{"20190315|Z001|1"});
    // The diagnosis Z001 in slot 1 meets the rule of GenFormFolder, which gives the row its 10101,
    // row 1 and column 2.
    EXPECT_EQ(read_rows(f.year_table("for", 2019), {"fecha", "repo_cod", "repo_row", "repo_col"}),
              std::vector<std::string>{"20190315|10101|1|2"});
  }
  // The register's tables are as they were, their markers closed.
  EXPECT_EQ(file_bytes::read(month.voka), voka);
  EXPECT_EQ(file_bytes::read(month.vok1), vok1);
  // The staff catalog is made anew from the register's, without the fixed row.
  EXPECT_EQ(read_rows(f.datos() / "mstrpers.dbf", {"codpsal", "nombre"}),
            (std::vector<std::string>{"12345678901|ANA PEREZ", "22222222222|LUIS ROJAS"}));
  EXPECT_TRUE(fs::exists(f.datos() / "mstrpers.idx"));
  // The status is searched for among the others, because the passes show their own statuses in the
  // same list.
  EXPECT_NE(std::find(f.ui.statuses.begin(), f.ui.statuses.end(), "Reindexando MstrPers.dbf..."), f.ui.statuses.end());
}

// Refusing the import must stop every later pass: the care table keeps its bytes, and the
// diagnosis table, the "for" table and the staff catalog are not made.
TEST(GenForm, AnsweringNoShowsTheObservedRecordsAndLeavesTheYearUntouched) {
  GenFormFolder f;
  fs::create_directories(f.root() / "2019");
  // This row lies in March 2019, the month being imported, so a replacement that ran in spite of
  // the answer would change the file.
  const fs::path vok = fixtures::write_year_table(f.root() / "2019", "vok", 2019, {rec("fecha=2019-03-02")});
  const std::string before = file_bytes::read(vok);
  write_acceptance_month(f);
  // The reverse of the answers in the test above: no import, but the observed records are
  // exported, which is why observados.xls is opened.
  f.ui.answers = {ui::Answer::No, ui::Answer::Yes};

  Gen_Form(f.session, "2019", "03");

  EXPECT_EQ(f.ui.browsed.size(), 1u);
  ASSERT_EQ(f.ui.messages.size(), 2u);  // the counts and the export question: no closing message
  EXPECT_EQ(f.ui.opened, std::vector<fs::path>{f.root() / "observados.xls"});
  EXPECT_EQ(file_bytes::read(vok), before);
  EXPECT_FALSE(fs::exists(f.year_table("cod", 2019)));
  EXPECT_FALSE(fs::exists(f.year_table("for", 2019)));
  EXPECT_FALSE(fs::exists(f.datos() / "mstrpers.dbf"));
}

// With no records there is nothing to ask or to show, so no answers are queued. The year folder is
// made all the same, but no care table is put in it.
TEST(GenForm, AnEmptyMonthEndsWithoutAMessage) {
  GenFormFolder f;
  f.write_month({}, {});
  Gen_Form(f.session, "2019", "03");
  EXPECT_TRUE(f.ui.messages.empty());
  EXPECT_TRUE(f.ui.browsed.empty());
  EXPECT_TRUE(fs::is_directory(f.root() / "2019"));
  EXPECT_FALSE(fs::exists(f.year_table("vok", 2019)));
}

TEST(GenForm, AMissingMonthlyTableIsNamedForTenSeconds) {
  struct Case {
    const char* remove;
    const char* status;
  };
  // Each case removes one of the two tables and leaves the other in place, so each is shown to be
  // checked for itself. The message gives the name in capitals although the file on disk is in
  // lower case.
  for (const Case c : {Case{"voka0319.dbf", "No existe el archivo VOKA0319.dbf"},
                       Case{"vok10319.dbf", "No existe el archivo VOK10319.dbf"}}) {
    // A new folder for each case keeps the removed table and the recorded statuses of one case out
    // of the next.
    GenFormFolder f;
    write_acceptance_month(f);
    fs::remove(f.register_folder() / c.remove);
    Gen_Form(f.session, "2019", "03");
    // Comparing the whole list shows that the import stops at the missing table, since any further
    // step with a status would add to it.
    EXPECT_EQ(f.ui.statuses, std::vector<std::string>{c.status});
    EXPECT_EQ(f.ui.waits, std::vector<int>{10});
    EXPECT_TRUE(f.ui.messages.empty());
    EXPECT_TRUE(fs::is_directory(f.root() / "2019"));  // the year folder is made all the same
    EXPECT_FALSE(fs::exists(f.year_table("vok", 2019)));
  }
}

// The two names differ in case in different ways, one all capitals and one mixed, so neither a
// lower-case nor an upper-case lookup would find both on a file system that tells case apart.
TEST(GenForm, FindsTheMonthlyTablesWhateverTheirCase) {
  GenFormFolder f;
  const MonthFiles month = f.write_month({rec("dia=15")}, {page("")});
  fs::rename(month.voka, f.register_folder() / "VOKA0319.DBF");
  fs::rename(month.vok1, f.register_folder() / "Vok10319.Dbf");
  Gen_Form(f.session, "2019", "03");
  EXPECT_EQ(read_rows(f.year_table("vok", 2019), {"fecha"}), std::vector<std::string>{"20190315"});
  // The marker byte is read under the renamed file's own name, which shows that the import worked
  // on that file and closed its marker.
  EXPECT_EQ(files::read_byte(f.register_folder() / "VOKA0319.DBF", 0), 0x04);
}

// Each pair spoils one part only: a year of two digits, a month of one digit, a month past 12, and
// a year with a letter in it.
TEST(GenForm, RefusesAYearOrMonthOfAnotherForm) {
  GenFormFolder f;
  for (const auto& [year, month] : {std::pair{"19", "03"}, std::pair{"2019", "3"}, std::pair{"2019", "13"},
                                    std::pair{"20a9", "03"}}) {
    EXPECT_THROW(Gen_Form(f.session, year, month), std::invalid_argument) << year << " " << month;
  }
}

}  // namespace
}  // namespace vok::talvero
