/*
 * Shows a dbf table in a Qt view and lets the user edit it one row at a time. An entry goes from
 * the cell's editor to setData, which checks it and keeps it in a buffer that shown_row lays over
 * the stored record, so the grid shows it before it is written. store_row empties the buffer,
 * through the store_ callback if there is one and otherwise straight into the table. That happens
 * when the current row changes, when editing is switched off, and before the table is replaced or
 * cleared.
 */
#include "platform/ui/table_grid.h"

#include <QColor>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyledItemDelegate>

#include "platform/text/latin_case.h"
#include "platform/ui/capitals.h"
#include "platform/ui/table_cells.h"

namespace vok::ui {
namespace {

// Editors of text cells take capitals and no more characters than the field holds.
class CellEditor final : public QStyledItemDelegate {
 public:
  // The delegate keeps a reference, so the model must exist whenever an editor is opened.
  CellEditor(const GridModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line == nullptr || !model_.has_table()) return editor;
    const dbf::Field f = model_.table().field(static_cast<size_t>(index.column()));
    if (f.type == dbf::type::Character && model_.capitals()) {
      type_in_capitals(line, f.length);
    } else {
      // The limit counts the minus and the point too: a numeric field of length 8 takes 8
      // characters in all.
      line->setMaxLength(f.length);
    }
    return editor;
  }

 private:
  const GridModel& model_;
};

// A number typed into `field`: an optional minus, digits, and a point with at most the
// field's own decimals; blank text, a plus, an exponent or more decimals are no number.
std::optional<double> typed_number(const QString& typed, const dbf::Field& field) {
  const QString text = typed.trimmed();
  const QString pattern = field.decimals > 0 ? QStringLiteral("-?[0-9]+(\\.[0-9]{1,%1})?").arg(field.decimals)
                                             : QStringLiteral("-?[0-9]+");
  // The pattern must match the whole text: with two decimals "12.5" and "-3" pass, while "12.",
  // ".5" and "1.234" do not.
  if (!QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch()) return std::nullopt;
  return text.toDouble();
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::set_table(dbf::Table table) {
  // Pending edits belong to the old table, so they are stored while it is still in place and
  // before the reset begins.
  store_row();
  beginResetModel();
  buffer_.reset();
  fields_.clear();
  // The fields are copied out before the table is moved from. Colours, read-only columns and the
  // editable state do not carry over, so a caller sets them again after each new table.
  for (size_t i = 0; i < table.fields().size(); ++i) fields_.push_back(table.field(i));
  table_.emplace(std::move(table));
  colours_.clear();
  read_only_.assign(fields_.size(), false);
  editable_ = false;
  endResetModel();
}

void GridModel::clear() {
  store_row();
  beginResetModel();
  buffer_.reset();
  table_.reset();
  fields_.clear();
  colours_.clear();
  read_only_.clear();
  editable_ = false;
  endResetModel();
}

void GridModel::set_colours(std::vector<Colour> colours) {
  colours_ = std::move(colours);
  // Without rows or columns there are no valid corner cells to report.
  if (rowCount() > 0 && columnCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::set_editable(bool editable) {
  editable_ = editable;
  if (!editable) store_row();
}

// A column out of range is ignored.
void GridModel::set_read_only(size_t column, bool read_only) {
  if (column < read_only_.size()) read_only_[column] = read_only;
}

// A grid row and its record have the same number. Needs a table unless the row is the buffered
// one.
dbf::Row GridModel::shown_row(int row) const {
  const auto recno = static_cast<uint32_t>(row);
  if (buffer_ && buffer_->recno == recno) return dbf::Row(buffer_->record.bytes().data(), recno);
  return table_->row(recno);
}

std::optional<uint32_t> GridModel::buffered_row() const {
  if (!buffer_) return std::nullopt;
  return buffer_->recno;
}

// True only when a changed row was handed to store_ or written; a buffer without changes is
// dropped silently.
bool GridModel::store_row() {
  if (!buffer_ || !table_) return false;
  // The buffer is emptied before anything is called, so a store_row() reached from store_ or from
  // dataChanged finds nothing pending and does not store the row twice.
  Buffer buffer = std::move(*buffer_);
  buffer_.reset();
  if (!buffer.changed) return false;
  if (store_) {
    // The callback gets the entered text of each edited column, in UTF-8 and already in capitals
    // where those apply, not the encoded record.
    std::vector<CellText> cells;
    for (auto& [column, text] : buffer.cells) cells.push_back({column, std::move(text)});
    store_(buffer.recno, cells);
  } else {
    table_->write_record(buffer.recno, buffer.record);
    table_->flush();
  }
  const int row = static_cast<int>(buffer.recno);
  // With the buffer gone the cells are read from the table again, so the whole row is announced.
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
  return true;
}

int GridModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children.
  return parent.isValid() || !table_ ? 0 : static_cast<int>(table_->record_count());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const auto column = static_cast<size_t>(index.column());
  const dbf::Field& field = fields_[column];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return cell_text(shown_row(index.row()), field, table_->codepage());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter | (is_number_type(field.type) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::BackgroundRole: {
      if (column >= colours_.size() || !colours_[column]) return {};
      // The colour is worked out from the buffered row, so it follows an edit not yet stored.
      const std::optional<Rgb> c = colours_[column](shown_row(index.row()));
      if (!c) return {};
      return QColor(c->red, c->green, c->blue);
    }
    default:
      return {};
  }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  // Without a table fields_ is empty and the check above has already returned, so table_ is set
  // here.
  return QString::fromStdString(table_->fields()[static_cast<size_t>(section)].name);
}

// The column must be in range, as it is not checked here. Dates, logicals and binary numbers stay
// read-only even in an editable grid.
bool GridModel::column_editable(int column) const {
  if (!editable_ || !table_ || table_->access() == dbf::Access::ReadOnly) return false;
  const auto c = static_cast<size_t>(column);
  const char type = fields_[c].type;
  return !read_only_[c] && (type == dbf::type::Character || type == dbf::type::Numeric || type == dbf::type::Float);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (column_editable(index.column())) f |= Qt::ItemIsEditable;
  return f;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount() || !column_editable(index.column()))
    return false;
  const auto recno = static_cast<uint32_t>(index.row());
  const dbf::Field& field = fields_[static_cast<size_t>(index.column())];
  const QString text = value.toString();
  // The entry is tried on a copy, so a refused value leaves the buffer as it was. Starting from
  // the buffered record keeps the row's earlier edits.
  dbf::RecordBuffer changed = buffer_ && buffer_->recno == recno ? buffer_->record : table_->read_record(recno);
  std::string entered = text.toStdString();
  if (field.type == dbf::type::Character) {
    if (capitals_) entered = text::upper_latin(entered);
    changed.set_text(field, dbf::from_utf8(entered, table_->codepage()));
  } else {
    const std::optional<double> number = typed_number(text, field);
    // The number must fit with all its decimals: for length 5 with 2 decimals, 12.5 becomes
    // "12.50" and fits, while 123.4 becomes "123.40" and is refused.
    if (!number || QString::number(*number, 'f', field.decimals).size() > field.length) return false;
    changed.set_number(field, *number);
  }
  // One row at a time: moving the edits to another row stores the one before.
  if (buffer_ && buffer_->recno != recno) store_row();
  // Compared with the stored record, so entering the value a cell already has does not count as a
  // change.
  const bool differs = changed.bytes() != std::string_view(table_->row(recno).data(), table_->record_length());
  if (!buffer_) buffer_ = Buffer{recno, changed, {}, false};
  buffer_->record = std::move(changed);
  buffer_->cells[static_cast<size_t>(index.column())] = std::move(entered);
  // Once set, the flag stays: a row edited and then put back as it was is still stored.
  buffer_->changed = buffer_->changed || differs;
  // Colours may depend on other fields of the row, so all its cells are announced.
  Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  return true;
}

TableGrid::TableGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(this)) {
  setModel(model_);
  setItemDelegate(new CellEditor(*model_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  set_editable(false);
}

void TableGrid::show_table(dbf::Table table) {
  model_->set_table(std::move(table));
  // Hiding belongs to the view and not to the model, so what was hidden for an earlier table is
  // undone here.
  for (int c = 0; c < model_->columnCount(); ++c) setColumnHidden(c, false);
  fit_columns(*this, model_->table().fields());
  set_editable(false);
}

void TableGrid::hide_columns_from(size_t first) {
  // With `first` 3, columns 0 to 2 are shown and the rest hidden; columns hidden by an earlier
  // call with a smaller value come back.
  for (int c = 0; c < model_->columnCount(); ++c) setColumnHidden(c, static_cast<size_t>(c) >= first);
}

void TableGrid::set_editable(bool editable) {
  // An open editor is closed before the model stops accepting edits and stores the pending row.
  if (!editable && state() == QAbstractItemView::EditingState) closePersistentEditor(currentIndex());
  model_->set_editable(editable);
  setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
}

void TableGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  // Moving within a row keeps the buffer, so its edits are stored together. The store comes before
  // changed_, which then runs with no edit of the row just left still pending.
  if (previous.isValid() && current.row() != previous.row()) model_->store_row();
  if (changed_ && current.isValid()) changed_(current.row(), current.column());
}

}  // namespace vok::ui
