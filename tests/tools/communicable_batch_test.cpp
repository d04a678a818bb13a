// r_tbc_fto and r_zoonosis_rabia through the headless driver: a fresh program folder laid
// out by the driver, catalogs and years 2016 and 2019 written by the fixture builder, each
// workbook opened by an independent reader (Debian's python3-openpyxl) with its sheets,
// captions, header cells and counts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/register_builder.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/tools/batch_run.h"

namespace vok {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

// Sets up the same small register for two years, so that a report's differences between them come
// from its form and not from the data.
class CommunicableBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first run lays the program folder out.
    fixtures::run_talvero_batch(tmp, {"run", "r_tbc_fto"});
    const fs::path datos = tmp / "talvero" / "Datos";
    // The year records below carry this same code, 000000001, in cod_estab, so the two must be
    // changed together.
    talvero::testing::write_indexed(datos / "establec.dbf", talvero::testing::establec_fields(),
                                    {"000000001|CS UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"}, "cod_estab");
    talvero::testing::write_indexed(datos / "tabetnia.dbf", talvero::testing::tabetnia_fields(), {"80|MESTIZO|08"},
                                    "cod_etni");
    talvero::testing::write_indexed(datos / "mstrpers.dbf", talvero::testing::mstrpers_fields(),
                                    {"00000000000|CODPSAL EN BLANCO|00", "12345678901|ROJAS PEREZ ANA|05"}, "codpsal");
    for (const int year : {2016, 2019}) {
      // 2 March lies inside the month that run() asks for. The closing blank lets each record
      // append its further fields.
      const std::string at = fmt::format("cod_estab=000000001 fecha={}-03-02 ", year);
      fs::create_directories(tmp / "talvero" / std::to_string(year));
      // Each coded entry is ten characters wide with blanks counted: "DU200" is followed by five.
      // Keep the padding when changing a code, or the characters after it move to other positions.
      fixtures::write_year_table(tmp / "talvero" / std::to_string(year), "vok", year,
                                 {rec(at + "edad=120 sexo=M establec=N", {"DU200     ", "DU2142 1  ", "DA821     "}),
                                  rec(at + "edad=0 fichafam=AAA0412", {"DU6021 5  ", "DZ000     ", "DU6021 7  "}),
                                  rec(at + "edad=105 sexo=F", {"PA200     ", "DU262  RP ", "DZ3A   G  "})});
    }
  }

  // Runs `module` over March of `year` into a workbook; the reader's lines: the sheet
  // names, then "sheet!cell=value" for each of `cells`.
  std::string run(const std::string& module, int year, const std::vector<std::string>& cells) {
    // The year is part of the name because one test runs the same module for two years and each
    // run needs its own workbook.
    const fs::path book = tmp / fmt::format("{}{}.xlsx", module, year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {fmt::format("_vmfechaini=01-03-{}", year), fmt::format("_vmfechafin=31-03-{}", year), "run", module,
              "--out", book.string()});
    // ASSERT can't be used here, since it returns without a value and this method returns a
    // string.
    EXPECT_EQ(run.status, 0) << run.out;
    // Each address is split at "!" into exactly two parts, so a sheet name may hold blanks and
    // dots but no "!". A blank cell prints as None, which keeps it apart from a written 0.
    std::vector<std::string> args = {"/usr/bin/python3", "-c",
                                     "import sys, openpyxl\n"
                                     "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                     "print('|'.join(wb.sheetnames))\n"
                                     "for a in sys.argv[2:]:\n"
                                     "    s, c = a.split('!')\n"
                                     "    print(a + '=' + str(wb[s][c].value))\n",
                                     book.string()};
    args.insert(args.end(), cells.begin(), cells.end());
    const fixtures::ProcessResult read = fixtures::run_program(args, {});
    EXPECT_EQ(read.status, 0) << read.out;
    return read.out;
  }

  // Made anew with the fixture for each test, so no workbook or year table is carried from one to
  // the next.
  fixtures::TempFolder tmp;
};

TEST_F(CommunicableBatch, WritesTheTuberculosisFormat) {
  // The zeros expected in G17 and V74 are written counts; cells left blank would read None. D4 is
  // worded from the two dates given to the run.
  EXPECT_EQ(run("r_tbc_fto", 2016, {"Hoja1!A2", "Hoja1!D4", "Hoja1!D5", "Hoja1!V12", "Hoja1!M17", "Hoja1!M18",
                                    "Hoja1!V21", "Hoja1!G17", "Hoja1!V74"}),
            "Hoja1\n"
            "Hoja1!A2=INFORME OPERACIONAL DE LA ESTRATEGIA DE PREVENCIÓN Y CONTROL DE LA TUBERCULOSIS\n"
            "Hoja1!D4=01-31 MARZO 2016\nHoja1!D5=- - -\n"
            "Hoja1!V12=1\nHoja1!M17=1\nHoja1!M18=1\nHoja1!V21=1\nHoja1!G17=0\nHoja1!V74=0\n");
}

TEST_F(CommunicableBatch, WritesTheZoonosisFormatOfEachPeriod) {
  const std::vector<std::string> cells = {"RABIA URB.!A17", "RABIA URB.!B6", "RABIA URB.!F17", "RABIA URB.!B105",
                                          "PESTE!E18", "PESTE!J40", "RABIA SILV.!B6"};
  // B105 expects 12, which equals 5 + 7, the figures in the two DU6021 entries of the second
  // record. The wild rabies sheet has no period in B6 for this year, hence None.
  EXPECT_EQ(run("r_zoonosis_rabia", 2016, cells),
            "RABIA URB.|RABIA SILV.|RABIA PRE-EXPOSICION|PESTE|PONZOÑOSOS\n"
            "RABIA URB.!A17=Rabia humana urbana (A821)\nRABIA URB.!B6=01-31 MARZO 2016\nRABIA URB.!F17=1\n"
            "RABIA URB.!B105=12\nPESTE!E18=1\nPESTE!J40=1\nRABIA SILV.!B6=None\n");
  // From the same records the 2019 form has four sheets, without RABIA PRE-EXPOSICION, expects 5
  // in B105 instead of 12, and does show the period in B6 of RABIA SILV.
  EXPECT_EQ(run("r_zoonosis_rabia", 2019, cells),
            "RABIA URB.|RABIA SILV.|PESTE|PONZOÑOSOS\n"
            "RABIA URB.!A17=Rabia humana urbana (A821)\nRABIA URB.!B6=01-31 MARZO 2019\nRABIA URB.!F17=1\n"
            "RABIA URB.!B105=5\nPESTE!E18=1\nPESTE!J40=1\nRABIA SILV.!B6=01-31 MARZO 2019\n");
}

}  // namespace
}  // namespace vok
