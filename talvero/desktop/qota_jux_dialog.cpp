/*
 * Drives a comparison: it runs the pass, shows a summary by level, vaccine and months, and sends
 * the marked rows to workbooks. The constructor reads opening_ first, because the spinners, the
 * combos and later calls depend on it. The selection grid holds the marks itself; selection()
 * reads them back from the cells when a workbook is asked for. Data work goes through
 * start_command_, which must finish before it returns, as results land in local variables. Long
 * work reports its steps through busy_, and the method that started it hides the notice at the
 * end.
 */
#include "talvero/desktop/qota_jux_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/dialog_keys.h"
#include "platform/ui/qt_text.h"
#include "talvero/desktop/detaqotajux_dialog.h"
#include "talvero/desktop/grid_cells.h"
#include "talvero/reconciliation/proc_inmuni.h"
#include "talvero/shell/inicializa.h"

namespace vok::talvero {
namespace {

const QColor kMarked(243, 255, 225);
const QColor kUnmarked(255, 255, 255);
// Index of "SELECCIONAR" in grdSeleccion_. The header handlers, the colouring and selection() find
// the check box through it, so it must move with the column.
constexpr int kMarkColumn = 2;

// A month spinner: any month from 1 to 12 may be typed, the arrows spin within the extract's.
class MonthSpin final : public QSpinBox {
 public:
  // The range covers all twelve months so that typing is not held to the extract; lowest_ and
  // highest_ limit the arrows alone.
  MonthSpin(int lowest, int highest) : lowest_(lowest), highest_(highest) { setRange(1, 12); }
  // Steps land inside the limits even from a typed month outside them. With limits 3 to 7, a step
  // down from 10 gives 9, clamped to 7, and a step up from 1 gives 2, clamped to 3. std::clamp
  // requires lowest_ <= highest_.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, lowest_, highest_)); }

 protected:
  // Replaces the base rule, which would enable the arrows by the range 1 to 12. With limits 3 to
  // 7, a typed 10 enables the down arrow alone, a typed 1 the up arrow alone, and 5 both.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (value() > lowest_) enabled |= StepDownEnabled;
    if (value() < highest_) enabled |= StepUpEnabled;
    return enabled;
  }

 private:
  int lowest_, highest_;
};

}  // namespace

QotaJuxDialog::QotaJuxDialog(Session& session, CommandStarter start_command, QWidget* parent)
    : QDialog(parent),
      session_(session),
      start_command_(std::move(start_command)),
      open_detail_([this](QWidget* parent) {
        DetaqotajuxDialog detail(session_, start_command_, parent);
        detail.exec();
      }) {
  setWindowTitle(ui::to_qstring("Crear Archivo Excel Regiones y Disa"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  // Handed to the pass and to the workbook functions, which call it with a text for each step they
  // want shown.
  busy_ = [this](std::string_view step) { mensver(true, step); };
  // What infovalidado and medicamento hold decides the spinners and the combos.
  start_command_("qota_jux", [this] { opening_ = read_comparison_opening(session_.state); });
  // The arrow limits are fixed at construction, so opening_ has to be read before the spinners are
  // made.
  spnDe_ = new MonthSpin(opening_.mes_min, opening_.mes_max);
  spnA_ = new MonthSpin(opening_.mes_min, opening_.mes_max);

  lstArchivo_ = new QListWidget;
  lstArchivo_->setObjectName("lstArchivo");
  lstArchivo_->setSelectionMode(QAbstractItemView::NoSelection);
  cboAnio_ = new QComboBox;
  cboAnio_->setObjectName("cboAnio");
  auto* lblAnio = new QLabel(ui::to_qstring("Año :"));
  // Hidden but still in use: its current text is the year that workbooks() and detallado() pass
  // on.
  cboAnio_->hide();
  lblAnio->hide();

  auto* por = new QGroupBox(ui::to_qstring("Por:"));
  auto* por_layout = new QHBoxLayout(por);
  auto* group = new QButtonGroup(this);
  // The position in this array is the index in optLevel_ that level() translates, so the order
  // must match there.
  const char* names[] = {"Establecimiento", "Regiones", "Diresa"};
  for (int i = 0; i < 3; ++i) {
    optLevel_[i] = new QRadioButton(ui::to_qstring(names[i]));
    group->addButton(optLevel_[i], i);
    por_layout->addWidget(optLevel_[i]);
  }
  optLevel_[1]->setChecked(true);

  cboVacuna_ = new QComboBox;
  cboVacuna_->setObjectName("cboVacuna");
  cboVacuna_->setEditable(false);  // a drop-down list

  grdResumen_ = new QTableWidget(0, 5);
  grdResumen_->setObjectName("grdResumen");
  grdResumen_->setHorizontalHeaderLabels({"AMBITO", "VACUNADO", "CONSUMIDO", "Rendimiento", "VACUNA"});
  // The column is hidden, not removed, so "VACUNA" keeps index 4, where filtracombo() writes it.
  grdResumen_->setColumnHidden(3, true);
  grdResumen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdResumen_->verticalHeader()->hide();
  txtVacunado_ = total_box();
  txtConsumido_ = total_box();

  grdSeleccion_ = new QTableWidget(0, 3);
  grdSeleccion_->setObjectName("grdSeleccion");
  grdSeleccion_->setHorizontalHeaderLabels({"TIPO", "DESCRIPCION", "SELECCIONAR"});
  grdSeleccion_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grdSeleccion_->verticalHeader()->hide();
  // The header reports clicks for clickable sections, and marking by header depends on them.
  grdSeleccion_->horizontalHeader()->setSectionsClickable(true);

  imgBusy_ = new QLabel;
  imgBusy_->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
  lblBusy_ = new QLabel(ui::to_qstring("PROCESANDO"));
  imgBusy_->hide();
  lblBusy_->hide();

  cmdProcesar_ = new QPushButton(ui::to_qstring("(3) Procesar Comparativo(QOTA=JUX)"));
  cmdResumen_ = new QPushButton(ui::to_qstring("Resumen"));
  cmdDetallado_ = new QPushButton(ui::to_qstring("Detallado"));
  cmdGrafico_ = new QPushButton(ui::to_qstring("Grafico"));
  cmdEstablecimiento_ = new QPushButton(ui::to_qstring("Establecimiento"));
  cmdSalir_ = new QPushButton(ui::to_qstring("Salir"));
  // Enter in a spinner must not start a pass or a workbook run.
  for (QPushButton* b : {cmdProcesar_, cmdResumen_, cmdDetallado_, cmdGrafico_, cmdEstablecimiento_, cmdSalir_})
    b->setAutoDefault(false);

  // Layout: the files and the selection on the left, the summary and the buttons on the right.
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(ui::to_qstring("Archivo detallado :")));
  left->addWidget(lstArchivo_);
  auto* year = new QHBoxLayout;
  year->addWidget(lblAnio);
  year->addWidget(cboAnio_);
  left->addLayout(year);
  left->addWidget(cmdProcesar_);
  left->addWidget(grdSeleccion_);

  auto* right = new QVBoxLayout;
  right->addWidget(por);
  auto* filters = new QGridLayout;
  filters->addWidget(new QLabel(ui::to_qstring("Resumen Vacuna")), 0, 0);
  filters->addWidget(cboVacuna_, 0, 1, 1, 4);
  filters->addWidget(new QLabel(ui::to_qstring("Meses :")), 1, 0);
  filters->addWidget(new QLabel(ui::to_qstring("De")), 1, 1);
  filters->addWidget(spnDe_, 1, 2);
  filters->addWidget(new QLabel(ui::to_qstring("a")), 1, 3);
  filters->addWidget(spnA_, 1, 4);
  right->addLayout(filters);
  right->addWidget(grdResumen_);
  auto* totals = new QHBoxLayout;
  totals->addWidget(new QLabel(ui::to_qstring("Total :")));
  totals->addWidget(txtVacunado_);
  totals->addWidget(txtConsumido_);
  right->addLayout(totals);
  auto* busy = new QHBoxLayout;
  busy->addWidget(imgBusy_);
  busy->addWidget(lblBusy_, 1);
  right->addLayout(busy);
  auto* send = new QGridLayout;
  send->addWidget(new QLabel(ui::to_qstring("Enviar Excel :")), 0, 0);
  send->addWidget(new QLabel(ui::to_qstring("(4) Generar  Regiones/Disa")), 1, 0);
  send->addWidget(cmdResumen_, 1, 1);
  send->addWidget(cmdDetallado_, 1, 2);
  send->addWidget(new QLabel(ui::to_qstring(" (5)  Generar Grafico")), 2, 0);
  send->addWidget(cmdGrafico_, 2, 1);
  right->addLayout(send);
  auto* leave = new QHBoxLayout;
  leave->addWidget(cmdEstablecimiento_);
  leave->addStretch();
  leave->addWidget(cmdSalir_);
  right->addLayout(leave);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  // The combos, the spinners' months, the file list and the selection grid.
  cboVacuna_->addItem(QStringLiteral("Seleccione..."));
  cboVacuna_->addItem(QStringLiteral("Todos"));
  for (const std::string& v : opening_.vaccines) cboVacuna_->addItem(ui::to_qstring(v));
  // Adding the first entry to an empty combo selects it; -1 undoes that, and filtracombo() treats
  // it as no vaccine chosen.
  cboVacuna_->setCurrentIndex(-1);
  // setValue() keeps to the spinner's range, so a month of 0 would show as 1.
  spnDe_->setValue(opening_.mes_min);
  spnA_->setValue(opening_.mes_max);
  // Newest year first: if the current year is 2024, the list runs from 2024 to 2001 and has 24
  // entries.
  for (int y = current_year(); y >= 2001; --y) cboAnio_->addItem(QString::number(y));
  // findText() gives -1 for a year not in the list; the combo then has no selection and its text
  // is empty.
  cboAnio_->setCurrentIndex(cboAnio_->findText(ui::to_qstring(opening_.year)));
  start_command_("qota_jux", [this] {
    for (const std::string& line : comparison_file_list(session_.state, opening_.tcantidad))
      lstArchivo_->addItem(ui::to_qstring(line));
  });
  fill_selection(SummaryLevel::Establecimiento);

  // idClicked comes from user clicks, and a click on the button already checked counts as well.
  // The grid is then refilled, so marks set by hand are replaced by those selection_rows()
  // delivers.
  connect(group, &QButtonGroup::idClicked, this, [this](int) {
    fill_selection(level());
    filtracombo(2);
  });
  // activated is sent when the user picks an entry, even the same one again, and not by
  // setCurrentIndex(); procesar() can therefore reset the combo without starting a summary.
  connect(cboVacuna_, &QComboBox::activated, this, [this](int) { filtracombo(1); });
  connect(grdSeleccion_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == kMarkColumn) mark_all(false);
  });
  // The first click of a double-click arrives as sectionClicked and clears the marks; this signal
  // then sets them, so a double-click ends with the rows marked.
  connect(grdSeleccion_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
    if (section == kMarkColumn) mark_all(true);
  });
  connect(grdSeleccion_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == kMarkColumn) grillacolor();
  });
  connect(cmdProcesar_, &QPushButton::clicked, this, [this] { procesar(); });
  connect(cmdResumen_, &QPushButton::clicked, this, [this] { workbooks(false); });
  connect(cmdGrafico_, &QPushButton::clicked, this, [this] { workbooks(true); });
  connect(cmdDetallado_, &QPushButton::clicked, this, [this] { detallado(); });
  // Called without the starter; the detail form gets a copy of it for its own work.
  connect(cmdEstablecimiento_, &QPushButton::clicked, this, [this] { open_detail_(this); });
  connect(cmdSalir_, &QPushButton::clicked, this, [this] { reject(); });

  adjustSize();
  move(screen()->availableGeometry().center() - rect().center());
  ui::use_dialog_keys(*this);
}

SummaryLevel QotaJuxDialog::level() const {
  if (optLevel_[0]->isChecked()) return SummaryLevel::Establecimiento;
  if (optLevel_[2]->isChecked()) return SummaryLevel::Diresa;
  // Covers button 1, and also the case of no button being checked.
  return SummaryLevel::Regiones;
}

// Returns all rows, headings and unmarked ones included, each with its mark. It relies on
// fill_selection() having put an item in all three cells, since item() would be null otherwise.
std::vector<SelectionRow> QotaJuxDialog::selection() const {
  std::vector<SelectionRow> rows;
  for (int r = 0; r < grdSeleccion_->rowCount(); ++r)
    rows.push_back({grdSeleccion_->item(r, 0)->text().toStdString(), grdSeleccion_->item(r, 1)->text().toStdString(),
                    grdSeleccion_->item(r, kMarkColumn)->checkState() == Qt::Checked});
  return rows;
}

// When the query fails, rows stays empty and the grid ends up empty too, instead of keeping rows
// of another level.
void QotaJuxDialog::fill_selection(SummaryLevel rows_for) {
  std::vector<SelectionRow> rows;
  start_command_("qota_jux", [&] { rows = selection_rows(session_.state, rows_for); });
  // Without this each mark cell put in place would send itemChanged and recolour the whole grid
  // once per row.
  const QSignalBlocker quiet(grdSeleccion_);
  grdSeleccion_->setRowCount(0);
  for (const SelectionRow& row : rows) {
    // The row count before the insertion is the index of the new last row.
    const int r = grdSeleccion_->rowCount();
    grdSeleccion_->insertRow(r);
    grdSeleccion_->setItem(r, 0, read_only_item(ui::to_qstring(row.ubigeo)));
    grdSeleccion_->setItem(r, 1, read_only_item(ui::to_qstring(row.descrip)));
    auto* mark = read_only_item(QString(), Qt::AlignCenter);
    // Adds a check box the user can toggle while the cell's text stays read-only.
    mark->setFlags(mark->flags() | Qt::ItemIsUserCheckable);
    mark->setCheckState(row.marca ? Qt::Checked : Qt::Unchecked);
    grdSeleccion_->setItem(r, kMarkColumn, mark);
  }
  grillacolor();
}

void QotaJuxDialog::grillacolor() {
  // Changing a background or font sends itemChanged too, which for the mark column would call this
  // method again from within itself. The blocker restores the state it found, so it can be used
  // while a caller blocks the grid as well. The cells still repaint, because the table's model is
  // a separate object and is not blocked.
  const QSignalBlocker quiet(grdSeleccion_);
  for (int r = 0; r < grdSeleccion_->rowCount(); ++r) {
    const bool marked = grdSeleccion_->item(r, kMarkColumn)->checkState() == Qt::Checked;
    for (int c = 0; c < grdSeleccion_->columnCount(); ++c) {
      QTableWidgetItem* item = grdSeleccion_->item(r, c);
      item->setBackground(marked ? kMarked : kUnmarked);
      QFont font = item->font();
      font.setBold(marked);
      item->setFont(font);
    }
  }
}

void QotaJuxDialog::mark_all(bool marked) {
  {
    // Blocks the change signal so that the colours are redone once, after the loop. For a heading
    // followed by two rows, marking leaves the heading unchecked and checks both rows; unmarking
    // clears all three.
    const QSignalBlocker quiet(grdSeleccion_);
    for (int r = 0; r < grdSeleccion_->rowCount(); ++r) {
      // The heading rows have no description and are never marked.
      const bool heading = grdSeleccion_->item(r, 1)->text().isEmpty();
      grdSeleccion_->item(r, kMarkColumn)->setCheckState(marked && !heading ? Qt::Checked : Qt::Unchecked);
    }
  }
  grillacolor();
}

// `by` tells what asked for the summary: 1 for the vaccine combo, 2 for the level buttons. The old
// rows and totals go first, so that leaving without a vaccine shows an empty grid and zero totals.
void QotaJuxDialog::filtracombo(int by) {
  grdResumen_->setRowCount(0);
  txtVacunado_->setText(masked_number(0));
  txtConsumido_->setText(masked_number(0));
  const std::string vaccine = cboVacuna_->currentIndex() < 0 ? std::string() : cboVacuna_->currentText().toStdString();
  if (vaccine.empty() || vaccine == "Seleccione...") return;
  mensver(true, vaccine);
  std::vector<SummaryRow> rows;
  start_command_("qota_jux", [&] {
    // Level and months are read at the moment of the call, so they match what the window shows
    // then.
    rows = summary_rows(session_.state, level(), by == 1, vaccine, spnDe_->value(), spnA_->value());
  });
  // The totals add up the raw values, not the formatted texts: rows of 10 and 5 vaccinated against
  // 12 and 6 consumed give 15 and 18. If the query failed, both stay 0.
  double vacunado = 0, consumido = 0;
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  for (const SummaryRow& row : rows) {
    const int r = grdResumen_->rowCount();
    grdResumen_->insertRow(r);
    grdResumen_->setItem(r, 0, read_only_item(ui::to_qstring(row.ambito)));
    grdResumen_->setItem(r, 1, read_only_item(masked_number(row.vacunado), right));
    grdResumen_->setItem(r, 2, read_only_item(masked_number(row.consumido), right));
    // Fills the hidden column with an empty item so that the row has one in each cell.
    grdResumen_->setItem(r, 3, read_only_item(QString()));
    grdResumen_->setItem(r, 4, read_only_item(ui::to_qstring(row.vacuna)));
    vacunado += row.vacunado, consumido += row.consumido;
  }
  txtVacunado_->setText(masked_number(vacunado));
  txtConsumido_->setText(masked_number(consumido));
  mensver(false);
}

// When hiding, `text` is ignored and the label keeps its last text out of sight.
void QotaJuxDialog::mensver(bool shown, std::string_view text) {
  if (shown) lblBusy_->setText(ui::to_qstring(text));
  lblBusy_->setVisible(shown);
  imgBusy_->setVisible(shown);
  // Leaving out user input keeps a click from starting a second pass within the first; Qt holds
  // such events back and delivers them later.
  if (shown) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);  // the step shows before its work
}

void QotaJuxDialog::procesar() {
  bool done = false;
  start_command_("qota_jux", [&] { done = procesar_comparativo_qota_jux(session_, opening_, busy_); });
  // Comes before the early return so that the notice disappears after a failed or refused pass
  // too.
  mensver(false);
  // An empty extract ends the pass at its message, the grids as they were.
  if (!done || opening_.tcantidad == 0) return;
  // This sends no activated signal, so the summary grid and its totals have to be cleared by hand
  // below.
  cboVacuna_->setCurrentIndex(-1);
  grdResumen_->setRowCount(0);
  txtVacunado_->setText(masked_number(0));
  txtConsumido_->setText(masked_number(0));
  fill_selection(SummaryLevel::Establecimiento);
}

// Serves both buttons: `chart` is false for "Resumen" and true for "Grafico". The marks are copied
// before the command starts, so the run works on one fixed set of rows.
void QotaJuxDialog::workbooks(bool chart) {
  const std::vector<SelectionRow> marks = selection();
  start_command_("qota_jux", [&] {
    summary_workbooks(session_, chart, level(), opening_.vaccines, marks, spnDe_->value(), spnA_->value(),
                      cboAnio_->currentText().toStdString(), busy_);
  });
  mensver(false);
}

void QotaJuxDialog::detallado() {
  // Takes the marks and the year, but neither the level nor the months, unlike workbooks().
  const std::vector<SelectionRow> marks = selection();
  start_command_("qota_jux",
                 [&] { detail_workbooks(session_, marks, cboAnio_->currentText().toStdString(), busy_); });
  mensver(false);
}

}  // namespace vok::talvero
