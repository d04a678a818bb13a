// The attendance report's passes end to end, run as r_gene11: the sheets of the units of
// each level, the counts of each pass's scope, the status texts and the early end.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>

#include "talvero/reports/general/r_gene11.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// A DISA with an establishment in a Red, one in no Red but in a Microred, and one in
// neither: a sheet for the DISA, its Red, the Microred of no Red, and the establishment.
TEST_F(AttendanceTest, ADisaGetsSheetsForItsRedsAndForWhatBelongsToNoRed) {
  write_disa_catalogs();
  std::vector<fixtures::Line> records;
  for (const char* estab : {"000000001", "000000002", "000000003", "000000004"})
    records.push_back(rec(std::string("cod_estab=") + estab + " fecha=2019-03-02 sexo=M edad=105 establec=N"));
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, records);
  State& state = folder.session.state;
  state.settings._vmnivel = 2;
  state._cdisa = "34";
  state._cred = "";
  state._cmred = "";
  state._ccodestab = "";
  state._centinombre = "LIMA SUR";

  r_gene11(folder.session, "A");
  const Listing book(read_back(out()));

  EXPECT_EQ(book.sheets, (std::vector<std::string>{"0 LIMA SUR", "1 RED VILLA", "2 MR TRES", "3 PS TRES"}));
  EXPECT_EQ(book.cells[0].at("A2"), "s:'TODA LA DIRESA/DISA'");
  EXPECT_EQ(book.cells[1].at("A2"), "s:'RED VILLA'");
  EXPECT_EQ(book.row(0, 10)[4], "n:3");  // the DISA's three establishments
  EXPECT_EQ(book.row(1, 10)[4], "n:1");
  EXPECT_EQ(state.settings._vmnivel, 2);
  EXPECT_EQ(state._cred, "");
  EXPECT_EQ(state._cmred, "");
}

std::vector<std::string> progress_texts(const std::vector<std::string>& statuses) {
  std::vector<std::string> texts;
  for (const std::string& s : statuses)
    if (s.starts_with("- Contabilizando")) texts.push_back(s);
  return texts;
}

std::string progress(int visited, int total) {
  return fmt::format("- Contabilizando registros: {:>8} de {:>8} registros.", visited, total);
}

// Records whose age lies in no group show it in the status window right after the progress
// text of their visit, in every pass, and count nowhere.
TEST_F(AttendanceTest, AgesInNoGroupAreShownInRecordOrderInEveryPass) {
  write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"34|LIMA SUR"}, kDisa.key);
  const std::filesystem::path year = fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=105 establec=N"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=200 establec=N"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=201 establec=N"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=202 establec=N")});
  repeat_rows(year, 4001, [](size_t i) { return i == 1998 ? 1 : i == 1999 ? 2 : i == 4000 ? 3 : 0; });
  folder.session.state.settings._vmnivel = 1;  // passes 1 and 2

  r_gene11(folder.session, "A");

  std::vector<std::string> pass_texts;
  for (const std::string& s : folder.ui.statuses)
    if (s.starts_with("- Contabilizando") || s.starts_with("       20")) pass_texts.push_back(s);
  const std::vector<std::string> one_pass = {"       200", progress(2000, 4001), "       201", progress(4000, 4001),
                                             "       202"};
  std::vector<std::string> both_passes = one_pass;
  both_passes.insert(both_passes.end(), one_pass.begin(), one_pass.end());
  EXPECT_EQ(pass_texts, both_passes);
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.row(0, 10)[4], "n:3998");
  EXPECT_EQ(book.row(1, 10)[4], "n:3998");
}

// The passes of a DISA each show the progress of their own scope, and the units below it
// get the counts of their own establishments.
TEST_F(AttendanceTest, EveryPassOfADisaCountsItsOwnScope) {
  write_disa_catalogs();
  std::vector<fixtures::Line> kinds;
  for (const char* estab : {"000000001", "000000002", "000000003", "000000004"})
    kinds.push_back(rec(std::string("cod_estab=") + estab + " fecha=2019-03-02 sexo=F edad=150 establec=C"));
  const std::filesystem::path year = fixtures::write_year_table(folder.year_folder(2019), "vok", 2019, kinds);
  repeat_rows(year, 4215, [](size_t i) { return i < 2100 ? 0 : i < 4200 ? 1 : i < 4210 ? 2 : 3; });
  State& state = folder.session.state;
  state.settings._vmnivel = 2;
  state._cdisa = "34";
  state._cred = state._cmred = state._ccodestab = "";

  r_gene11(folder.session, "A");

  // Passes 2 and 3: the DISA; 4: its establishments of no Red; 5: of neither Red nor Microred.
  EXPECT_EQ(progress_texts(folder.ui.statuses),
            (std::vector<std::string>{progress(2000, 4215), progress(4000, 4215), progress(2000, 4215),
                                      progress(4000, 4215), progress(2000, 4215)}));
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets, (std::vector<std::string>{"0 LIMA SUR", "1 RED VILLA", "2 MR TRES", "3 PS TRES"}));
  const std::vector<std::string> totals = {"n:4210", "n:2100", "n:2100", "n:10"};
  for (size_t sheet = 0; sheet < totals.size(); ++sheet) {
    SCOPED_TRACE(book.sheets[sheet]);
    EXPECT_EQ(book.row(sheet, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:0", "n:0", "n:0",
                                                             totals[sheet], "n:0", totals[sheet]}));
  }
}

TEST_F(AttendanceTest, ANeverImportedYearEndsWithoutAWorkbook) {
  r_gene11(folder.session, "A");
  EXPECT_EQ(folder.ui.statuses, std::vector<std::string>{"El Año 2019, no ha sido importado ni procesado"});
  EXPECT_FALSE(std::filesystem::exists(out()));
}

}  // namespace
}  // namespace vok::talvero::testing
