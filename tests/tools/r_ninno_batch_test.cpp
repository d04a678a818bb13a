// The follow-up lists through the headless driver: a synthetic register month imported for
// the catalogs, a small year of known children written by the fixture builder in place of
// the imported year, and each list's workbook opened by an independent reader (Debian's
// python3-openpyxl): title and period, their merges, header captions, widths and rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;
using fixtures::rec;

TEST(ChildListsBatch, EachListWritesItsSheet) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 200});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"})
                .status,
            0);
  std::string code, name;
  {
    const dbf::Table establec = dbf::Table::open(tmp / "talvero" / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
    const dbf::RecordBuffer record = establec.read_record(0);
    const dbf::Row first = record.row();
    code = std::string(first.raw(establec.field("cod_estab")));
    name = dbf::to_utf8(dbf::trim(first.raw(establec.field("desc_estab"))), establec.codepage());
  }
  const std::string at = "cod_estab=" + code + " fichafam=HC77 ";
  fixtures::write_year_table(tmp / "talvero" / "2019", "vok", 2019,
                             {rec(at + "dni=PER100000040 fecha=2019-07-08 edad=40", {"DZ001  1  "}),
                              rec(at + "dni=PER100000101 fecha=2019-01-02 edad=101", {"DZ001  1  "}),
                              rec(at + "dni=PER100000102 fecha=2019-01-03 edad=102", {"DZ001  1  "}),
                              rec(at + "dni=PER100000103 fecha=2019-01-04 edad=103", {"DZ001  1  "}),
                              rec(at + "dni=PER100000104 fecha=2019-01-05 edad=104", {"DZ001  1  "}),
                              rec(at + "dni=PER100000107 fecha=2019-01-06 edad=107", {"DZ001  1  "})});

  // Per list: the sheet, rows 3 and 4, the merges of rows 3 and 4 and how many there are,
  // the widths of A to E, the captions of E6 and E9, and the values of rows 11 and 12.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1]); ws = wb.worksheets[0]\n"
      "print(wb.sheetnames, ws['A3'].value, ws['B3'].value, ws['A4'].value, ws['B4'].value)\n"
      "m = sorted(str(r) for r in ws.merged_cells.ranges)\n"
      "print([r for r in m if r[1] in '34' or r[2] in '34'], len(m))\n"
      "print([int(ws.column_dimensions[c].width) for c in 'ABCDE'], ws['E6'].value, ws['E9'].value)\n"
      "for r in (11, 12): print('|'.join(str(c.value) for c in ws[r] if c.value is not None))\n";
  const struct {
    const char* module;
    const char* stamped;  // the cell the child's record stamps
    const char* rows_3_4;
    const char* merges;
    const char* widths;
  } lists[] = {
      {"r_ninno0", "00000040|{}|{}|HC77|08-07-2019",
       "None CRED: MENORES DE UN AÑO None 01-31 MARZO 2019", "['B3:D3', 'B4:D4'] 32",
       "[9, 10, 30, 8, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno", "00000040|{}|{}|HC77|08-07-2019", "CRED: MENORES DE UN AÑO None 01-31 MARZO 2019 None",
       "['A3:BA3', 'A4:BA4'] 32", "[9, 10, 70, 10, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno1", "00000101|{}|{}|HC77|02-01-2019", "None CRED: UN AÑO None 01-31 MARZO 2019",
       "['B3:D3', 'B4:D4'] 34", "[9, 10, 30, 8, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno2", "00000102|{}|{}|HC77|03-01-2019", "None CRED: DOS AÑOS None 01-31 MARZO 2019",
       "['B3:D3', 'B4:D4'] 34", "[9, 10, 30, 8, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno3", "00000103|{}|{}|HC77|04-01-2019", "None CRED: TRES AÑOS None 01-31 MARZO 2019",
       "['B3:D3', 'B4:D4'] 26", "[9, 10, 30, 8, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno4", "00000104|{}|{}|HC77|05-01-2019", "None CRED: CUATRO AÑOS None 01-31 MARZO 2019",
       "['B3:D3', 'B4:D4'] 26", "[9, 10, 30, 8, 10] I. CONTROL DE CRECIMIENTO Y DESARROLLO 1°"},
      {"r_ninno5", "00000107|{}|{}|HC77|06-01-2019", "None CRED: CINCO A ONCE AÑOS None 01-31 MARZO 2019",
       "['B3:D3', 'B4:D4'] 13", "[9, 10, 30, 8, 10] I. CRED 1°"},
  };
  for (const auto& l : lists) {
    const fs::path book = tmp / fmt::format("{}.xlsx", l.module);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", l.module, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "Procesando ...\nAbriendo aplicación Excel.\nPreparando la tabla del reporte\nListo....\n")
        << l.module;
    const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, fmt::format("['Hoja1'] {}\n{}\n{}\n{}\n\n", l.rows_3_4, l.merges, l.widths,
                                    fmt::format(fmt::runtime(l.stamped), code, name)))
        << l.module;
  }
}

}  // namespace
}  // namespace vok
