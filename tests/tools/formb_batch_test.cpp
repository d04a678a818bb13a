// The Form B reports through the headless driver: a synthetic register month imported into
// a fresh program folder, a 2017 year table beside it, and each report's workbook for a
// period of 2017 and of 2019 opened by an independent reader (Debian's python3-openpyxl):
// the sheet, a caption, the header cells and the data rows from row 17.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

// The program folder of `tmp` after importing a synthetic March 2019 of `records` records;
// empty when the import fails.
fs::path imported_program(const fixtures::TempFolder& tmp, uint64_t records) {
  synth::write_register(tmp / "VOKDAT", {.year = 2019, .first_month = 3, .last_month = 3, .records = records});
  if (fixtures::run_talvero_batch(tmp, {"_vmpathvokdat=" + (tmp / "VOKDAT").string() + "/", "import", "2019", "03"}).status != 0)
    return {};
  return tmp / "talvero";
}

// The first establishment of the program's catalog: its code, DISA and department, and the
// fields of a record of its own whose patient lives in its district; empty codes when the
// catalog has none.
struct FirstEstablishment {
  std::string estab, disa, dpto, fields;
};
FirstEstablishment first_establishment(const fs::path& program) {
  const dbf::Table establec = dbf::Table::open(program / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  if (establec.record_count() == 0) return {};
  const dbf::Row row = establec.row(0);
  const auto text = [&](const char* field) { return std::string(row.text(establec.field(field))); };
  return {text("cod_estab"), text("cod_disa"), text("cod_dpto"),
          fmt::format("cod_estab={} cod_dpto={} cod_prov={} cod_dist={}", text("cod_estab"), text("cod_dpto"),
                      text("cod_prov"), text("cod_dist"))};
}

// Writes the year table of each of `years` in `program` with one record: the pentavalent
// first dose "D90723 D1 " at 2-11 months on 10 March, of the record `fields`.
void write_one_dose_years(const fs::path& program, const std::vector<int>& years, const std::string& fields) {
  for (const int year : years) {
    fs::create_directories(program / std::to_string(year));
    fixtures::write_year_table(program / std::to_string(year), "vok", year,
                               {fixtures::rec(fmt::format("{} fecha={}-03-10 edad=55", fields, year), {"D90723 D1 "})});
  }
}

TEST(FormBBatch, WritesBothReportsForEachEra) {
  fixtures::TempFolder tmp;
  const fs::path program = imported_program(tmp, 300);
  ASSERT_FALSE(program.empty());
  const dbf::Table imported = dbf::Table::open(program / "2019" / "vok_2019.dbf", dbf::Access::ReadOnly);
  const std::string estab(imported.row(0).text(imported.field("cod_estab")));
  fs::create_directories(program / "2017");
  fixtures::write_year_table(program / "2017", "vok", 2017,
                             {fixtures::rec(fmt::format("cod_estab={} fecha=2017-03-10 edad=55", estab), {"D90723 D1 "})});
  // The scope: that establishment's DISA.
  std::string disa;
  const dbf::Table establec = dbf::Table::open(program / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  for (uint32_t r = 0; r < establec.record_count() && disa.empty(); ++r)
    if (establec.row(r).text(establec.field("cod_estab")) == estab) disa = establec.row(r).text(establec.field("cod_disa"));
  ASSERT_FALSE(disa.empty());
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Form B - Niño, MER y otros']\n"
      "print('|'.join(wb.sheetnames), '|', ws['A7'].value, '|', ws['E16'].value, '|', ws['B7'].value)\n"
      "rows = [r for r in range(17, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print(len(rows) > 0, all(isinstance(ws.cell(r, 5).value, (int, float)) for r in rows),\n"
      "      all(len(ws.cell(r, 1).value) == 20 for r in rows))\n";
  for (const int year : {2017, 2019})
    for (const char* module : {"r_inmun_fto_b1_b2", "r_inmun_fto_b1_b2_reshab"}) {
      const fs::path book = tmp / fmt::format("{}_{}.xlsx", module, year);
      const fixtures::ProcessResult run = fixtures::run_talvero_batch(
          tmp, {"--scope", "2", disa,
                fmt::format("_vmfechaini=01-03-{}", year), fmt::format("_vmfechafin=31-03-{}", year), "run", module,
                "--out", book.string()});
      ASSERT_EQ(run.status, 0) << module << " " << year << "\n" << run.out;
      const fixtures::ProcessResult read = fixtures::run_program({"/usr/bin/python3", "-c", script, book.string()}, {});
      ASSERT_EQ(read.status, 0) << read.out;
      // The residence edition writes only counted rows: the synthetic month keys vaccines.
      EXPECT_EQ(read.out, fmt::format("Form B - Niño, MER y otros | Periodo: | BCG - Dosis 1/DU - 1 d | 01-31 MARZO {}\n"
                                      "True True True\n",
                                      year))
          << module << " " << year;
    }
}

// The forms of 2013 and of 2014 to 2016: each period's template at a DISA and at a department,
// its captions, its header cells and its rows from row 17.
TEST(FormBBatch, WritesTheConsolidatedReportForTheEarlyEras) {
  fixtures::TempFolder tmp;
  const fs::path program = imported_program(tmp, 50);
  ASSERT_FALSE(program.empty());
  const auto [estab, disa, dpto, fields] = first_establishment(program);
  ASSERT_FALSE(estab.empty());
  write_one_dose_years(program, {2013, 2015}, "cod_estab=" + estab);
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Form B - Niño, MER y otros']\n"
      "print('|'.join(wb.sheetnames), '|', ws['A6'].value, '|', ws['B6'].value, '|', ws['E16'].value, '|', ws['Q16'].value)\n"
      "rows = [r for r in range(17, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print(len(rows) > 0, sum(ws.cell(r, int(sys.argv[2])).value for r in rows) > 0, ws.max_column)\n";
  const struct {
    int year;
    const char* level;
    std::string code;
  } runs[] = {{2013, "2", disa}, {2013, "6", dpto}, {2015, "2", disa}, {2015, "6", dpto}};
  for (const auto& r : runs) {
    const fs::path book = tmp / fmt::format("formb_{}_{}.xlsx", r.year, r.level);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"--scope", r.level, r.code, fmt::format("_vmfechaini=01-03-{}", r.year), fmt::format("_vmfechafin=31-03-{}", r.year),
              "run", "r_inmun_fto_b1_b2", "--out", book.string()});
    ASSERT_EQ(run.status, 0) << r.year << " " << r.level << "\n" << run.out;
    // Pentavalente dose 1 at 2-11 months: co013 (Q) in 2013, co009 (M) from 2014.
    const bool early = r.year == 2013;
    const fixtures::ProcessResult read =
        fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), early ? "17" : "13"}, {});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, fmt::format("Form B - Niño, MER y otros | Periodo: | 01-31 MARZO {} | BCG - Dosis {} - 1 d | {}\n"
                                    "True True {}\n",
                                    r.year, early ? "1" : "DU", early ? "Pentavalente - Dosis 1 - 2 m - 11 m" : "dT - Dosis 3 - 2 m - 11 m",
                                    early ? 139 : 195))
        << r.year << " " << r.level;
  }
}

// The extramural editions: the scope edition for periods of 2015 and 2019, the residence
// edition for 2017 and 2019, each year holding one extramural dose of the scope's first
// establishment; the sheet, its captions, the title cell and the rows from row 17.
TEST(FormBBatch, WritesTheExtramuralEditions) {
  fixtures::TempFolder tmp;
  const fs::path program = imported_program(tmp, 50);
  ASSERT_FALSE(program.empty());
  const FirstEstablishment first = first_establishment(program);
  ASSERT_FALSE(first.estab.empty());
  const std::string& disa = first.disa;
  write_one_dose_years(program, {2015, 2017, 2019}, first.fields);
  // The pentavalent first dose at 2-11 months counts in co009 (M) in every era.
  const std::string script =
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb['Form B - Niño, MER y otros']\n"
      "print('|'.join(wb.sheetnames), '|', ws['E16'].value, '|', ws[sys.argv[2]].value)\n"
      "rows = [r for r in range(17, ws.max_row + 1) if ws.cell(r, 1).value]\n"
      "print(len(rows) > 0, sum(ws.cell(r, 13).value for r in rows) > 0, all(len(ws.cell(r, 1).value) == 20 for r in rows))\n";
  const struct {
    const char* module;
    int year;
    const char* title_cell;
    const char* caption;
  } runs[] = {{"r_inmun_ve_b1_b2", 2015, "I3", "BCG - Dosis DU - 1 d"},
              {"r_inmun_ve_b1_b2", 2019, "O7", "BCG - Dosis 1/DU - 1 d"},
              {"r_inmun_fto_b1_b2_reshab_ve", 2017, "O7", "BCG - Dosis 1/DU - 1 d"},
              {"r_inmun_fto_b1_b2_reshab_ve", 2019, "O7", "BCG - Dosis 1/DU - 1 d"}};
  for (const auto& r : runs) {
    const fs::path book = tmp / fmt::format("{}_{}.xlsx", r.module, r.year);
    const fixtures::ProcessResult run = fixtures::run_talvero_batch(
        tmp, {"--scope", "2", disa, fmt::format("_vmfechaini=01-03-{}", r.year), fmt::format("_vmfechafin=31-03-{}", r.year),
              "run", r.module, "--out", book.string()});
    ASSERT_EQ(run.status, 0) << r.module << " " << r.year << "\n" << run.out;
    const fixtures::ProcessResult read =
        fixtures::run_program({"/usr/bin/python3", "-c", script, book.string(), r.title_cell}, {});
    ASSERT_EQ(read.status, 0) << read.out;
    EXPECT_EQ(read.out, fmt::format("Form B - Niño, MER y otros | {} | VACUNACIÓN EXTRAMURAL\nTrue True True\n", r.caption))
        << r.module << " " << r.year;
  }
}

}  // namespace
}  // namespace vok
