#pragma once
// The cells and boxes of the reconciliation's grids: read-only cells and numbers in the mask
// "999,999,999".

#include <QString>
#include <Qt>

class QLineEdit;
class QTableWidgetItem;

namespace vok::talvero {

// A number as the mask "999,999,999" shows it: its integer part, thousands apart by ",".
QString masked_number(double value);
// A cell the user can select but not edit.
QTableWidgetItem* read_only_item(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// A read-only total box, right-aligned, showing 0 in the mask.
QLineEdit* total_box();

}  // namespace vok::talvero
