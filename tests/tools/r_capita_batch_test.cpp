// The capita indicators report through the headless driver: a small synthetic register month
// with a few capita records of its own, imported into a fresh program folder; the workbook
// made from the shipped template at national scope and at the records' DISA, read back by an
// independent reader (Debian's python3-openpyxl): its sheet, captions, header cells and rows.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"
#include "tests/tools/batch_run.h"
#include "tools/synth.h"

namespace vok {
namespace {

namespace fs = std::filesystem;

TEST(CapitaBatch, FillsTheShippedTemplateAtEachScope) {
  fixtures::TempFolder tmp;
  const fs::path vokdat = tmp / "VOKDAT";
  synth::write_register(vokdat, {.year = 2019, .first_month = 3, .last_month = 3, .records = 20});
  fixtures::write_month(
      vokdat, 2019, 3,
      {fixtures::rec("cod_2000=000005000 dia=15 edad=20 tip_edad=A sexo=F", {"DZ3491 4  "}),
       fixtures::rec("cod_2000=000005000 dia=16 edad=40 tip_edad=A sexo=M", {"DU140     "})},
      {fixtures::page("cod_2000=000005000 num_pag=1 cod_servsa=301101")});
  const fs::path national = tmp / "capita.xlsx";
  const fixtures::ProcessResult run = fixtures::import_march_and_run(tmp, vokdat, "r_capita", national);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Listo...."), std::string::npos) << run.out;
  // The DISA of the records' establishment.
  const dbf::Table establec = dbf::Table::open(tmp / "talvero" / "Datos" / "establec.dbf", dbf::Access::ReadOnly);
  std::string disa;
  for (uint32_t r = 0; r < establec.record_count() && disa.empty(); ++r)
    if (establec.row(r).text(establec.field("cod_estab")) == "000005000")
      disa = establec.row(r).text(establec.field("cod_disa"));
  ASSERT_FALSE(disa.empty());
  const fs::path by_disa = tmp / "capita_disa.xlsx";
  const fixtures::ProcessResult scoped = fixtures::run_talvero_batch(
      tmp, {"--scope", "2", disa, "_vmfechaini=01-03-2019", "_vmfechafin=31-03-2019", "run", "r_capita", "--out",
            by_disa.string()});
  ASSERT_EQ(scoped.status, 0) << scoped.out;

  // The unit rows: code, caption, and the sums of co001 and co020 over the rows of each level.
  const std::string script =
      "h = wb['Hoja1']\n"
      "print('|'.join(wb.sheetnames), '|', h['A1'].value, '|', h['C13'].value, h['W13'].value, '|', h['M6'].value)\n"
      "rows = [r for r in range(14, h.max_row + 1) if h.cell(r, 1).value]\n"
      "print(len(rows) > 0, all(len(h.cell(r, 1).value) == 20 and len(h.cell(r, 2).value) == 50 for r in rows))\n"
      "print(sorted(set(h.cell(r, 2).value.split(' ')[0] for r in rows if h.cell(r, 3).value)))\n"
      "print(sum(h.cell(r, 3).value for r in rows), sum(h.cell(r, 22).value for r in rows))\n";
  const fixtures::ProcessResult read_national = fixtures::read_with_openpyxl(script, national);
  ASSERT_EQ(read_national.status, 0) << read_national.out;
  const std::string head = "Hoja1 | INFORMACIÓN PARA INDICADORES CAPITA | co001 co021 | 01-31 MARZO 2019\nTrue True\n";
  // The country: one row per DISA, the records in one of them.
  EXPECT_EQ(read_national.out.substr(0, head.size()), head);
  EXPECT_EQ(read_national.out.substr(read_national.out.rfind('\n', read_national.out.size() - 2) + 1), "1 1\n");
  const fixtures::ProcessResult read_disa = fixtures::read_with_openpyxl(script, by_disa);
  ASSERT_EQ(read_disa.status, 0) << read_disa.out;
  // Its Red, Microred and establishment each count the two records.
  EXPECT_EQ(read_disa.out, head + "['_RED', '___MICRORED', '_____C.S.']\n3 3\n");
}

}  // namespace
}  // namespace vok
