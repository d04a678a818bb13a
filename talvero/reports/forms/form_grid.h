#pragma once
// The grid of a form report: one row per item of every sub-form, the first sub-form's
// items first; column 1 holds the item's label, columns 2 to the sub-form's own column
// count hold its counters. Cells past a row's own width stay empty.

#include <string>
#include <vector>

namespace vok::talvero::forms {

class FormGrid {
 public:
  // The grid is never narrower than this.
  static constexpr int kMinWidth = 16;

  // Grid rows and columns, from 1.
  int rows() const { return static_cast<int>(rows_.size()); }
  int width() const { return width_; }

  // Widens the grid to `columns` when it is narrower; every cell stays where it is.
  void widen(int columns) {
    if (columns > width_) width_ = columns;
  }
  // Adds a row labelled `label` whose columns 2 to `columns` hold 0.
  // REQUIRES: 1 <= columns <= width().
  void add_row(std::string label, int columns) {
    rows_.push_back({std::move(label), std::vector<double>(static_cast<size_t>(columns - 1), 0.0)});
  }

  // REQUIRES: 1 <= row <= rows().
  const std::string& label(int row) const { return rows_[static_cast<size_t>(row - 1)].label; }
  // The counter of grid cell (row, column).
  // REQUIRES: 1 <= row <= rows() and 2 <= column <= that row's column count.
  double& cell(int row, int column) {
    return rows_[static_cast<size_t>(row - 1)].counters[static_cast<size_t>(column - 2)];
  }
  double cell(int row, int column) const {
    return rows_[static_cast<size_t>(row - 1)].counters[static_cast<size_t>(column - 2)];
  }

 private:
  struct Row {
    std::string label;             // UTF-8, trimmed
    std::vector<double> counters;  // grid columns 2 onward
  };

  std::vector<Row> rows_;
  int width_ = kMinWidth;
};

}  // namespace vok::talvero::forms
