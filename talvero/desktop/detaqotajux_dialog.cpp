/*
 * Lets the user find an establishment by text and lists its detail rows with three totals.
 * search() fills the upper grid and selects its first row; detail() takes the code from the
 * current row and the vaccine from the combo, then refills the lower grid and the totals. Each
 * query runs inside start_command_ and fills a local list, and the controls are updated only after
 * it returns. The queries must therefore be finished by then.
 */
#include "talvero/desktop/detaqotajux_dialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/grid_cells.h"
#include "talvero/reconciliation/comparison_pass.h"
#include "talvero/reconciliation/detaqotajux.h"

namespace vok::talvero {
namespace {

// First entry of the combo. While it is selected, detail() passes this very text to
// establishment_detail, so the two have to agree on it.
constexpr const char* kNoVaccine = "Seleccione...";

// Makes a grid with one column for each heading and no rows. search() and detail() fill the cells
// by column number, so a change in the order of the headings must be repeated there.
QTableWidget* grid(const QStringList& headings) {
  auto* g = new QTableWidget(0, static_cast<int>(headings.size()));
  g->setHorizontalHeaderLabels(headings);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

}  // namespace

DetaqotajuxDialog::DetaqotajuxDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent), session_(session), start_command_(std::move(start_command)) {
  setWindowTitle(ui::to_qstring("Detalle de vacunas aplicadas e insumos."));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);

  txtBuscar_ = new QLineEdit;
  cmdBuscar_ = new QPushButton(ui::to_qstring("Buscar"));
  grdEstablecimiento_ = grid({"COD ESTABLECIMIENTO", "ESTABLECIMIENTO", "DISA", "DPTO/PROV./DISTRITO"});
  grdEstablecimiento_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Key presses for the grid now reach eventFilter() before the grid handles them.
  grdEstablecimiento_->installEventFilter(this);
  cboVacuna_ = new QComboBox;
  cboVacuna_->addItem(ui::to_qstring(kNoVaccine));
  std::vector<std::string> vaccines;
  // If the query stops with an error and start_command_ still returns, the list stays empty and
  // the combo offers only its first entry.
  start_command_("detaqotajux", [&] { vaccines = vaccine_descriptions(session_.state); });
  for (const std::string& v : vaccines) cboVacuna_->addItem(ui::to_qstring(v));
  cboVacuna_->setCurrentIndex(0);
  cmdDetalle_ = new QPushButton(ui::to_qstring("Buscar"));
  grdDetalle_ = grid({"PERIODO", "ESTABLECIMIENTO", "VACUNA", "QOTA", "JUX", "RENDIMIENTO", "DPTO/PROV./DISTRITO"});
  grdDetalle_->setSelectionBehavior(QAbstractItemView::SelectRows);
  txtQota_ = total_box();
  txtJux_ = total_box();
  txtRendimiento_ = total_box();
  cmdSalir_ = new QPushButton(ui::to_qstring("Salir"));
  // Enter belongs to the search box and the grid, never to a button.
  for (QPushButton* b : {cmdBuscar_, cmdDetalle_, cmdSalir_}) b->setAutoDefault(false);

  auto* find = new QHBoxLayout;
  find->addWidget(new QLabel(ui::to_qstring("Buscar Establecimiento :")));
  find->addWidget(txtBuscar_, 1);
  find->addWidget(cmdBuscar_);
  auto* vaccine = new QHBoxLayout;
  vaccine->addWidget(new QLabel(ui::to_qstring("Vacuna")));
  vaccine->addWidget(cboVacuna_, 1);
  vaccine->addWidget(cmdDetalle_);
  auto* totals = new QHBoxLayout;
  totals->addStretch();
  totals->addWidget(new QLabel(ui::to_qstring("TOTAL")));
  for (QLineEdit* box : {txtQota_, txtJux_, txtRendimiento_}) totals->addWidget(box);
  auto* leave = new QHBoxLayout;
  leave->addStretch();
  leave->addWidget(cmdSalir_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(find);
  layout->addWidget(grdEstablecimiento_);
  layout->addLayout(vaccine);
  layout->addWidget(grdDetalle_, 1);
  layout->addLayout(totals);
  layout->addLayout(leave);

  connect(txtBuscar_, &QLineEdit::returnPressed, this, [this] { search(); });
  connect(cmdBuscar_, &QPushButton::clicked, this, [this] { search(); });
  connect(grdEstablecimiento_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { detail(); });
  // Qt emits activated only for a choice by the user, even of the entry already selected, and not
  // for setCurrentIndex() in code.
  connect(cboVacuna_, &QComboBox::activated, this, [this](int) { detail(); });
  connect(cmdDetalle_, &QPushButton::clicked, this, [this] { detail(); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { reject(); });

  // The resize comes first because the centring uses rect(). On a free area of 1920 by 1080
  // starting at 0,0 the centres are 959,539 and 449,299, which puts the window at 510,240.
  resize(900, 600);
  move(screen()->availableGeometry().center() - rect().center());
  ui::use_dialog_keys(*this);
}

bool DetaqotajuxDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdEstablecimiento_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter. Returning true ends
    // the handling of the key here, so neither the grid nor the dialog sees it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      detail();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DetaqotajuxDialog::search() {
  std::vector<DetailEstablishment> found;
  const std::string text = txtBuscar_->text().toStdString();
  start_command_("detaqotajux", [&] { found = search_establishments(session_.state, text); });
  // The old rows go even when nothing was found or the query failed, so the grid never shows the
  // result of an earlier search.
  grdEstablecimiento_->setRowCount(0);
  for (const DetailEstablishment& e : found) {
    const int r = grdEstablecimiento_->rowCount();
    grdEstablecimiento_->insertRow(r);
    int c = 0;
    // The order follows the grid's headings, and cod_2000 has to stay in column 0, where detail()
    // reads it. This text is the loop's own and hides the search text above.
    for (const std::string* text : {&e.cod_2000, &e.desc_estab, &e.nomb_disa, &e.ubigeo})
      grdEstablecimiento_->setItem(r, c++, read_only_item(ui::to_qstring(*text)));
  }
  // Makes the first establishment current, so detail() works without a click. With no rows the
  // current row is -1 and detail() does nothing.
  if (!found.empty()) grdEstablecimiento_->setCurrentCell(0, 0);
  // These rows belonged to an establishment of the previous search.
  grdDetalle_->setRowCount(0);
}

void DetaqotajuxDialog::detail() {
  const int current = grdEstablecimiento_->currentRow();
  // Without a current establishment the detail rows and the totals stay as they are.
  if (current < 0) return;
  const std::string code = grdEstablecimiento_->item(current, 0)->text().toStdString();
  std::vector<DetailRow> rows;
  start_command_("detaqotajux", [&] {
    rows = establishment_detail(session_.state, code, cboVacuna_->currentText().toStdString());
  });
  grdDetalle_->setRowCount(0);
  double qota = 0, jux = 0, rendimiento = 0;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  for (const DetailRow& d : rows) {
    const int r = grdDetalle_->rowCount();
    grdDetalle_->insertRow(r);
    grdDetalle_->setItem(r, 0, read_only_item(ui::to_qstring(d.periodo)));
    grdDetalle_->setItem(r, 1, read_only_item(ui::to_qstring(d.establishment)));
    grdDetalle_->setItem(r, 2, read_only_item(ui::to_qstring(d.des_vacu)));
    // Up to 15 significant digits without trailing zeros: 1200.0 shows as 1200 and 12.5 as 12.5.
    grdDetalle_->setItem(r, 3, read_only_item(QString::number(d.cantqota, 'g', 15), right));
    grdDetalle_->setItem(r, 4, read_only_item(QString::number(d.cant_jux, 'g', 15), right));
    grdDetalle_->setItem(r, 5, read_only_item(QString::number(d.ren_jux, 'g', 15), right));
    grdDetalle_->setItem(r, 6, read_only_item(ui::to_qstring(d.ubigeo)));
    // The sums use the rows' own numbers, not the cell texts, so the formatting above does not
    // affect them. With no rows all three stay 0 and replace the earlier totals.
    qota += d.cantqota, jux += d.cant_jux, rendimiento += d.ren_jux;
  }
  txtQota_->setText(masked_number(qota));
  txtJux_->setText(masked_number(jux));
  txtRendimiento_->setText(masked_number(rendimiento));
}

}  // namespace vok::talvero
