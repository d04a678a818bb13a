// The comparison form on its real widgets, offscreen: what it shows on opening, the refills on
// a vaccine or an option, the marks and their colours, and its buttons over the logic.

#include "talvero/desktop/qota_jux_dialog.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include "platform/workbook/workbook.h"
#include "talvero/desktop/grid_cells.h"
#include "platform/workbook/xlsx_writer.h"
#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/desktop/grid_lines.h"
#include "tests/talvero/framework/program_folder.h"
#include "tests/talvero/reconciliation/qota_rows.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// Runs the comparison form over small tables whose sums can be worked out by hand, and checks its
// grids, totals, messages and written workbooks. The constructor writes the tables first and
// builds the dialog last, because the form fills its year, months, lists and selection from them
// on opening. Background work runs at once through the injected runner, so a click is complete
// when it returns. A vaccine or an option refills the summary, the marks decide which rows get a
// detail workbook, and the pass rewrites the tables and then the grids.
struct Form {
  // `extract_rows` rows in infovalidado, of months 3 and 4; dbfmedesta and ultimo of two
  // departments and two DISAs.
  explicit Form(int extract_rows = 2) {
    for (const std::string_view f : qota_jux::kFolders) fs::create_directories(folder.datos() / f);
    std::vector<std::string> extract;
    // The first row is of month 3 and all later ones of month 4, so the default of two rows gives
    // the range 3 to 4.
    for (int i = 0; i < extract_rows; ++i) extract.push_back(testing::extract_row(i ? "2019|04|000006208" : "2019|03|000006208", {}));
    fixtures::write_table(folder.datos() / qota_jux::kInfovalidado, qota_jux::infovalidado_fields(), extract);
    fixtures::write_table(folder.datos() / qota_jux::kMedicamento, qota_jux::medicamento_fields(),
                          {"1|30001|30001|VACUNA|1.00||10|0|0|FCO|BCG", "2|30002|30002|VACUNA|1.00||1|0|0|FCO|SPR"});
    const std::string lima = "CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA";
    const std::string callao = "CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO";
    // BCG has two Lima rows, 5 and 10 in month 3 and 1200 and 1000 in month 4, which makes 1,205
    // and 1,010. SPR has a single Callao row that gives 4 and 3.
    fixtures::write_table(folder.datos() / qota_jux::kMedesta, qota_jux::medesta_fields(),
                          {"000006208|2019|3|150201|M1|BCG|1.00|10|5|1|10|" + lima,
                           "000006208|2019|4|150201|M1|BCG|1.00|10|1200|100|1000|" + lima,
                           "000007000|2019|3|070101|M2|SPR|1.00|1|4|3|3|" + callao});
    fixtures::write_table(folder.datos() / qota_jux::kUltimo, qota_jux::ultimo_fields({"BCG"}),
                          {"2019|3|150201|000006208|CS SEIS|LIMA|RED TRES|MR UNO|DIRIS LIMA|5|5",
                           "2019|3|070101|000007000|CS CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO|0|0"});
    dialog = std::make_unique<QotaJuxDialog>(folder.session, [this](std::string_view name, const std::function<void()>& work) {
      started.emplace_back(name);
      work();
    });
  }
  // The two totals as shown, vaccinated first, so one comparison covers both boxes.
  std::string totals() const {
    return dialog->txtVacunado()->text().toStdString() + " " + dialog->txtConsumido()->text().toStdString();
  }
  void choose_vaccine(const QString& vaccine) { testing::choose_item(*dialog->cboVacuna(), vaccine); }

  // Declared before the dialog, which uses its session and writes through it, so that it is
  // destroyed after it.
  testing::ProgramFolder folder;
  std::vector<std::string> started;
  std::unique_ptr<QotaJuxDialog> dialog;
};

TEST(MaskedNumber, WritesTheIntegerPartInGroupsOfThree) {
  // The fraction is cut and not rounded, as 1234567.9 shows, and the minus sign stays outside the
  // groups.
  const std::pair<double, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567.9, "1,234,567"}, {-4500, "-4,500"}};
  for (const auto& [value, shown] : cases) EXPECT_EQ(masked_number(value), shown) << value;
}

TEST(QotaJuxDialog, OpensOnTheExtractsYearMonthsAndBothKindsOfRows) {
  Form f;
  QotaJuxDialog& d = *f.dialog;
  EXPECT_EQ(d.windowTitle(), "Crear Archivo Excel Regiones y Disa");
  EXPECT_TRUE(d.isModal());
  EXPECT_FALSE(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  ASSERT_EQ(d.lstArchivo()->count(), 8);
  EXPECT_EQ(d.lstArchivo()->item(2)->text().left(20), " - infovalidado.dbf ");
  EXPECT_EQ(d.lstArchivo()->item(3)->text(), "        cantidad de Registro :         2");
  // The year box is hidden but still holds the extract's year, which is what the test of the
  // workbook buttons relies on.
  EXPECT_TRUE(d.cboAnio()->isHidden());
  EXPECT_EQ(d.cboAnio()->currentText(), "2019");
  EXPECT_EQ(d.spnDe()->value(), 3);
  EXPECT_EQ(d.spnA()->value(), 4);
  // The arrows spin within the extract's months; any month may be typed.
  d.spnA()->stepUp();
  d.spnDe()->stepDown();
  EXPECT_EQ(d.spnDe()->value(), 3);
  EXPECT_EQ(d.spnA()->value(), 4);
  // Set from code, as if typed, 12 is accepted although the extract ends at month 4. One step down
  // then goes to 4 and not to 11, since stepping is held to the extract's months.
  d.spnA()->setValue(12);
  EXPECT_EQ(d.spnA()->value(), 12);
  d.spnA()->stepDown();
  EXPECT_EQ(d.spnA()->value(), 4);
  // Two fixed entries and the two vaccines of the medicine table.
  ASSERT_EQ(d.cboVacuna()->count(), 4);
  EXPECT_EQ(d.cboVacuna()->itemText(0), "Seleccione...");
  EXPECT_EQ(d.cboVacuna()->itemText(1), "Todos");
  EXPECT_EQ(d.cboVacuna()->itemText(3), "SPR");
  // No entry is chosen on opening, not even "Seleccione...", so the summary below is empty and
  // both totals are 0.
  EXPECT_EQ(d.cboVacuna()->currentIndex(), -1);
  EXPECT_TRUE(d.optRegiones()->isChecked());
  // Departments come first and DISAs second, each under a heading row. Only the data rows start
  // marked.
  EXPECT_EQ(testing::grid_lines(*d.grdSeleccion()),
            (std::vector<std::string>{"REGION||[ ]", "07|CALLAO|[x]", "15|LIMA|[x]", "DIRESA||[ ]", "|DIRESA CALLAO|[x]",
                                      "|DIRIS LIMA|[x]"}));
  // A marked row is tinted and bold; the heading row at index 0 is never marked here, so it is
  // white and plain.
  EXPECT_EQ(d.grdSeleccion()->item(1, 1)->background().color(), QColor(243, 255, 225));
  EXPECT_TRUE(d.grdSeleccion()->item(1, 0)->font().bold());
  EXPECT_EQ(d.grdSeleccion()->item(0, 1)->background().color(), QColor(255, 255, 255));
  EXPECT_FALSE(d.grdSeleccion()->item(0, 1)->font().bold());
  EXPECT_EQ(d.grdResumen()->rowCount(), 0);
  EXPECT_TRUE(d.grdResumen()->isColumnHidden(3));
  EXPECT_EQ(f.totals(), "0 0");
  // The form is not shown in this test, so isVisible() would be false for every child; isHidden()
  // tells whether this one was hidden itself.
  EXPECT_TRUE(d.lblBusy()->isHidden());
  EXPECT_TRUE(d.imgBusy()->isHidden());
}

TEST(QotaJuxDialog, AVaccineRefillsByNetworkAndAnOptionByItsLevel) {
  Form f;
  QotaJuxDialog& d = *f.dialog;
  f.choose_vaccine("BCG");
  EXPECT_EQ(testing::grid_lines(*d.grdResumen()), std::vector<std::string>{"RED TRES|1,205|1,010|BCG"});
  EXPECT_EQ(f.totals(), "1,205 1,010");
  // The option acts at once on both grids: the selection keeps only its own kind, and the summary
  // regroups the vaccine already chosen.
  d.optDiresa()->click();
  EXPECT_EQ(testing::grid_lines(*d.grdSeleccion()), (std::vector<std::string>{"DIRESA||[ ]", "|DIRESA CALLAO|[x]", "|DIRIS LIMA|[x]"}));
  EXPECT_EQ(testing::grid_lines(*d.grdResumen()), std::vector<std::string>{"DIRIS LIMA|1,205|1,010|BCG"});
  // The months act on the next refill; "Todos" takes every vaccine.
  d.spnA()->setValue(3);
  f.choose_vaccine("Todos");
  // With the range ending at 3, the month 4 row drops out and RED TRES keeps 5 and 10. All
  // vaccines are summed, so RED C appears with its SPR figures.
  EXPECT_EQ(testing::grid_lines(*d.grdResumen()), (std::vector<std::string>{"RED C|4|3|Todos", "RED TRES|5|10|Todos"}));
  d.optRegiones()->click();
  EXPECT_EQ(testing::grid_lines(*d.grdResumen()), (std::vector<std::string>{"CALLAO|4|3|Todos", "LIMA|5|10|Todos"}));
  f.choose_vaccine("Seleccione...");
  EXPECT_EQ(d.grdResumen()->rowCount(), 0);
  EXPECT_EQ(f.totals(), "0 0");
}

TEST(QotaJuxDialog, TheMarksHeadingUnmarksAndMarksAndTheColoursFollow) {
  Form f;
  QotaJuxDialog& d = *f.dialog;
  QHeaderView* heading = d.grdSeleccion()->horizontalHeader();
  // The signal is emitted directly, which needs neither a shown window nor the position of the
  // heading. A single click takes off every mark.
  Q_EMIT heading->sectionClicked(2);
  for (const SelectionRow& r : d.selection()) EXPECT_FALSE(r.marca) << r.descrip;
  EXPECT_EQ(d.grdSeleccion()->item(2, 1)->background().color(), QColor(255, 255, 255));
  // Changing the item's state runs the same handler as a tick by the user, and the whole row takes
  // the tint and the bold again, not just the ticked cell.
  d.grdSeleccion()->item(2, 2)->setCheckState(Qt::Checked);  // the user ticks LIMA
  EXPECT_EQ(d.grdSeleccion()->item(2, 0)->background().color(), QColor(243, 255, 225));
  EXPECT_TRUE(d.grdSeleccion()->item(2, 1)->font().bold());
  // A double click marks every data row again but leaves the two heading rows unmarked.
  Q_EMIT heading->sectionDoubleClicked(2);
  EXPECT_EQ(testing::grid_lines(*d.grdSeleccion()),
            (std::vector<std::string>{"REGION||[ ]", "07|CALLAO|[x]", "15|LIMA|[x]", "DIRESA||[ ]", "|DIRESA CALLAO|[x]",
                                      "|DIRIS LIMA|[x]"}));
}

TEST(QotaJuxDialog, TheWorkbookButtonsWriteForTheMarkedRowsAndTheExtractsYear) {
  Form f;
  QotaJuxDialog& d = *f.dialog;
  workbook::Workbook book;
  book.add_sheet("RESUMEN").set_text(1, 1, "PLANTILLA");
  workbook::write_xlsx(f.folder.datos() / "QOTA_JUX/excelplantilla/graf_RED_qota_jux.xlsx", book);
  workbook::Workbook detail;
  detail.add_sheet("DETALLE").set_text(1, 1, "PLANTILLA");
  // The template's name carries the extract's year, so it must be 2019 to fit the rows written by
  // the fixture.
  workbook::write_xlsx(f.folder.datos() / "QOTA_JUX/excelplantilla/grafdet_qotajux2019.xlsx", detail);
  // Queued for all three buttons below, in the order the questions come; one question more or less
  // in an earlier step would shift the later answers.
  f.folder.ui.answers = {ui::Answer::Yes, ui::Answer::Ok, ui::Answer::Yes, ui::Answer::Ok, ui::Answer::Ok};
  d.cmdResumen()->click();
  const fs::path out = f.folder.datos() / "QOTA_JUX/excelgenerado";
  // One workbook for each vaccine, named after the level option in force, which on opening is the
  // regions.
  EXPECT_TRUE(fs::exists(out / "REGIONBCG.xlsx"));
  EXPECT_TRUE(fs::exists(out / "REGIONSPR.xlsx"));
  EXPECT_EQ(f.folder.ui.messages.back().text, " Se a terminado la copia de archivo");
  EXPECT_TRUE(d.lblBusy()->isHidden());
  EXPECT_EQ(d.lblBusy()->text(), "SPR");  // the last step it showed
  // Only the rows left marked get a detail workbook.
  d.grdSeleccion()->item(1, 2)->setCheckState(Qt::Unchecked);
  d.grdSeleccion()->item(4, 2)->setCheckState(Qt::Unchecked);
  d.cmdDetallado()->click();
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator(out / "detalle_qotajux")) written.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"DISA_DTA_DIRIS_LIMA.xlsx", "REGION_DTA_LIMA.xlsx"}));
  EXPECT_EQ(f.folder.ui.messages.back().text, "Termino el proceso de Crear archivo");
  // The chart's template of the year is missing.
  d.cmdGrafico()->click();
  EXPECT_EQ(f.folder.ui.messages.back().text, "El archivo Plantilla No existe : Periodo 2019");
  // The expected list is made as long as the real one, so this requires the same name for every
  // piece of work without fixing how many there were.
  EXPECT_EQ(f.started, (std::vector<std::string>(f.started.size(), "qota_jux")));
}

TEST(QotaJuxDialog, ThePassRefillsTheSelectionWithBothKindsWhateverTheOption) {
  Form f;
  QotaJuxDialog& d = *f.dialog;
  // These tables are needed by the pass alone, so they are written here and not in the fixture.
  // They can come after the dialog because the pass reads them when it is started.
  fixtures::write_table(f.folder.datos() / qota_jux::kQotaIgualar, qota_jux::qota_igualar_fields(), {"BCG|1"});
  fixtures::write_table(f.folder.datos() / qota_jux::kQotaColumnas, qota_jux::qota_columnas_fields(),
                        {"2018|2099|BCG|co001-co003"});
  // The establishment is written as 6208, while the extract has 000006208 with leading zeros. The
  // selection expected after the pass carries this row's LIMA and DIRIS LIMA.
  fixtures::write_table(f.folder.datos() / qota_jux::kRenaes, qota_jux::renaes_fields(),
                        {"6208|15|02|01|CS SEIS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA"});
  // Leaves only the DISA kind in the selection, so finding both kinds afterwards shows that the
  // pass refills it without regard to the option.
  d.optDiresa()->click();
  f.choose_vaccine("BCG");
  // The summary must hold rows beforehand, or its being empty after the pass would prove nothing.
  ASSERT_GT(d.grdResumen()->rowCount(), 0);
  d.cmdProcesar()->click();
  EXPECT_EQ(f.folder.ui.messages.back().text, "Termino de Relacionar QOTA y JUX");
  // The Callao rows are gone: the pass rebuilt the data from an extract that has only the Lima
  // establishment.
  EXPECT_EQ(testing::grid_lines(*d.grdSeleccion()),
            (std::vector<std::string>{"REGION||[ ]", "15|LIMA|[x]", "DIRESA||[ ]", "|DIRIS LIMA|[x]"}));
  EXPECT_EQ(d.grdResumen()->rowCount(), 0);
  EXPECT_EQ(f.totals(), "0 0");
  // The vaccine is back to no choice, in step with the emptied summary and the zero totals.
  EXPECT_EQ(d.cboVacuna()->currentIndex(), -1);
  EXPECT_TRUE(d.lblBusy()->isHidden());
  EXPECT_EQ(d.lblBusy()->text(), "Limpiando");  // the pass's last step
}

TEST(QotaJuxDialog, ThePassOnAnEmptyExtractEmptiesTheTablesAndEndsAtItsMessage) {
  // Only the extract is empty; the other tables keep their rows. With no months to read, the range
  // falls back to 1 to 12 and the year stays blank.
  Form f(0);
  QotaJuxDialog& d = *f.dialog;
  EXPECT_EQ(d.spnDe()->value(), 1);
  EXPECT_EQ(d.spnA()->value(), 12);
  EXPECT_EQ(d.cboAnio()->currentText(), "");
  EXPECT_EQ(d.lstArchivo()->item(3)->text(), "        cantidad de Registro :         0");
  f.choose_vaccine("BCG");
  // The summary comes from the tables of earlier results, so it fills even without an extract and
  // gives the pass something to leave in place.
  ASSERT_GT(d.grdResumen()->rowCount(), 0);
  d.cmdProcesar()->click();
  EXPECT_EQ(f.folder.ui.messages.back().text, "En el archivo QOTA, no cuenta con registro");
  // The tables are emptied on disk before the message, while the grids still show the rows read
  // earlier.
  EXPECT_TRUE(testing::table_lines(f.folder.datos() / qota_jux::kMedesta).empty());
  EXPECT_TRUE(testing::table_lines(f.folder.datos() / qota_jux::kUltimo).empty());
  // The pass ends at its message: the grids stay as they were.
  EXPECT_EQ(d.grdSeleccion()->rowCount(), 6);
  EXPECT_GT(d.grdResumen()->rowCount(), 0);
  EXPECT_TRUE(d.lblBusy()->isHidden());
}

TEST(QotaJuxDialog, EstablecimientoOpensTheDetailWindow) {
  Form f;
  int opened = 0;
  // The comparison adds 1 only when the parent handed over is this form, so a total of 1 requires
  // both a single call and the right parent.
  f.dialog->set_detail_opener([&](QWidget* parent) { opened += parent == f.dialog.get(); });
  f.dialog->cmdEstablecimiento()->click();
  EXPECT_EQ(opened, 1);
}

TEST(QotaJuxDialog, SalirAndEscClose) {
  for (const bool escape : {false, true}) {
    Form f;
    f.dialog->show();
    // QDialog answers Esc by calling reject(), so calling it takes the same path without a key
    // event.
    if (escape) f.dialog->reject();
    else f.dialog->cmdSalir()->click();
    EXPECT_FALSE(f.dialog->isVisible());
  }
}

}  // namespace
}  // namespace vok::talvero
