// The nominal vaccination register through the headless driver: a synthetic register month
// imported into a fresh program folder, a 2018 year table of two vaccinated persons beside
// it, and the workbook opened by an independent reader (Debian's python3-openpyxl): both
// sheets, the captions and heading cells of the shipped template, and the person rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// A synthetic register month imported into tmp's program folder; the code of the
// establishment of its first record, which the catalogs know.
std::string imported_establishment(const fixtures::TempFolder& tmp, const std::string& vokdat) {
  // The register goes to the VOKDAT folder of tmp whatever the argument says, so the caller's
  // vokdat word must name that same folder.
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 100});
  // This function returns a value, and GoogleTest's ASSERT macros work only in void functions,
  // hence EXPECT. After a failed import the code still goes on to open the table.
  EXPECT_EQ(fixtures::run_talvero_batch(tmp, {vokdat, "import", "2019", "03"}).status, 0);
  const dbf::Table imported = dbf::Table::open(tmp / "talvero" / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
  // Copied into a string of its own, so the result does not depend on the table, which is gone
  // once the function returns.
  return std::string(imported.row(0).text(imported.field("cod_estab")));
}

// The register of May of `year` over `records`, written by the driver into tmp/a1a2.xlsx.
fs::path register_of_may(const fixtures::TempFolder& tmp, int year, const std::vector<fixtures::Line>& records) {
  const fs::path program = tmp / "talvero";
  // The import made a folder for 2019 only, so the folder of another year has to exist before its
  // table can be written.
  fs::create_directories(program / std::to_string(year));
  // The records go straight into the year table without an import, which lets a test fix each
  // person's date, age and codes.
  fixtures::write_year_table(program / std::to_string(year), "vok", year, records);
  const fs::path book = tmp / "a1a2.xlsx";
  // Dates are given day first: for 2018 the period runs from 01-05-2018 to 31-05-2018.
  const fixtures::ProcessResult run = fixtures::run_talvero_batch(
      tmp, {fmt::format("_vmfechaini=01-05-{}", year), fmt::format("_vmfechafin=31-05-{}", year), "run",
            "r_inmun_fto_a1_a2", "--out", book.string()});
  EXPECT_EQ(run.status, 0) << run.out;
  // The path comes back even when the run failed; the caller's check on the Python reader then
  // fails as well. The name is fixed, so a second call with the same tmp targets the same file.
  return book;
}

// Three persons are told apart by where they land: two get a row on the first sheet, and the third
// shows up only as a count on the second.
TEST(NominalRegisterBatch, WritesTheRegisterOfA2018Period) {
  fixtures::TempFolder tmp;
  // The import comes first because the 2018 records need an establishment code taken from its
  // table.
  const std::string estab = imported_establishment(tmp, "_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/");
  const fs::path book = register_of_may(
      tmp, 2018,
      {fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-10 dni=12345678 edad=104", estab), {"D90712 DA "}),
       fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-11 dni=87654321 edad=1", estab), {"D90585 DU "}),
       // a late first BCG dose: the out-of-schedule sheet only
       fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-12 dni=55555555 edad=110", estab), {"D90585 1  "})});
  // Captions stand in row 12 and persons start in row 13. B15 is read to show that the list stops
  // after two persons. On the second sheet the establishment cell ends with the code as a plain
  // number, so int() drops leading zeros: 00123 would be looked for as " / 123".
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[0]\n"
      "print('|'.join(wb.sheetnames))\n"
      "print(ws['A12'].value, '|', ws['F12'].value, '|', ws['B5'].value)\n"
      "print(ws['B13'].value, ws['DN13'].value, ws['B14'].value, ws['F14'].value, ws['B15'].value)\n"
      "fe = wb.worksheets[1]\n"
      "print(fe['E19'].value, '|', fe['A20'].value.endswith(' / ' + str(int(sys.argv[2]))), fe['E20'].value, fe['F20'].value)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), estab}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  // 12345678 has the D90712 date in DN13, and 87654321 has the D90585 date in F14, under the 1 d
  // caption. None in B15 is an empty cell: 55555555 is not listed, but E20 and F20 each count 1.
  EXPECT_EQ(read.out,
            "Registro A1-A2|Fuera de Esquema\n"
            "Ubigeo / Establecimiento | BCG - Dosis 1/DU - 1 d | 01-31 MAYO 2018\n"
            "12345678 10-05-2018 87654321 11-05-2018 None\n"
            "BCG - Dosis 1 - > 1 a (sin CE) | True 1 1\n");
}

// The same D90712 DA record at edad=104 that fills column DN in 2018 belongs in column DJ here,
// under the caption for 4 a, so the columns of one year cannot be reused for another.
TEST(NominalRegisterBatch, WritesTheRegisterOfA2015PeriodUnderTheCaptionsOfItsForm) {
  fixtures::TempFolder tmp;
  const std::string estab = imported_establishment(tmp, "_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/");
  const fs::path book = register_of_may(
      tmp, 2015, {fixtures::rec(fmt::format("cod_estab={} fecha=2015-05-10 dni=12345678 edad=104", estab), {"D90712 DA "})});
  // GO12 is read as the cell just past the last caption, GN12, and must be empty. DG13 shows what
  // a dose column without a date holds.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.worksheets[0]\n"
      "print(ws['F12'].value, '|', ws['DJ12'].value, '|', ws['GN12'].value, '|', ws['GO12'].value)\n"
      "print(ws['B13'].value, ws['DG13'].value, ws['DJ13'].value)\n";
  const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  // The dose date appears in DJ13, while DG13 holds three dashes rather than an empty cell.
  EXPECT_EQ(read.out,
            "BCG - Dosis DU - 1 d | APO - Dosis DA/DDA - 4 a | AMA - Dosis DU - 30 a - 59 a | None\n"
            "12345678 --- 10-05-2015\n");
}

// One record carries two codes, DZ232 and D90723, and the listing must show a single row for it.
TEST(NominalRegisterBatch, WritesTheVerificationListing) {
  fixtures::TempFolder tmp;
  const std::string vokdat = "_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/";
  const std::string estab = imported_establishment(tmp, vokdat);
  const fs::path program = tmp / "talvero";
  fs::create_directories(program / "2018");
  fixtures::write_year_table(
      program / "2018", "vok", 2018,
      {fixtures::rec(fmt::format("cod_estab={} fecha=2018-05-10 edad=55 nom_lote=007", estab), {"DZ232  1  ", "D90723 2  "})});
  const fs::path book = tmp / "seguimiento.xlsx";
  // Unlike the register runs above, this one is also given the vokdat word.
  const fixtures::ProcessResult run = fixtures::run_talvero_batch(
      tmp, {vokdat, "_vmfechaini=01-05-2018", "_vmfechafin=31-05-2018", "run", "r_inmun_seguimiento_fto", "--out", book.string()});
  ASSERT_EQ(run.status, 0) << run.out;
  // Here the establishment cell begins with the code exactly as stored, leading zeros included, so
  // it is compared as text and not through int().
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Seguimiento']\n"
      "print('|'.join(wb.sheetnames), '|', ws['K12'].value, '|', ws['R5'].value)\n"
      "print(ws['A13'].value.startswith(sys.argv[2] + ' / '), ws['B13'].value, ws['D13'].value, ws['E13'].value,\n"
      "      ws['G13'].value, ws['J13'].value, ws['M13'].value, ws['N13'].value, ws['O13'].value, ws['A14'].value)\n";
  const fixtures::ProcessResult read =
      fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), estab}, {});
  ASSERT_EQ(read.status, 0) << read.out;
  // The row describes the D90723 code: D, PENTAVALEN and dose 2. The age edad=55 is split into 5
  // and M, the lot 007 keeps its zeros, and the empty A14 shows that DZ232 adds no row.
  EXPECT_EQ(read.out,
            "Seguimiento | Vacuna | 01-31 MAYO 2018\n"
            "True 10-05-2018 5 M 007 None D PENTAVALEN 2 None\n");
}

}  // namespace
}  // namespace vok
