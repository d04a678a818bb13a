/*
 * Lists the error entries of a Detalles model in a read-only table and hands the model on when one
 * is to be filtered. The rows are filled once, in the constructor; afterwards a row change goes to
 * the model, and show_state reads the current row and the button's enabled state back from it. The
 * model is held by reference and must outlive the dialog.
 */
#include "quilmaro/desktop/detalles_window.h"

#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include "platform/ui/qt_text.h"
#include "quilmaro/desktop/controls.h"

namespace vok::quilmaro {
namespace {

constexpr int kWidth = 800, kHeight = 560;

}  // namespace

DetallesWindow::DetallesWindow(Detalles& model, std::function<void(Detalles&)> filtrar,
                               const std::filesystem::path& background, const std::filesystem::path& icon,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      model_(model),
      filtrar_(std::move(filtrar)),
      background_(ui::path_to_qstring(background)),
      List1_(new QTableWidget(this)),
      btnFiltrar_(new QPushButton(QStringLiteral("Filtrar"), this)) {
  setObjectName(QStringLiteral("detalles"));
  setModal(true);
  setWindowTitle(ui::to_qstring(kDetallesCaption));
  setWindowIcon(QIcon(ui::path_to_qstring(icon)));
  setFixedSize(kWidth, kHeight);

  // add_label takes a bare character pointer, so the heading text must end with a null character.
  QLabel* heading = add_label(this, kDetallesHeading.data(), {20, 14, 760, 30});
  QFont big = heading->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  heading->setFont(big);
  heading->setAlignment(Qt::AlignCenter);

  List1_->setObjectName(QStringLiteral("List1"));
  List1_->setGeometry(20, 56, 760, 430);
  List1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  List1_->setSelectionMode(QAbstractItemView::SingleSelection);
  List1_->setColumnCount(3);
  List1_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("TIP_ERROR"), QStringLiteral("NUM_REG")});
  const std::vector<ErrorEntry>& list = model_.List1();
  List1_->setRowCount(static_cast<int>(list.size()));
  for (size_t r = 0; r < list.size(); ++r) {
    const int row = static_cast<int>(r);
    List1_->setItem(row, 0, new QTableWidgetItem(ui::to_qstring(list[r].id)));
    List1_->setItem(row, 1, new QTableWidgetItem(ui::to_qstring(list[r].tip_error)));
    auto* count = new QTableWidgetItem(QString::number(list[r].num_reg));
    count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    List1_->setItem(row, 2, count);
  }
  List1_->resizeColumnsToContents();
  // Connected after the rows are filled, so filling cannot reach the model. Qt reports row -1 when
  // no cell is current, and that value must not be cast to an unsigned index.
  connect(List1_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
    if (row >= 0) model_.row_chosen(static_cast<size_t>(row));
    show_state();
  });

  btnFiltrar_->setObjectName(QStringLiteral("btnFiltrar"));
  btnFiltrar_->setGeometry(330, 500, 140, 32);
  connect(btnFiltrar_, &QPushButton::clicked, this, [this] {
    if (!model_.btnFiltrar_enabled()) return;
    // Disabled before the callback runs, so a second click cannot start it again if the callback
    // processes events.
    btnFiltrar_->setEnabled(false);
    filtrar_(model_);
    accept();
  });
  List1_->setFocus();
  show_state();
}

void DetallesWindow::show_state() {
  // setCurrentCell would emit currentCellChanged, whose handler calls row_chosen and this method
  // again.
  const QSignalBlocker blocker(List1_);
  // The current column is kept, so moving along a row does not jump back to column 0; column 0
  // serves only while no cell is current.
  if (const std::optional<size_t> current = model_.current())
    List1_->setCurrentCell(static_cast<int>(*current), List1_->currentColumn() < 0 ? 0 : List1_->currentColumn());
  btnFiltrar_->setEnabled(model_.btnFiltrar_enabled());
}

void DetallesWindow::paintEvent(QPaintEvent* event) {
  paint_background(*this, background_);
  QDialog::paintEvent(event);
}

}  // namespace vok::quilmaro
