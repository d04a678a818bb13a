// The superseded Form B2, Form B1 by usual residence, HPV Form B3 and the first-generation
// Form B and Form A with its revision, and the registers A1, A2 and A3 through the headless
// driver: a synthetic register month imported into a fresh program folder, year tables of
// 2013 and 2015 beside it, and each form's workbook at a DISA opened by an independent reader
// (Debian's python3-openpyxl): its sheet, captions, header cells and data rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(SupersededFormsBatch, EachFormWritesItsSheetHeaderAndRows) {
  fixtures::TempFolder tmp;
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = 50});
  ASSERT_EQ(fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status, 0);
  const fs::path program = tmp / "talvero";
  const dbf::Table establec = dbf::Table::open(program / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  ASSERT_GT(establec.record_count(), 0u);
  const std::string estab(establec.row(0).text(establec.field("cod_estab")));
  const std::string disa(establec.row(0).text(establec.field("cod_disa")));
  const std::string entity(dbf::trim(establec.row(0).text(establec.field("desc_disa"))));
  for (const int year : {2013, 2015}) {
    fs::create_directories(program / std::to_string(year));
    const auto at = [&](const std::string& fields) {
      return fmt::format("cod_estab={} fecha={}-03-10 {}", estab, year, fields);
    };
    fixtures::write_year_table(program / std::to_string(year), "vok", year,
                               {fixtures::rec(at("sexo=F edad=125"), {"DZ2781 D2 "}),
                                fixtures::rec(at("edad=1 cod_dpto=15 cod_prov=01 cod_dist=01"), {"D90585 1  "}),
                                fixtures::rec(at("sexo=F edad=110 dni=40111333"), {"D90649 D1 "}),
                                fixtures::rec(at("edad=0"), {"PZ232     "}),
                                fixtures::rec(at("edad=1 dni=40111222"), {"DZ232     "})});
  }
  // Per run: the sheet, the caption cells, the header cells and, of the data rows from the
  // first, whether there are any, whether each has its code, and whether the counted column
// holds a count or a date.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb[sys.argv[2]]\n"
      "first, column = int(sys.argv[3]), int(sys.argv[4])\n"
      "print('|'.join(wb.sheetnames), '|', ' | '.join(str(ws[c].value) for c in sys.argv[5].split(',')))\n"
      "rows = [r for r in range(first, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print(len(rows) > 0, all(str(ws.cell(r, 1).value).startswith(sys.argv[6]) for r in rows),\n"
      "      any(ws.cell(r, column).value not in (None, 0) for r in rows))\n";
  const struct {
    const char* module;
    int year;
    const char* sheet;
    const char* first;
    const char* column;  // a column the records count in
    const char* cells;
    std::string expected;
    const char* code = "_";  // what column A of every data row begins with
  } runs[] = {
      {"r_inmun_fto_b2", 2013, "Form B - MER y otros", "17", "18", "E14,E16,C6,AZ7",
       "Form B - MER y otros | dT | Mujeres - 10-11 a - 1ra dosis | 01-31 MARZO 2013 | " + entity},
      {"r_inmun_fto_b2", 2015, "Form B - MER y otros", "17", "18", "CF16,CG16,C6,B6",
       "Form B - MER y otros | 30-59 a - 1ra dosis | None | 01-31 MARZO 2015 | Periodo:"},
      {"r_inmun_fto_b1_reshab", 2015, "Form B - Niño", "17", "5", "E13,E15,DF6,AM7",
       "Form B - Niño | Menores de 1 año | BCG | 01-31 MARZO 2015 | Entidad:"},
      {"r_inmun_fto_b3", 2015, "Form B - VPH", "16", "5", "E14,E15,C6,I3",
       "Form B - VPH | VPH | 1ra dosis | 01-31 MARZO 2015 | None"},
      {"r_inmun_ve_fto_b3", 2015, "Form B - VPH", "16", "5", "G15,C6,I3",
       "Form B - VPH | 3ra dosis | 01-31 MARZO 2015 | VACUNACIÓN EXTRAMURAL"},
      {"r_inmun_formb_old", 2015, "Hoja1", "11", "5", "A2,A3,E7,F9,AP6",
       "Hoja1 | TODA LA DISA | CONSOLIDADO B DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA | BCG | 1° | "
       "01 Año (Niños que no fueron vacunados oportunamente según calendario)"},
      {"r_inmun_forma_old", 2015, "Hoja1", "11", "5", "A2,A3,A6,B6,E7",
       "Hoja1 | (TODOS) | CONSOLIDADO A DE VACUNACION Y SEGUIMIENTO DEL NIÑO Y DE LA NIÑA | H-CL | DNI | BCG", "HC"},
      {"r_inmun_forma_nw", 2015, "Hoja1", "11", "5", "A6,E7,M7", "Hoja1 | H-CL | BCG 1er día | Pentavalente", "HC"},
      {"r_inmun_fto_a1", 2015, "Form A - Niño", "17", "8", "E16,H14,D6,E6",
       "Form A - Niño | Departamento | BCG | Periodo: | 01-31 MARZO 2015", "HC"},
      {"r_inmun_fto_a2", 2015, "Form A - Niño", "17", "9", "I14,A7,B6", "Form A - Niño | BCG | Entidad: | 01-31 MARZO 2015",
       "HC"},
      {"r_inmun_fto_a3", 2015, "Form A - VPH", "16", "8", "H15,J15,E6,A8",
       "Form A - VPH | 1ra dosis | 3ra dosis | 01-31 MARZO 2015 | Criterios:", "HC"},
  };
  for (const auto& r : runs) {
    const fs::path book = tmp / fmt::format("{}_{}.xlsx", r.module, r.year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"--scope", "2", disa, fmt::format("_vmfechaini=01-03-{}", r.year), fmt::format("_vmfechafin=31-03-{}", r.year),
              "run", r.module, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << r.module << " " << r.year << "\n" << run.out;
    const fixtures::ProcessResult read =
        fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), r.sheet, r.first, r.column, r.cells, r.code}, {});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, r.expected + "\nTrue True True\n") << r.module << " " << r.year;
  }
}

}  // namespace
}  // namespace vok
