/*
 * Builds the read-only cells and total boxes of the grids; an empty total goes through
 * masked_number too.
 */
#include "talvero/desktop/grid_cells.h"

#include <QLineEdit>
#include <QTableWidgetItem>

#include <cmath>

namespace vok::talvero {

QString masked_number(double value) {
  const long long whole = static_cast<long long>(std::trunc(value));
  QString digits = QString::number(whole < 0 ? -whole : whole);
  // Working from the right keeps the places still to come valid: 1234567 takes a comma at 4, then
  // at 1; 123 starts at 0 and takes none.
  for (auto at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
  return whole < 0 ? QStringLiteral("-") + digits : digits;
}

QTableWidgetItem* read_only_item(const QString& text, Qt::Alignment alignment) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setTextAlignment(alignment);
  return item;
}

QLineEdit* total_box() {
  auto* box = new QLineEdit(masked_number(0));
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace vok::talvero
