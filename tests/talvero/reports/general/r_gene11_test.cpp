// The attendance report end to end: records of a year table to the written workbook, read
// back by an independent reader.

#include "talvero/reports/general/r_gene11.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

const std::vector<dbf::FieldDef> kEtareoFields = {
    {"reporte", 'C', 3, 0, false},    {"eta_cod", 'N', 2, 0, false},    {"eta_desc", 'C', 25, 0, false},
    {"eta_abrev", 'C', 11, 0, false}, {"eta_ed_ini", 'N', 3, 0, false}, {"eta_ed_fin", 'N', 3, 0, false}};

// The written workbook: the sheets' names in order, and each sheet's cells and merges.
struct Listing {
  explicit Listing(const std::string& text) : parsed(read_listing(text)), sheets(sheet_names(parsed)) {
    for (const SheetListing& sheet : parsed) {
      cells.push_back(sheet.values);
      merges.push_back(sheet.merges);
    }
  }
  std::vector<std::string> row(size_t sheet, int r) const { return parsed[sheet].row(r); }

  std::vector<SheetListing> parsed;
  std::vector<std::string> sheets;
  std::vector<std::map<std::string, std::string>> cells;
  std::vector<std::vector<std::string>> merges;
};

class AttendanceTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    if (IsSkipped()) return;
    write_indexed(folder.datos() / "etareo.dbf", kEtareoFields,
                  {"901|1|TODOS|TODOS|1|199", "902|2|MAYORES|MAY|112|199", "902|1|MENORES|MEN|1|111"}, "eta_cod");
    Session& session = folder.session;
    Settings& s = session.state.settings;
    s._vmgrupoetareo = "902";
    s._vmnivel = 5;
    session.state._ccodestab = "000000001";
    session.board.txtEdad = "Según MIS GRUPOS";
  }

  // DISA 34 with establishment 1 in a Red, 2 in no Red but in a Microred, 3 in neither;
  // establishment 4 in DISA 35.
  void write_disa_catalogs() {
    write_record_catalogs(folder,
                          {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1",
                           "000000002|CS DOS|34|00|03|LIMA SUR|SIN RED|MR TRES|15|01|40|2|1",
                           "000000003|PS TRES|34|00|00|LIMA SUR|SIN RED|SIN MICRORED|15|01|40|3|1",
                           "000000004|PS OTRA|35|01|01|LIMA ESTE|RED ESTE|MR ESTE|15|01|40|3|1"},
                          {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"34|LIMA SUR", "35|LIMA ESTE"}, kDisa.key);
    write_indexed(folder.datos() / "red.dbf", field_defs(kRed), {"34|02|LIMA SUR|RED VILLA"}, kRed.key);
    write_indexed(folder.datos() / "microred.dbf", field_defs(kMicrored),
                  {"34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN", "34|00|03|LIMA SUR|SIN RED|MR TRES"}, kMicrored.key);
  }
};

TEST_F(AttendanceTest, AgeGroupsAtOneEstablishment) {
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=105 establec=N"),
       rec("cod_estab=000000001 fecha=2019-03-03 sexo=F edad=150 establec=R"),
       rec("cod_estab=000000001 fecha=2019-03-04 edad=150 establec=C"),  // blank sex: female
       rec("cod_estab=000000001 fecha=2019-03-05 sexo=M edad=105 establec=N fichafam=APP0001"),
       rec("cod_estab=000000001 fecha=2019-03-06 sexo=M edad=105 establec=N", {"D99344   "})});
  r_gene11(folder.session, "A");
  const Listing book(read_back(out()));

  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  EXPECT_EQ(book.merges[0], (std::vector<std::string>{"A3:G3", "A4:G4", "A5:G5", "B7:D7", "E7:G7"}));
  const auto& cells = book.cells[0];
  EXPECT_EQ(cells.at("A1"), "s:'CS UNO'");
  EXPECT_EQ(cells.at("A2"), "s:'CS UNO'");
  EXPECT_EQ(cells.at("A3"), "s:'NUMERO DE ATENDIDOS Y ATENCIONES AL ESTABLECIMIENTO POR SEXO'");
  EXPECT_EQ(cells.at("A4"), "s:'SEGÚN GRUPO ETAREO'");
  EXPECT_EQ(cells.at("A5"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(cells.at("A6"), "s:'---> Edad Según MIS GRUPOS /  Ambito : TODOS LOS EE.SS ; '");
  EXPECT_EQ(book.row(0, 7), (std::vector<std::string>{"blank", "s:'ATENDIDOS'", "", "", "s:'ATENCIONES'", "", ""}));
  EXPECT_EQ(book.row(0, 8), (std::vector<std::string>{"s:'GRUPO ETAREO'", "s:'TOTAL'", "s:'MASCULINO'", "s:'FEMENINO'",
                                                      "s:'TOTAL'", "s:'MASCULINO'", "s:'FEMENINO'"}));
  EXPECT_EQ(book.row(0, 10),
            (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "n:3", "n:1", "n:2"}));
  EXPECT_EQ(book.row(0, 11), (std::vector<std::string>{"s:'MENORES'", "n:1", "n:1", "n:0", "n:1", "n:1", "n:0"}));
  EXPECT_EQ(book.row(0, 12), (std::vector<std::string>{"s:'MAYORES'", "n:1", "n:0", "n:1", "n:2", "n:0", "n:2"}));
  EXPECT_EQ(book.row(0, 13)[0], "blank");  // the body frame's last row
  EXPECT_FALSE(cells.contains("A14"));
}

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

TEST_F(AttendanceTest, CareUnitsCountByTheServiceConditionAndKeepUnknownCodes) {
  write_indexed(folder.datos() / "tablaups.dbf", field_defs(kTablaups), {"301203|MEDICINA GENERAL|A"}, kTablaups.key);
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M establec=C servicio=N cod_servsa=301203"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=C cod_servsa=301203"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=X cod_servsa=301203"),  // no condition
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F establec=N servicio=N cod_servsa=999999"),
       rec("cod_estab=000000001 fecha=2019-03-02 sexo=F servicio=N", {"DZ000  AE "})});  // extramural
  r_gene11(folder.session, "B");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A8"), "s:'UPS'");
  EXPECT_EQ(book.row(0, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "n:3", "n:1", "n:2"}));
  EXPECT_EQ(book.row(0, 11), (std::vector<std::string>{"s:'MEDICINA GENERAL'", "n:1", "n:1", "n:0", "n:2", "n:1", "n:1"}));
  EXPECT_EQ(book.row(0, 12), (std::vector<std::string>{"blank", "n:1", "n:0", "n:1", "n:1", "n:0", "n:1"}));
}

TEST_F(AttendanceTest, TheExtramuralReportCountsOnlyTheAeRecords) {
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("cod_estab=000000001 fecha=2019-03-02 sexo=M edad=105 establec=N", {"DZ000  AE "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 sexo=F edad=105 establec=C", {"DZ000  AE "}),
                              rec("cod_estab=000000001 fecha=2019-03-02 sexo=F edad=105 establec=N")});
  r_gene12(folder.session, "A");
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.cells[0].at("A3"), "s:'NUMERO ATENCIONES Y ACTIVIDADES EXTRAMURALES'");
  EXPECT_EQ(book.cells[0].at("B7"), "s:'ATENCIONES EXTRAMURALES'");
  EXPECT_EQ(book.row(0, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "n:2", "n:1", "n:1", "", "", ""}));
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
