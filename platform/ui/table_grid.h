#pragma once
// An editable grid on one table: rows read from the file as they are drawn (a table of a
// million rows opens at once), cells coloured by functions attached to their columns, columns
// hidden or kept read-only, text entered in capitals, and the current row's edits buffered
// until the user leaves the row.

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/ui/cell_colour.h"

namespace vok::ui {

// The rows of a table by record number, deleted ones included, one column per field headed
// by its name. Edits of one row at a time are held in a buffer and written into the table
// by store_row(), in place.
class GridModel final : public QAbstractTableModel {
 public:
  // A cell's colour from its row; nullopt keeps the grid's plain background.
  using Colour = std::function<std::optional<Rgb>(const dbf::Row& row)>;
  // One cell of the buffered row given a new value: its column and the text as entered
  // (UTF-8, in capitals when asked).
  struct CellText {
    size_t column;
    std::string text;
    bool operator==(const CellText&) const = default;
  };
  // Stores a changed row in place of the grid: its record number and its cells entered, the
  // last value of each, in column order. Without one the grid writes the row itself.
  using RowStore = std::function<void(uint32_t recno, const std::vector<CellText>& cells)>;

  explicit GridModel(QObject* parent = nullptr);

  // Shows `table` (writable unless opened ReadOnly); the buffered row of the table shown
  // before is stored first. Colours, read-only columns and editing start afresh.
  void set_table(dbf::Table table);
  // Stores the buffered row and shows no table: no rows, no columns.
  void clear();
  bool has_table() const { return table_.has_value(); }
  // REQUIRES: has_table().
  const dbf::Table& table() const { return *table_; }

  // One function a column (an empty one colours nothing); columns past the list are plain.
  void set_colours(std::vector<Colour> colours);
  // Cells can be edited only while this is on, and never in a read-only column.
  void set_editable(bool editable);
  bool editable() const { return editable_; }
  void set_read_only(size_t column, bool read_only = true);
  // Characters typed into text cells are stored in capitals.
  void set_capitals(bool capitals) { capitals_ = capitals; }
  bool capitals() const { return capitals_; }
  void set_row_store(RowStore store) { store_ = std::move(store); }

  // The row as shown: the buffer for the buffered row, else the table's. REQUIRES: row < rowCount().
  dbf::Row shown_row(int row) const;
  // Stores the buffered row when the user changed it (through the RowStore when there is
  // one, else into the table in place); true when a row was stored. The grid calls it when
  // the current row changes.
  bool store_row();
  // The record number of the buffered row, while there is one.
  std::optional<uint32_t> buffered_row() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Text for C fields (cut to width, in capitals when asked), a number for N and F fields:
  // digits with an optional minus and at most the field's decimals after a point (anything
  // else, blank text included, is refused, as is a number too wide). Other types are never
  // editable.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  bool column_editable(int column) const;

  std::optional<dbf::Table> table_;
  std::vector<dbf::Field> fields_;
  std::vector<Colour> colours_;
  std::vector<bool> read_only_;
  bool editable_ = false;
  bool capitals_ = true;
  RowStore store_;
  struct Buffer {
    uint32_t recno;
    dbf::RecordBuffer record;       // the row as shown
    std::map<size_t, std::string> cells;  // by column, as entered
    bool changed = false;
  };
  std::optional<Buffer> buffer_;
};

// The view of a GridModel: text entered in capitals, the buffered row stored when the
// current row changes, columns fitted to their fields.
class TableGrid final : public QTableView {
  Q_OBJECT

 public:
  explicit TableGrid(QWidget* parent = nullptr);

  GridModel& grid_model() { return *model_; }
  const GridModel& grid_model() const { return *model_; }

  // Shows `table`, its columns fitted to their fields and all shown.
  void show_table(dbf::Table table);
  // Hides the columns from `first` on (0-based), shows the others.
  void hide_columns_from(size_t first);
  void set_editable(bool editable);
  // Called after the current cell changed, with its row and column.
  void set_current_changed(std::function<void(int row, int column)> changed) { changed_ = std::move(changed); }

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  GridModel* model_;
  std::function<void(int, int)> changed_;
};

}  // namespace vok::ui
