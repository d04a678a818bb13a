#pragma once
// A read-only window on a table: a grid of its live rows under its field names.

#include <QAbstractTableModel>
#include <QDialog>

#include <cstdint>
#include <vector>

#include "platform/dbf/table.h"

class QTableView;

namespace vok::ui {

// The live rows of a table, in file order, one column per field, headed by the field names.
// Text is decoded from the table's code page; N and F fields show as stored, D fields as
// dd/mm/yyyy, fields of other binary types (memo, date-time, ...) blank. Nothing can be
// edited, appended or removed.
class TableModel final : public QAbstractTableModel {
 public:
  explicit TableModel(dbf::Table table, QObject* parent = nullptr);

  const dbf::Table& table() const { return table_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Enabled and selectable, never editable.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  dbf::Table table_;
  std::vector<dbf::Field> fields_;
  std::vector<uint32_t> live_rows_;  // record numbers of the rows not marked deleted
};

// A window titled `title` showing the table's grid in 8-point Tahoma, sized for about 40
// rows of 180 characters (less on a smaller screen) and centred on the primary screen. It can
// be minimised and closed, not maximised; exec() shows it application-modal and returns when
// the user closes it.
class BrowseWindow final : public QDialog {
  Q_OBJECT

 public:
  BrowseWindow(dbf::Table table, const QString& title, QWidget* parent = nullptr);

  const TableModel& model() const { return *model_; }
  const QTableView& grid() const { return *grid_; }

 private:
  TableModel* model_;
  QTableView* grid_;
};

}  // namespace vok::ui
