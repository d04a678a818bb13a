/*
 * Turns the fields of a table row into display text and sizes a grid's columns from the field
 * definitions. Types stored as characters are shown from their bytes, while binary numbers and
 * dates are read as values and formatted here.
 */
#include "platform/ui/table_cells.h"

#include <QHeaderView>
#include <QTableView>

#include <algorithm>

#include "platform/dbf/compare.h"

namespace vok::ui {
namespace {

constexpr int kCellPadding = 6;  // pixels around a cell's text

// Latin-1 gives one character for each byte, so this conversion cannot fail whatever the field
// holds.
QString trimmed_latin1(std::string_view bytes) {
  const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return text.trimmed();
}

}  // namespace

bool is_number_type(char type) {
  return type == dbf::type::Numeric || type == dbf::type::Float || type == dbf::type::Integer ||
         type == dbf::type::Double || type == dbf::type::Currency;
}

QString cell_text(const dbf::Row& row, const dbf::Field& field, dbf::Codepage codepage) {
  switch (field.type) {
    case dbf::type::Character:
      return QString::fromStdString(dbf::to_utf8(dbf::trim_right(row.text(field)), codepage));
    case dbf::type::Numeric:
    case dbf::type::Float:
    case dbf::type::Logical:
      return trimmed_latin1(row.raw(field));
    case dbf::type::Integer:
    case dbf::type::Double:
    case dbf::type::Currency:
      // Fifteen significant digits hide the rounding tail of a double, so 0.1 shows as 0.1; values
      // from 1e15 up appear with an exponent.
      return QString::number(row.number(field), 'g', 15);
    case dbf::type::Date: {
      const dbf::Date d = row.date(field);
      // An empty date gives a blank cell; 5 March 2024 gives 05/03/2024.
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

void fit_columns(QTableView& view, const std::vector<dbf::FieldDef>& fields) {
  const QFontMetrics metrics(view.font());
  const int char_width = metrics.averageCharWidth();
  view.verticalHeader()->setDefaultSectionSize(metrics.height() + kCellPadding);
  for (size_t i = 0; i < fields.size(); ++i) {
    const int name_width = metrics.horizontalAdvance(QString::fromStdString(fields[i].name));
    // With an average character of 7 pixels, a field of length 10 and a name 40 pixels wide, the
    // column gets max(70, 40) + 18 = 88 pixels.
    view.setColumnWidth(static_cast<int>(i), std::max(fields[i].length * char_width, name_width) + 3 * kCellPadding);
  }
}

}  // namespace vok::ui
