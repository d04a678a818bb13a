/*
 * Shows a table read-only: the model takes the table over, notes which records are live, and reads
 * a cell's record only when the view asks for it. The window owns both model and grid as child
 * objects and sizes itself from its font and the grid's headers.
 */
#include "platform/ui/browse_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/table_cells.h"

namespace vok::ui {
namespace {

constexpr int kRows = 40;
constexpr int kColumns = 180;
constexpr int kPointSize = 8;

}  // namespace

// The scan runs once, here, so the set of rows is fixed for the model's life. Grid row i stands
// for record live_rows_[i]: if the scan visits records 1, 3 and 4, grid row 1 is record 3.
TableModel::TableModel(dbf::Table table, QObject* parent) : QAbstractTableModel(parent), table_(std::move(table)) {
  for (size_t i = 0; i < table_.fields().size(); ++i) fields_.push_back(table_.field(i));
  live_rows_.reserve(table_.record_count());
  table_.scan([this](const dbf::Row& row) { live_rows_.push_back(row.recno()); });
}

int TableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return parent.isValid() ? 0 : static_cast<int>(live_rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const dbf::Field& field = fields_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (is_number_type(field.type) ? Qt::AlignRight : Qt::AlignLeft));
  if (role != Qt::DisplayRole) return {};
  return cell_text(table_.row(live_rows_[static_cast<size_t>(index.row())]), field, table_.codepage());
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers fall to the base class, which numbers grid rows from 1; these are not record
  // numbers.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  return QString::fromStdString(table_.fields()[static_cast<size_t>(section)].name);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

BrowseWindow::BrowseWindow(dbf::Table table, const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      model_(new TableModel(std::move(table), this)),
      grid_(new QTableView(this)) {
  // `table` has been moved into the model by now, so the code below reads it through
  // model_->table().
  setObjectName(QStringLiteral("vok_browse_window"));
  setWindowTitle(title);
  setFont(QFont(QStringLiteral("Tahoma"), kPointSize));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  fit_columns(*grid_, model_->table().fields());
  const int char_width = QFontMetrics(font()).averageCharWidth();

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // With characters 6 pixels wide the wanted width is 180 * 6 = 1080; on a screen 1024 wide,
  // boundedTo cuts it to 1024. Width and height are cut independently.
  const QSize wanted(kColumns * char_width, kRows * grid_->verticalHeader()->defaultSectionSize() +
                                                grid_->horizontalHeader()->sizeHint().height());
  resize(wanted.boundedTo(screen.size()));
  QRect frame = frameGeometry();
  frame.moveCenter(screen.center());
  move(frame.topLeft());
}

}  // namespace vok::ui
