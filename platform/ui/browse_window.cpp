#include "platform/ui/browse_window.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/dbf/compare.h"

namespace vok::ui {
namespace {

constexpr int kRows = 40;
constexpr int kColumns = 180;
constexpr int kPointSize = 8;
constexpr int kCellPadding = 6;  // pixels around a cell's text

bool is_number(char type) {
  return type == dbf::type::Numeric || type == dbf::type::Float || type == dbf::type::Integer ||
         type == dbf::type::Double || type == dbf::type::Currency;
}

QString trimmed_latin1(std::string_view bytes) {
  const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text.trimmed();
}

}  // namespace

TableModel::TableModel(dbf::Table table, QObject* parent) : QAbstractTableModel(parent), table_(std::move(table)) {
  for (size_t i = 0; i < table_.fields().size(); ++i) fields_.push_back(table_.field(i));
  live_rows_.reserve(table_.record_count());
  table_.scan([this](const dbf::Row& row) { live_rows_.push_back(row.recno()); });
}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(live_rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QString TableModel::cell_text(const dbf::Row& row, const dbf::Field& field) const {
  switch (field.type) {
    case dbf::type::Character:
      return QString::fromStdString(dbf::to_utf8(dbf::trim_right(row.text(field)), table_.codepage()));
    case dbf::type::Numeric:
    case dbf::type::Float:
    case dbf::type::Logical:
      return trimmed_latin1(row.raw(field));
    case dbf::type::Integer:
    case dbf::type::Double:
    case dbf::type::Currency:
      return QString::number(row.number(field), 'g', 15);
    case dbf::type::Date: {
      const dbf::Date d = row.date(field);
      return d.empty() ? QString()
                       : QStringLiteral("%1/%2/%3")
                             .arg(d.day(), 2, 10, QLatin1Char('0'))
                             .arg(d.month(), 2, 10, QLatin1Char('0'))
                             .arg(d.year(), 4, 10, QLatin1Char('0'));
    }
    default:
      return QString();
  }
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const dbf::Field& field = fields_[static_cast<size_t>(index.column())];
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (is_number(field.type) ? Qt::AlignRight : Qt::AlignLeft));
  if (role != Qt::DisplayRole) return {};
  return cell_text(table_.row(live_rows_[static_cast<size_t>(index.row())]), field);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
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
  setObjectName(QStringLiteral("vok_browse_window"));
  setWindowTitle(title);
  setFont(QFont(QStringLiteral("Tahoma"), kPointSize));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);

  // Columns as wide as the field (or its name), rows as high as a line of text.
  const QFontMetrics metrics(font());
  const int char_width = metrics.averageCharWidth();
  grid_->verticalHeader()->setDefaultSectionSize(metrics.height() + kCellPadding);
  const auto& defs = model_->table().fields();
  for (size_t i = 0; i < defs.size(); ++i) {
    const int name_width = metrics.horizontalAdvance(QString::fromStdString(defs[i].name));
    grid_->setColumnWidth(static_cast<int>(i), std::max(defs[i].length * char_width, name_width) + 3 * kCellPadding);
  }

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize wanted(kColumns * char_width, kRows * grid_->verticalHeader()->defaultSectionSize() +
                                                grid_->horizontalHeader()->sizeHint().height());
  resize(wanted.boundedTo(screen.size()));
  QRect frame = frameGeometry();
  frame.moveCenter(screen.center());
  move(frame.topLeft());
}

}  // namespace vok::ui
