// The dose extract end to end on a program folder: the work folder and its master tables,
// the year-month-establishment rows with their labels and counts at each scope, the early
// stops, and infovalidado.dbf read back by an independent reader (Debian's python3-dbfread).

#include "talvero/reconciliation/r_inmun_fto_b1_b2_n.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Fills the description fields of the levels that a report's scope does not go down to.
constexpr std::string_view kDashes = "----------------------";
constexpr std::string_view kClosing = "Termino el proceso de Información de Vacuna";

// infovalidado.dbf as dbfread reads it: the field names (in small letters) joined by ",",
// then one line a row: ano|mes|cod_2000|codigo|descrip1|descrip2|descrip3|the counters that are not 0.
std::vector<std::string> read_infovalidado(const fs::path& table) {
  // Strict decoding makes a byte that is invalid in the table's code page end the script with an
  // error, where a lenient reader would hide it. Counters at 0 are left out, so an expected line
  // names just the columns that counted.
  const std::string script =
      "import sys, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')\n"
      "print(','.join(n.lower() for n in t.field_names))\n"
      "for r in t.records:\n"
      "  v = list(r.values())\n"
      "  print('|'.join(str(x) for x in v[:7]) + '|' + ','.join(f'{k.lower()}={r[k]}' for k in t.field_names[7:] if r[k]))\n";
  // EXPECT and not ASSERT, because this function returns a value and gtest's fatal assertions need
  // a void one. The script's output is attached to the failure.
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, table.string()}, {});
  EXPECT_EQ(read.status, 0) << read.out;
  std::vector<std::string> lines;
  std::istringstream in(read.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Used to show that a table was not touched at all. A file that cannot be opened reads as an empty
// string, so compare against content known not to be empty.
std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DoseExtractTest : public ::testing::Test {
 protected:
  // Builds a small country: 000006208 and 000006209 share one micro-network, 000002345 is in
  // another network of the same DISA 34, and 000007000 lies under 07. The scope tests rely on
  // these differences.
  void SetUp() override {
    write_record_catalogs(folder,
                          {"000002345|PS DOS MIL|34|01|02|LIMA|RED UNO|MR DOS|15|01|02|3|1",
                           "000006208|CS SEIS|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000006209|CS NUEVE|34|03|01|LIMA|RED TRES|MR UNO|15|02|01|2|1",
                           "000007000|CS CALLAO|07|01|01|CALLAO|RED C|MR C|07|01|01|2|1"},
                          {"01|ETNIA|01"}, {"00000000000|CODPSAL EN BLANCO|00"});
    catalog(kDisa, {"34|LIMA", "07|CALLAO"});
    catalog(kRed, {"34|01|LIMA|RED UNO", "34|03|LIMA|RED TRES", "07|01|CALLAO|RED C"});
    catalog(kMicrored, {"34|01|02|LIMA|RED UNO|MR DOS", "34|03|01|LIMA|RED TRES|MR UNO", "07|01|01|CALLAO|RED C|MR C"});
    catalog(kDpto, {"15|LIMA", "07|CALLAO"});
    catalog(kProv, {"15|01|LIMA|LIMA", "15|02|LIMA|HUAURA", "07|01|CALLAO|CALLAO"});
    catalog(kDist, {"15|01|02|LIMA|LIMA|ANCON", "15|02|01|LIMA|HUAURA|HUACHO", "07|01|01|CALLAO|CALLAO|CALLAO"});
    // Only the templates' presence matters, so their content is a dummy. The gaps are deliberate
    // inputs: there is no Administrativo for 2016 and no Ubigeo for 2017 or 2018, and the
    // early-stop test needs them missing.
    fs::create_directories(folder.root() / "Plantillas");
    for (const char* name : {"201_Reporte_Inmunizaciones_FtoB12013", "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2016",
                             "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2017",
                             "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2018"})
      std::ofstream(folder.root() / "Plantillas" / fmt::format("{}.XLTX", name)) << "template";
    period(2018, 1, 2018, 12);
  }
  void catalog(const LocalCatalog& c, const std::vector<std::string>& rows) { folder.write_catalog(c, rows); }
  // The period ends on day 28 whatever the month, so a record dated the 29th or later in the last
  // month would fall outside it.
  void period(int y1, int m1, int y2, int m2) {
    folder.set_period(dbf::Date::from_ymd(y1, m1, 1), dbf::Date::from_ymd(y2, m2, 28));
  }
  void scope(int level, std::string disa = "", std::string red = "", std::string mic = "", std::string estab = "") {
    folder.set_scope(level, std::move(disa), std::move(red), std::move(mic), std::move(estab));
  }
  void year(int y, const std::vector<fixtures::Line>& rows) { folder.write_year(y, rows); }
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }
  fs::path infovalidado() const { return qota("dbfprocesar/qota/infovalidado.dbf"); }
  // The rows of infovalidado without its field line.
  std::vector<std::string> rows() {
    // The reader prints the field names first; they are dropped here. The check for an empty list
    // matters, since erasing begin() of an empty vector is undefined.
    std::vector<std::string> lines = read_infovalidado(infovalidado());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // Looks at the last message only, with its text, title and icon, so earlier messages do not
  // disturb it. The tests use it to tell a completed run from an early stop.
  bool closed_with_box() const {
    return !folder.ui.messages.empty() && folder.ui.messages.back().text == kClosing &&
           folder.ui.messages.back().title == "Aviso al Usuario" &&
           folder.ui.messages.back().icon == ui::Icon::Information;
  }
  // A record of establishment `estab` on `date` with a first pentavalent dose at five months.
  static fixtures::Line pentavalent(const std::string& estab, const std::string& date) {
    return rec(fmt::format("cod_estab={} fecha={} edad=55", estab, date), {"D90723 D1 "});
  }

  ProgramFolder folder;
};

TEST_F(DoseExtractTest, OneRowPerYearMonthAndEstablishment) {
  // Level 5 is a single establishment, which shuts out 000006209 although it shares the
  // micro-network.
  scope(5, "34", "03", "01", "000006208");
  // April is written before March to check the row order. March counts 3 in co009: 1 from the
  // record of the 5th and 2 from that of the 20th, whose two slots both count.
  year(2018, {pentavalent("000006208", "2018-04-02"), pentavalent("000006208", "2018-03-05"),
              rec("cod_estab=000006208 fecha=2018-03-20 edad=55", {"D90723 D1 ", "DZ276  D1 "}),
              pentavalent("000006209", "2018-03-05"),
              // no vaccine code of the extract: no row
              rec("cod_estab=000006208 fecha=2018-05-05 edad=55", {"DZ001  1  "})});
  r_inmun_fto_b1_b2_n(folder.session);
  ASSERT_TRUE(closed_with_box()) << ::testing::PrintToString(folder.ui.statuses);
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2018.XLTX");
  const std::vector<std::string> lines = read_infovalidado(infovalidado());
  ASSERT_FALSE(lines.empty());
  std::string fields = "ano,mes,cod_2000,codigo,descrip1,descrip2,descrip3";
  // The counters run from co001 to co244, padded to three digits, after the seven key and label
  // fields.
  for (int c = 1; c <= 244; ++c) fields += fmt::format(",co{:03}", c);
  EXPECT_EQ(lines.front(), fields);
  const std::string labels = "_000006208|RED RED TRES|MICRORED MR UNO|CS SEIS|";
  EXPECT_EQ(rows(), (std::vector<std::string>{"2018|03|000006208|" + labels + "co009=3",
                                              "2018|04|000006208|" + labels + "co009=1"}));
  // The run may not leave scan.dbf behind in Datos.
  EXPECT_FALSE(fs::exists(folder.datos() / "scan.dbf"));
}

TEST_F(DoseExtractTest, EachRecordCountsOnceWhateverThePasses) {
  year(2018, {pentavalent("000006208", "2018-03-05"), pentavalent("000006208", "2018-03-06"),
              pentavalent("000002345", "2018-03-05"), pentavalent("000007000", "2018-03-05")});
  // Level 2 is a whole DISA. 34 takes in 000002345 and 000006208 but not 000007000, which is under
  // 07.
  scope(2, "34");
  r_inmun_fto_b1_b2_n(folder.session);
  const std::vector<std::string> disa = rows();
  // The code label is DISA, network and micro-network run together, then the establishment without
  // its leading zeros: 34 + 01 + 02 gives _340102 / 2345. Names stop at the network, and the two
  // levels below it are dashes.
  EXPECT_EQ(disa, (std::vector<std::string>{
                      fmt::format("2018|03|000002345|_340102 / 2345|RED RED UNO|{0}|{0}|co009=1", kDashes),
                      fmt::format("2018|03|000006208|_340301 / 6208|RED RED TRES|{0}|{0}|co009=2", kDashes)}));
  scope(3, "34", "03");
  r_inmun_fto_b1_b2_n(folder.session);
  // One level further down, the micro-network gets its name and only the establishment stays
  // dashed.
  EXPECT_EQ(rows(), std::vector<std::string>{fmt::format("2018|03|000006208|_340301 / 6208|RED RED TRES|MICRORED MR UNO|{}|co009=2",
                                                         kDashes)});
  scope(4, "34", "03", "01");
  r_inmun_fto_b1_b2_n(folder.session);
  // At level 4 the establishment is named too, and the label becomes the full code, the same form
  // as at level 5.
  EXPECT_EQ(rows(), std::vector<std::string>{"2018|03|000006208|_000006208|RED RED TRES|MICRORED MR UNO|CS SEIS|co009=2"});
  scope(1);
  // Level 1 covers everything, under either hierarchy value. 07 is CALLAO in both the DISA and the
  // department catalog, so the expected label is the same for both.
  for (const auto& [hierarchy, first] : {std::pair{"A", "_07|CALLAO"}, std::pair{"G", "_07|CALLAO"}}) {
    folder.session.state._cnivelactual = hierarchy;
    r_inmun_fto_b1_b2_n(folder.session);
    const std::vector<std::string> all = rows();
    // Three establishments, one row each; the check is fatal because all[2] is read next. Rows go
    // by establishment code, so 000007000 is the last.
    ASSERT_EQ(all.size(), 3u) << hierarchy;
    EXPECT_EQ(all[2], fmt::format("2018|03|000007000|{0}|{1}|{1}|co009=1", first, kDashes)) << hierarchy;
  }
  // Level 7 selects by place and not by health network: department 15 with province 02 keeps
  // 000006208 in HUACHO and drops 000002345, whose province is 01. The label is then the district
  // code 150201.
  scope(7, "", "", "", "");
  folder.session.state._cdpto = "15", folder.session.state._cprov = "02";
  period(2017, 1, 2017, 12);
  year(2017, {pentavalent("000006208", "2017-03-05"), pentavalent("000002345", "2017-03-05")});
  // Swaps the Administrativo template of 2017 for a Ubigeo one, so the run can succeed only if
  // level 7 asks for the Ubigeo name.
  fs::remove(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2017.XLTX");
  std::ofstream(folder.root() / "Plantillas" / "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2017.XLTX") << "template";
  r_inmun_fto_b1_b2_n(folder.session);
  EXPECT_EQ(rows(), std::vector<std::string>{"2017|03|000006208|_150201|LIMA|HUAURA|HUACHO|co009=1"});
}

TEST_F(DoseExtractTest, EarlyStopsLeaveTheOldTableAndResidenceLevelsEmptyIt) {
  year(2018, {pentavalent("000006208", "2018-03-05")});
  // The 2015 data serves the last part of the test: the empty table there cannot be blamed on a
  // year that was not imported.
  year(2015, {pentavalent("000006208", "2015-03-05")});
  scope(2, "34");
  r_inmun_fto_b1_b2_n(folder.session);
  // The bytes of a good one-row table, taken before the stops. Each stop is compared with this, so
  // a rewrite with the same rows but other bytes would also fail.
  const std::string before = file_bytes(infovalidado());
  ASSERT_EQ(rows().size(), 1u);
  // In order: a period across two years; level 7 in 2018 and level 10 in 2017, which lack a Ubigeo
  // template and are reported with an empty file name; 2014, which looks for the 2016
  // Administrativo template; and 2013, whose template exists, so the run gets as far as
  // "Procesando ..." before finding no data for the year. A missing template is reported twice, as
  // .XLTX and then as .XLT.
  const struct {
    int y1, m1, y2, m2, level;
    std::vector<std::string> said;  // the statuses after the work folder's
  } stops[] = {
      {2017, 12, 2018, 1, 2, {"El periodo de fechas debe corresponder al mismo Año"}},
      {2018, 1, 2018, 12, 7, {"No existe el archivo .XLTX", "No existe el archivo .XLT"}},
      {2017, 1, 2017, 12, 10, {"No existe el archivo .XLTX", "No existe el archivo .XLT"}},
      {2014, 1, 2014, 12, 2,
       {"No existe el archivo 201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016.XLTX",
        "No existe el archivo 201_Reporte_Inmunizaciones_FtoB1B2(Administrativo)_2016.XLT"}},
      {2013, 1, 2013, 12, 2, {"Procesando ...", "El Año 2013, no ha sido importado ni procesado"}},
  };
  for (const auto& s : stops) {
    period(s.y1, s.m1, s.y2, s.m2);
    scope(s.level, "34");
    folder.ui.statuses.clear();
    folder.ui.messages.clear();
    // Reset by hand for each case; otherwise the true left by the stop before would let a run that
    // never set it pass.
    folder.session.ended_early = false;
    r_inmun_fto_b1_b2_n(folder.session);
    // The work folder step reports 17 lines first: 13 for folders and 4 for master tables. The
    // check is fatal because begin() + 17 on a shorter list would be undefined.
    ASSERT_GE(folder.ui.statuses.size(), 17u);
    EXPECT_EQ(std::vector<std::string>(folder.ui.statuses.begin() + 17, folder.ui.statuses.end()), s.said) << s.y2 << " " << s.level;
    EXPECT_TRUE(folder.ui.messages.empty());
    EXPECT_TRUE(folder.session.ended_early);
    EXPECT_EQ(file_bytes(infovalidado()), before) << s.y2 << " " << s.level;
  }
  // A period of 2015 at a department of residence: the passes list no unit and make no row.
  period(2015, 1, 2015, 12);
  scope(9);
  folder.session.state._cdpto = "15";
  r_inmun_fto_b1_b2_n(folder.session);
  EXPECT_TRUE(closed_with_box());
  // 2015 falls back on the 2016 template too, here the Ubigeo one that SetUp provides.
  EXPECT_EQ(folder.session.state.arch_xls, "201_Reporte_Inmunizaciones_FtoB1B2(Ubigeo)_2016.XLTX");
  // Unlike the stops above, this run goes through to the end, so the old row is gone and the table
  // is written with no rows.
  EXPECT_EQ(read_infovalidado(infovalidado()).size(), 1u);  // the field names alone
  EXPECT_FALSE(fs::exists(folder.datos() / "scan.dbf"));
}

TEST_F(DoseExtractTest, EveryRunMakesTheMissingFoldersAndMovesTheMasterTables) {
  // The year has to exist even with no records, or the run would stop before its closing message.
  year(2018, {});
  const std::vector<std::string> masters = {"dbfqotaigualar.dbf", "dbfmedesta.dbf", "grupodiresa.dbf", "medicamento.dbf"};
  // The files are not real tables. Each carries its own name as content, so a move to the wrong
  // target would show in the bytes.
  for (const std::string& m : masters) std::ofstream(folder.datos() / m) << "first " << m;
  std::ofstream(folder.datos() / "medicamento.cdx") << "index";
  std::ofstream(folder.datos() / "scan.dbf") << "left over";
  r_inmun_fto_b1_b2_n(folder.session);
  // A reference to the live list and not a copy: after the clear() further down it shows the next
  // run's statuses.
  const std::vector<std::string>& first = folder.ui.statuses;
  ASSERT_GE(first.size(), 13u);
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(first[i], "No existe ruta ") << i;
  // These nine paths and their four parents (QOTA_JUX, dbfgenerado, dbfprocesar and excelgenerado)
  // come to 13, the number of statuses checked above.
  for (const char* f : {"dbfgenerado/qota_jux", "dbfgenerado/jux", "dbfgenerado/ultimo", "dbfmaestra", "dbfprocesar/qota",
                        "dbfprocesar/jux", "excelgenerado/detalle_qotajux", "excelplantilla", "prg"})
    EXPECT_TRUE(fs::is_directory(qota(f))) << f;
  for (const std::string& m : masters) {
    EXPECT_FALSE(fs::exists(folder.datos() / m)) << m;
    EXPECT_EQ(file_bytes(qota("dbfmaestra/" + m)), "first " + m);
  }
  // Only the table moves; the extract's name in Datos\ is not the run's.
  EXPECT_TRUE(fs::exists(folder.datos() / "medicamento.cdx"));
  EXPECT_EQ(file_bytes(folder.datos() / "scan.dbf"), "left over");
  EXPECT_TRUE(closed_with_box());

  folder.ui.statuses.clear();
  // An upper-case name must be found as well, replace the medicamento.dbf moved by the first run,
  // and end up under the lower-case name.
  std::ofstream(folder.datos() / "MEDICAMENTO.DBF") << "second";
  r_inmun_fto_b1_b2_n(folder.session);
  // On the second run the folders all exist, and the three masters not supplied again are reported
  // missing: 13 + 3 = 16 lines. medicamento comes after them and was found, so it is not among
  // these.
  std::vector<std::string> expected(13, "Existe diretorio ");
  for (const char* m : {"dbfqotaigualar.dbf", "dbfmedesta.dbf", "grupodiresa.dbf"})
    expected.push_back("No existe Archivo DBF " + (folder.datos() / m).string());
  ASSERT_GE(folder.ui.statuses.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(folder.ui.statuses.begin(), folder.ui.statuses.begin() + 16), expected);
  EXPECT_EQ(file_bytes(qota("dbfmaestra/medicamento.dbf")), "second");
  EXPECT_FALSE(fs::exists(folder.datos() / "MEDICAMENTO.DBF"));

  folder.ui.statuses.clear();
  r_inmun_fto_b1_b2_n(folder.session);
  ASSERT_GE(folder.ui.statuses.size(), 17u);
  // The third run finds no medicamento in either case, since the second moved it away. Its line
  // follows the 13 folders and three other masters, hence index 16, and names the file in small
  // letters.
  EXPECT_EQ(folder.ui.statuses[16], "No existe Archivo DBF " + (folder.datos() / "medicamento.dbf").string());
}

}  // namespace
}  // namespace vok::talvero::testing
