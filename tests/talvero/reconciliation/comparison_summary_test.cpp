// The comparison form's summary without its window: the selection and summary grids, the
// titles and file names, and the summary, chart and detail workbooks read back by an
// independent reader (Debian's python3-openpyxl).

#include "talvero/reconciliation/comparison_summary.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/support/run_program.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;

// Computes the converted consumption from jux and yield, so the two columns cannot disagree in a
// test row. The ubigeo is the same for every row, even Callao's, so the groups expected below
// cannot come from it.
std::string medesta(const std::string& estab, int mes, const std::string& vaccine, double yield, double qota, double jux,
                    const std::string& names) {
  return fmt::format("{}|2019|{}|150201|M1|{}|1.00|{}|{}|{}|{}|{}", estab, mes, vaccine, yield, qota, jux, jux * yield, names);
}

class ComparisonSummaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
    const std::string lima = "CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA";
    const std::string uno = "PS UNO|LIMA|LIMA|ANCON|RED UNO|MR DOS|DIRIS LIMA";
    const std::string callao = "CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO";
    // The two LIMA establishments share region and DIRIS but belong to different networks, which
    // lets the tests tell the levels apart. Callao has only SPR, so it must vanish from BCG
    // results.
    fixtures::write_table(qota("dbfmaestra/dbfmedesta.dbf"), qota_jux::medesta_fields(),
                          {medesta("000006208", 3, "BCG", 10, 5, 1, lima), medesta("000006208", 4, "BCG", 10, 2, 0, lima),
                           medesta("000002345", 3, "BCG", 20, 1, 1, uno), medesta("000007000", 3, "SPR", 1, 4, 3, callao)});
    // Supplies the selection grid, not the figures. PS UNO is absent here, yet its doses still
    // count in the summaries.
    fixtures::write_table(qota("dbfgenerado/ultimo/ultimo.dbf"), qota_jux::ultimo_fields({"BCG"}),
                          {"2019|3|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|5|5",
                           "2019|3|070101|000007000|CS CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO|0|0"});
  }
  fs::path qota(const std::string& relative) const { return folder.datos() / "QOTA_JUX" / relative; }
  // The word PLANTILLA in A1 lets a later check see that an output was made from its model, and
  // the sheet name tells which model it was.
  void model(const std::string& name, const std::string& sheet) {
    workbook::Workbook book;
    book.add_sheet(sheet).set_text(1, 1, "PLANTILLA");
    workbook::write_xlsx(qota("excelplantilla/" + name), book);
  }
  // The prelude opens the workbook as wb, so each script only has to print. Python's error output,
  // if captured, is shown when the exit status is not 0.
  std::string read(const fs::path& book, const std::string& script) {
    const fixtures::ProcessResult r = fixtures::run_program(
        {"/usr/bin/python3", "-c", "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\n" + script, book.string()}, {});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }

  ProgramFolder folder;
};

std::vector<std::string> summary(const std::vector<SummaryRow>& rows) {
  std::vector<std::string> out;
  for (const SummaryRow& r : rows) out.push_back(fmt::format("{}|{}|{}|{}", r.ambito, r.vacunado, r.consumido, r.vacuna));
  return out;
}

TEST_F(ComparisonSummaryTest, TheGridsTitlesAndFileNames) {
  const auto rows = [](const std::vector<SelectionRow>& s) {
    std::vector<std::string> out;
    for (const SelectionRow& r : s) out.push_back(fmt::format("{}|{}|{}", r.ubigeo, r.descrip, r.marca));
    return out;
  };
  const State& st = folder.session.state;
  // This level lists regions and then DIRESAs, each group under an unmarked heading. Entries start
  // marked; regions carry the first two digits of the ubigeo, 07 and 15, and DIRESAs have no code.
  EXPECT_EQ(rows(selection_rows(st, SummaryLevel::Establecimiento)),
            (std::vector<std::string>{"REGION||false", "07|CALLAO|true", "15|LIMA|true", "DIRESA||false", "|DIRESA CALLAO|true",
                                      "|DIRIS LIMA|true"}));
  // One heading and two DIRESAs, without the region group.
  EXPECT_EQ(rows(selection_rows(st, SummaryLevel::Diresa)).size(), 3u);
  // Over March and April, LIMA has 5 + 2 + 1 = 8 doses given and 10 + 0 + 20 = 30 consumed.
  EXPECT_EQ(summary(summary_rows(st, SummaryLevel::Regiones, false, "BCG", 3, 4)),
            (std::vector<std::string>{"LIMA|8|30|BCG"}));
  // The flag splits by network instead of region. March alone leaves out the 2 doses of April.
  EXPECT_EQ(summary(summary_rows(st, SummaryLevel::Regiones, true, "BCG", 3, 3)),
            (std::vector<std::string>{"RED TRES|5|10|BCG", "RED UNO|1|20|BCG"}));
  EXPECT_EQ(summary(summary_rows(st, SummaryLevel::Diresa, false, "Todos", 3, 3)),
            (std::vector<std::string>{"DIRESA CALLAO|4|3|Todos", "DIRIS LIMA|6|30|Todos"}));
  // A reversed month range gives no rows rather than being swapped, and so does the unselected
  // vaccine entry on the next line.
  EXPECT_TRUE(summary_rows(st, SummaryLevel::Regiones, false, "BCG", 4, 3).empty());
  EXPECT_TRUE(summary_rows(st, SummaryLevel::Regiones, false, "Seleccione...", 1, 12).empty());
  // The leading space and the two after the comma are part of the title, even when the place is
  // empty.
  EXPECT_EQ(summary_title(9, 12, "2019", ""), " SETIEMBRE - DICIMBRE 2019,  ");
  EXPECT_EQ(summary_title(1, 3, "2019", "LIMA"), " ENERO - MARZO 2019,  LIMA");
  // Each character that cannot stay becomes its own underscore, spaces included, so " / " turns
  // into three and runs are not merged.
  EXPECT_EQ(file_name_part("SPR / SR: \"x\"|<y>*?"), "SPR___SR___x___y___");
  // Without this table the two headings remain, so an empty grid still shows its groups.
  fs::remove(qota("dbfgenerado/ultimo/ultimo.dbf"));
  EXPECT_EQ(rows(selection_rows(st, SummaryLevel::Establecimiento)), (std::vector<std::string>{"REGION||false", "DIRESA||false"}));
}

TEST_F(ComparisonSummaryTest, TheChartAndSummaryWorkbooks) {
  const std::vector<SelectionRow> selection = selection_rows(folder.session.state, SummaryLevel::Regiones);
  // No model exists yet, so the call must end in a message that names the period.
  summary_workbooks(folder.session, true, SummaryLevel::Regiones, {"BCG", "SPR"}, selection, 3, 3, "2019");
  EXPECT_EQ(folder.ui.messages.back().text, "El archivo Plantilla No existe : Periodo 2019");
  // The two models have different sheet names to show which one was used. The call with true takes
  // graf_REG and writes RED files; the call with false takes graf_RED and writes REGION files.
  model("graf_REG_qota_jux2019.xlsx", "RESUMEN");
  model("graf_RED_qota_jux.xlsx", "OTRA");
  folder.ui.answers = {ui::Answer::No};
  // Answering No must leave no output behind, although the model is now there.
  summary_workbooks(folder.session, true, SummaryLevel::Regiones, {"BCG"}, selection, 3, 3, "2019");
  EXPECT_FALSE(fs::exists(qota("excelgenerado/REDBCG.xlsx")));
  folder.ui.answers = {ui::Answer::Yes};
  // DPT has no rows in the comparison table, so it gets no workbook, while the run still ends with
  // its usual message.
  summary_workbooks(folder.session, true, SummaryLevel::Regiones, {"BCG", "SPR", "DPT"}, selection, 3, 3, "2019");
  EXPECT_EQ(folder.ui.messages.back().text, " Se a terminado la copia de archivo");
  EXPECT_FALSE(fs::exists(qota("excelgenerado/REDDPT.xlsx")));
  // The rows appear twice, from row 7 and from row 46, and only the second block fills column F.
  // The chart's categories must span B7 to B8, exactly the two networks found, not a fixed length
  // taken from the model.
  EXPECT_EQ(read(qota("excelgenerado/REDBCG.xlsx"),
                 "ws = wb.worksheets[0]\n"
                 "print(wb.sheetnames, repr(ws['B3'].value))\n"
                 "for r in (7, 8, 46, 47): print([ws.cell(r, c).value for c in range(2, 7)])\n"
                 "cat = ws._charts[0].series[0].cat\n"
                 "print(len(ws._charts), (cat.strRef or cat.numRef).f)\n"),
            "['RESUMEN'] ' MARZO - MARZO 2019,  CALLAO'\n"
            "['RED TRES', 5, 10, 'BCG', None]\n['RED UNO', 1, 20, 'BCG', None]\n"
            "['RED TRES', 5, 10, 'BCG', 10]\n['RED UNO', 1, 20, 'BCG', 20]\n"
            "1 RESUMEN!$B$7:$B$8\n");
  folder.ui.answers = {ui::Answer::Yes};
  summary_workbooks(folder.session, false, SummaryLevel::Regiones, {"SPR"}, selection, 3, 3, "2019");
  // The copy keeps the model's sheet name and its A1, and B3 stays empty.
  EXPECT_EQ(read(qota("excelgenerado/REGIONSPR.xlsx"), "ws = wb.worksheets[0]\nprint(wb.sheetnames, ws['A1'].value, ws['B3'].value)\n"),
            "['OTRA'] PLANTILLA None\n");
}

TEST_F(ComparisonSummaryTest, TheDetailWorkbooksOfTheMarkedRows) {
  model("grafdet_qotajux2019.xlsx", "DETALLE");
  std::vector<SelectionRow> selection = selection_rows(folder.session.state, SummaryLevel::Establecimiento);
  // Marks one region and one DIRESA and clears the rest, so exactly two workbooks are due, one of
  // each kind.
  for (SelectionRow& r : selection) r.marca = r.descrip == "CALLAO" || r.descrip == "DIRIS LIMA";
  folder.ui.answers = {ui::Answer::Yes};
  detail_workbooks(folder.session, selection, "2019");
  EXPECT_EQ(folder.ui.messages.back().text, "Termino el proceso de Crear archivo");
  // Row 1 holds field names and row 2 Callao's single record, hence max_row 2. The establishment
  // code must keep its leading zeros, and I2 is the 4 doses given.
  EXPECT_EQ(read(qota("excelgenerado/detalle_qotajux/REGION_DTA_CALLAO.xlsx"),
                 "ws = wb['DETALLE']\nprint([c.value for c in ws[1]][:3], ws.cell(1, 19).value, ws.max_row, ws['A2'].value, ws['I2'].value, ws['S2'].value)\n"),
            "['cod_2000', 'anio', 'mes'] estableci 2 000007000 4 CS CALLAO\n");
  // One header and three records: both months of CS SEIS and the one of PS UNO. The detail is not
  // limited by month.
  EXPECT_EQ(read(qota("excelgenerado/detalle_qotajux/DISA_DTA_DIRIS_LIMA.xlsx"), "print(wb['DETALLE'].max_row)\n"), "4\n");
  for (SelectionRow& r : selection) r.marca = false;
  folder.ui.answers = {ui::Answer::Yes};
  detail_workbooks(folder.session, selection, "2019");
  // With nothing marked no workbook is added, so the folder still holds the two from the first
  // run.
  EXPECT_EQ(std::distance(fs::directory_iterator(qota("excelgenerado/detalle_qotajux")), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace vok::talvero::testing
