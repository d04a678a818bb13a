#pragma once
// What the reconciliation's window tests share: a grid read back one line a row, and a
// combo item chosen as the user chooses it.

#include <QComboBox>
#include <QTableWidget>

#include <string>
#include <vector>

namespace vok::talvero::testing {

// Each row's visible cells joined by "|", a check box written "[x]" or "[ ]" after its text.
inline std::vector<std::string> grid_lines(const QTableWidget& grid) {
  std::vector<std::string> out;
  for (int r = 0; r < grid.rowCount(); ++r) {
    std::string line;
    bool first = true;
    for (int c = 0; c < grid.columnCount(); ++c) {
      if (grid.isColumnHidden(c)) continue;
      const QTableWidgetItem* item = grid.item(r, c);
      line += (first ? "" : "|") + item->text().toStdString();
      if (item->flags() & Qt::ItemIsUserCheckable) line += item->checkState() == Qt::Checked ? "[x]" : "[ ]";
      first = false;
    }
    out.push_back(line);
  }
  return out;
}

// Shows `text` in the combo and sends the click's signal.
inline void choose_item(QComboBox& combo, const QString& text) {
  combo.setCurrentIndex(combo.findText(text));
  Q_EMIT combo.activated(combo.currentIndex());
}

}  // namespace vok::talvero::testing
