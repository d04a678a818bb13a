// The comparison's detail window on its real widgets, offscreen: the search, the detail of
// the current establishment for every vaccine or one, and the totals.

#include "talvero/desktop/detaqotajux_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "talvero/reconciliation/qota_jux.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/desktop/grid_lines.h"
#include "tests/talvero/framework/program_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// Runs the comparison's detail window over a program folder filled with small tables, from the
// opening state to closing. The fixture writes the medicine and detail tables first and builds the
// dialog after them, with a runner that notes each command's name and does the work at once, so a
// test can read the grids right after a key or click. The tests go the user's way: a search fills
// the establishments, Enter or the detail button fills the detail for the current one, and the
// vaccine combo narrows it. `totals()` joins the three total boxes into one string to compare.
struct Detail {
  explicit Detail(bool with_rows = true) {
    fs::create_directories(folder.datos() / qota_jux::kMasterFolder);
    // SPR is written ahead of BCG, while the opening test wants BCG just after "Seleccione...", so
    // a combo filled in file order would fail.
    fixtures::write_table(folder.datos() / qota_jux::kMedicamento, qota_jux::medicamento_fields(),
                          {"2|30002|30002|VACUNA|1.00||1|0|0|FCO|SPR", "1|30001|30001|VACUNA|1.00||10|0|0|FCO|BCG"});
    const std::string lima = "LIMA NORTE CS|LIMA|HUAURA|HUACHO|RED TRES|MR UNO|DIRIS LIMA";
    std::vector<std::string> rows;
    // April stands before March so that the order by period shows, the "NO" row has figures only
    // in its last two columns, and CS CALLAO gives the search a second establishment. Without rows
    // the table still exists, with its fields and no records.
    if (with_rows)
      rows = {"000006208|2019|4|150201|M1|BCG|1.00|10|1200|150|1500|" + lima,
              "000006208|2019|3|150201|M1|BCG|1.00|10|5|0|0|" + lima,
              "000006208|2019|3|150201|M9|NO|0.00|0|0|3|3|" + lima,
              "000007000|2019|3|070101|M1|BCG|1.00|10|1|0|0|CS CALLAO|CALLAO|CALLAO|CALLAO|RED C|MR C|DIRESA CALLAO"};
    fixtures::write_table(folder.datos() / qota_jux::kMedesta, qota_jux::medesta_fields(), rows);
    dialog = std::make_unique<DetaqotajuxDialog>(folder.session, [this](std::string_view name, const std::function<void()>& work) {
      started.emplace_back(name);
      work();
    });
  }
  std::string totals() const {
    return dialog->txtQota()->text().toStdString() + " " + dialog->txtJux()->text().toStdString() + " " +
           dialog->txtRendimiento()->text().toStdString();
  }
  // Goes through `choose_item` because setting a combo's index from code does not send
  // `activated`, the signal of a user's choice.
  void choose_vaccine(const QString& vaccine) { testing::choose_item(*dialog->cboVacuna(), vaccine); }

  // Declared before the dialog, so it is destroyed after it: the dialog is built on this folder's
  // session.
  testing::ProgramFolder folder;
  std::vector<std::string> started;
  std::unique_ptr<DetaqotajuxDialog> dialog;
};

TEST(DetaqotajuxDialog, OpensEmptyOnSeleccione) {
  Detail f;
  EXPECT_EQ(f.dialog->windowTitle(), "Detalle de vacunas aplicadas e insumos.");
  EXPECT_TRUE(f.dialog->isModal());
  EXPECT_FALSE(f.dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  ASSERT_EQ(f.dialog->cboVacuna()->count(), 3);
  EXPECT_EQ(f.dialog->cboVacuna()->currentText(), "Seleccione...");
  EXPECT_EQ(f.dialog->cboVacuna()->itemText(1), "BCG");
  EXPECT_EQ(f.dialog->grdEstablecimiento()->rowCount(), 0);
  EXPECT_EQ(f.dialog->grdDetalle()->rowCount(), 0);
  EXPECT_EQ(f.dialog->grdDetalle()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(f.totals(), "0 0 0");
  QStringList headings;
  for (int c = 0; c < f.dialog->grdDetalle()->columnCount(); ++c)
    headings << f.dialog->grdDetalle()->horizontalHeaderItem(c)->text();
  EXPECT_EQ(headings.join("|"), "PERIODO|ESTABLECIMIENTO|VACUNA|QOTA|JUX|RENDIMIENTO|DPTO/PROV./DISTRITO");
}

TEST(DetaqotajuxDialog, FindsByPartOfTheNameAndTheVaccineNarrowsOnlyTheDetail) {
  Detail f;
  DetaqotajuxDialog& d = *f.dialog;
  d.show();
  f.choose_vaccine("BCG");  // chosen before the search: it does not narrow the list
  // Lower case and outer spaces still have to find "LIMA NORTE CS".
  d.txtBuscar()->setText(" lima ");
  QTest::keyClick(d.txtBuscar(), Qt::Key_Return);
  EXPECT_EQ(testing::grid_lines(*d.grdEstablecimiento()),
            std::vector<std::string>{"000006208|LIMA NORTE CS|DIRIS LIMA|LIMA/HUAURA/HUACHO"});
  EXPECT_EQ(d.grdDetalle()->rowCount(), 0);
  // No row is picked here: Enter works on the row the search left current.
  QTest::keyClick(d.grdEstablecimiento(), Qt::Key_Return);
  EXPECT_EQ(testing::grid_lines(*d.grdDetalle()),
            (std::vector<std::string>{"2019-03|LIMA NORTE CS|BCG|5|0|0|LIMA / HUAURA / HUACHO",
                                      "2019-04|LIMA NORTE CS|BCG|1200|150|1500|LIMA / HUAURA / HUACHO"}));
  // BCG alone gives 5 + 1200 = 1,205, 0 + 150 = 150 and 0 + 1500 = 1,500.
  EXPECT_EQ(f.totals(), "1,205 150 1,500");
  // The rows of "NO" show only while the combo shows "Seleccione...".
  f.choose_vaccine("Seleccione...");
  // The choice in the combo refills the detail by itself, with no new Enter. The "NO" row of March
  // falls between the two BCG rows and adds 0, 3 and 3, which makes 1,205, 153 and 1,503.
  EXPECT_EQ(d.grdDetalle()->rowCount(), 3);
  EXPECT_EQ(d.grdDetalle()->item(1, 2)->text(), "NO");
  EXPECT_EQ(f.totals(), "1,205 153 1,503");
  // A new search empties the detail and keeps the totals.
  d.txtBuscar()->clear();
  // An empty search text lists both establishments.
  d.cmdBuscar()->click();
  EXPECT_EQ(d.grdEstablecimiento()->rowCount(), 2);
  EXPECT_EQ(d.grdDetalle()->rowCount(), 0);
  EXPECT_EQ(f.totals(), "1,205 153 1,503");
  d.grdEstablecimiento()->setCurrentCell(1, 1);
  d.cmdDetalle()->click();
  EXPECT_EQ(testing::grid_lines(*d.grdDetalle()),
            std::vector<std::string>{"2019-03|CS CALLAO|BCG|1|0|0|CALLAO / CALLAO / CALLAO"});
  // The totals are computed afresh for CS CALLAO, not added to those of the establishment before.
  EXPECT_EQ(f.totals(), "1 0 0");
  EXPECT_TRUE(d.isVisible());
}

TEST(DetaqotajuxDialog, AnEmptyComparisonFindsNothingAndSalirCloses) {
  Detail f(false);
  f.dialog->show();
  f.dialog->cmdBuscar()->click();
  EXPECT_EQ(f.dialog->grdEstablecimiento()->rowCount(), 0);
  // With no establishment listed there is no current row; the detail stays empty and no message is
  // shown.
  f.dialog->cmdDetalle()->click();
  EXPECT_EQ(f.dialog->grdDetalle()->rowCount(), 0);
  EXPECT_TRUE(f.folder.ui.messages.empty());
  QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(f.dialog->isVisible());
}

}  // namespace
}  // namespace vok::talvero
