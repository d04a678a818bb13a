// The vector-borne reports and r_peste through the headless driver: a fresh program folder
// laid out by the driver, catalogs and years written by the fixture builder, each workbook
// opened by an independent reader (Debian's python3-openpyxl) with its named sheet, a
// caption, the header cells, the run date and a count.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/tools/batch_run.h"

namespace vok {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// gtest builds a new fixture for each test, so each has a folder of its own. SetUp fills it with
// the same eight records for three years; run() writes one report and returns what the reader saw
// as text, which the tests compare whole.
class VectorBorneBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first for the folder tree it lays out, into which the catalogs and years below are
    // written; its result is not looked at.
    fixtures::run_talvero_batch(tmp, {"run", "r_dengue_fto"});
    talvero::testing::write_record_catalogs(
        tmp / "talvero" / "Datos", {"000000001|- - -|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
        {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
    // 2013 serves r_peste, 2015 the first r_malaria_fto case and 2016 the other cases.
    for (const int year : {2013, 2015, 2016}) {
      // 2 March lies within the 01-03 to 31-03 that run() asks for, and cod_estab is the
      // establishment of the catalog above.
      const std::string at = fmt::format("cod_estab=000000001 fecha={}-03-02 edad=130 ", year);
      fs::create_directories(tmp / "talvero" / std::to_string(year));
      // Each entry is ten characters wide: a letter, a code padded to six and a value padded to
      // three. "DU2624 FRT" is D, U2624 and FRT. Dropping a blank would shift the value out of its
      // place.
      fixtures::write_year_table(tmp / "talvero" / std::to_string(year), "vok", year,
                                 {rec(at, {"DA970     ", "PA971     "}), rec(at, {"DB518     "}),
                                  rec(at, {"DB551  RP ", "DU2624 FRT"}), rec(at, {"DA440  A  "}),
                                  rec(at, {"PB579  RN "}), rec(at, {"DA920  AGU"}), rec(at, {"DA951  I  "}),
                                  rec(at + "sexo=' '", {"PA200     ", "DU310  1  "})});
    }
  }

  // Runs `module` over March of `year`; the reader's lines: the sheet names, then
  // "cell=value" for each of `cells` of `sheet`.
  std::string run(const std::string& module, int year, const std::string& sheet, const std::vector<std::string>& cells) {
    // The year in the name keeps apart the two workbooks that r_malaria_fto writes in one test.
    const fs::path book = tmp / fmt::format("{}{}.xlsx", module, year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", year), fmt::format("_vmfechafin=31-03-{}", year), "run", module,
              "--out", book.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    // With -c, sys.argv[0] is "-c" itself, so the workbook is argv[1], the sheet argv[2] and the
    // cells start at argv[3]. An empty cell prints None, and a formula its text, since data_only
    // is not set. An unknown sheet name ends the script with an error status.
    std::vector<std::string> args = {"/usr/bin/python3", "-c",
                                     "import sys, openpyxl\n"
                                     "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                     "print('|'.join(wb.sheetnames))\n"
                                     "for c in sys.argv[3:]:\n"
                                     "    print(c + '=' + str(wb[sys.argv[2]][c].value))\n",
                                     book.string(), sheet};
    args.insert(args.end(), cells.begin(), cells.end());
    const fixtures::ProcessResult read = fixtures::run_program(args, {});
    EXPECT_EQ(read.status, 0) << read.out;
    return read.out;
  }

  fixtures::TempFolder tmp;
};

TEST_F(VectorBorneBatch, EachReportWritesItsSheetWithCaptionsHeaderRunDateAndCounts) {
  const std::string today = fixtures::run_date_today();
  // r_malaria_fto stands here twice because its cells move with the year: the entity is in G7 and
  // the period in E6 for 2015, but in G6 and F5 for 2016.
  const struct {
    const char* module;
    int year;
    const char* sheet;
    std::vector<std::string> cells;  // a caption, the entity, the period, the run date, counts
    std::string values;
  } cases[] = {
      {"r_dengue_fto", 2016, "Hoja1", {"B30", "E8", "E9", "O51", "K30", "G24", "K35"},
       "Dengue sin señales de alarma (A97.0)|- - -|01-31 MARZO 2016|" + today + "|1|1|0"},
      {"r_leishmaniasis_fto", 2016, "Hoja1", {"A14", "C7", "C5", "N66", "C19", "I14", "G28"},
       "Probables: frotis (FRT)|- - -|01-31 MARZO 2016|" + today + "|1|1|1"},
      {"r_bartonelosis_fto", 2016, "BARTONELOSIS", {"B25", "F8", "D7", "K48", "J25", "J30"},
       "Bartonelosis sistémica (A44.0)|- - -|01-31 MARZO 2016|" + today + "|1|1"},
      {"r_chagas_fto", 2016, "CHAGAS", {"B25", "F8", "D7", "K61", "F19", "J42", "J44"},
       "Chagas agudo (B57.0)|- - -|01-31 MARZO 2016|" + today + "|1|1|1"},
      {"r_chikungunya_fto", 2016, "CHIKUNGUNYA", {"B25", "F8", "D7", "K45", "J25"},
       "Confirmados en fase aguda (AGU)|- - -|01-31 MARZO 2016|" + today + "|1"},
      {"r_fiebre_amarilla_fto", 2016, "FIEBRE AMARILLA", {"B26", "F8", "D7", "K46", "J26", "J31"},
       "Fiebre amarilla urbana (A95.1)|- - -|01-31 MARZO 2016|" + today + "|1|1"},
      {"r_malaria_fto", 2015, "Hoja1", {"B62", "G7", "E6", "O95", "O74", "O62"},
       "Malaria por P. vivax (B51.9)|- - -|01-31 MARZO 2015|" + today + "|1|0"},
      {"r_malaria_fto", 2016, "Hoja1", {"B66", "G6", "F5", "O95", "S64", "S73"},
       "Malaria por P. malariae (B52.9)|- - -|01-31 MARZO 2016|" + today + "|1|1"},
  };
  for (const auto& c : cases) {
    // The first line lists all sheet names, so the workbook must hold this one sheet and no other.
    std::string expected = std::string(c.sheet) + "\n";
    size_t from = 0;
    // Pairs the nth cell with the nth piece of `values`, so both need the same count and order.
    // For malaria 2015, B62 takes the text up to the first bar; O62, the last, finds no bar and
    // takes the rest, "0".
    for (const std::string& cell : c.cells) {
      const size_t bar = c.values.find('|', from);
      expected += cell + "=" + c.values.substr(from, bar - from) + "\n";
      from = bar == std::string::npos ? bar : bar + 1;
    }
    EXPECT_EQ(run(c.module, c.year, c.sheet, c.cells), expected) << c.module << " " << c.year;
  }
}

TEST_F(VectorBorneBatch, ThePlagueReportFillsPesteOfThe2014TemplateFrom2013) {
  // This workbook has five sheets, so the reader's first line joins their names with bars. H25=1
  // beside G25=0 shows that the count lands in one of the two columns only.
  EXPECT_EQ(run("r_peste", 2013, "PESTE", {"D10", "D6", "J89", "H25", "G25"}),
            "RABIA URB.|RABIA SILV.|RABIA PRE-EXPOSICION|PESTE|PONZOÑOSOS\n"
            "D10=- - -\nD6=01-31 MARZO 2013\nJ89=" +
                fixtures::run_date_today() + "\nH25=1\nG25=0\n");
}

}  // namespace
}  // namespace vok
