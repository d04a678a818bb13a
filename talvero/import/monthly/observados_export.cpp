/*
 * Turns the observed-records table into a spreadsheet and opens it for the user. The sheet is
 * built whole in memory from the table's own field list, so a field added to the table appears as
 * a column without a change here. The date is a parameter of the sheet builder, and only the
 * export reads the clock.
 */
#include "talvero/import/monthly/observados_export.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/dbf/compare.h"
#include "platform/files/resolve.h"
#include "talvero/framework/spreadsheet.h"

namespace vok::talvero {
namespace {

// The local calendar date; tm_year counts from 1900 and tm_mon from 0, hence the additions.
dbf::Date today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return dbf::Date::from_ymd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// As wide as the field's values and its heading, and a character more: in a column just
// as wide Calc shows a number that fills its field (a four-digit year) as "###".
double column_width(const dbf::FieldDef& field) {
  constexpr double kMargin = 1;
  // A field 6 wide under the 10-character heading cod_servsa gives 11. The cap is the widest
  // column a spreadsheet of this format takes, 255 characters.
  return std::min<double>(std::max(field.length, static_cast<uint16_t>(field.name.size())) + kMargin, 255);
}

}  // namespace

workbook::PlainSheet observados_sheet(const dbf::Table& observed, dbf::Date today) {
  using workbook::CellValue;
  workbook::PlainSheet sheet;
  sheet.rows.push_back({CellValue(std::string("PELMORA - TEKAR"))});
  sheet.rows.push_back({CellValue(std::string(
      "REGISTROS OBSERVADOS EN LAS VARIABLES: Edad, Fecha, Plaza, Financiador, Etnia, Establec, Servicio"))});
  sheet.rows.push_back({CellValue(
      fmt::format("FECHA DE IMPRESION: {:02}-{:02}-{:04}", today.day(), today.month(), today.year()))});
  sheet.rows.emplace_back();

  const std::vector<dbf::FieldDef>& defs = observed.fields();
  std::vector<dbf::Field> fields;
  // This reference into sheet.rows holds only while no row is added, so the heading row must be
  // complete before the reserve and the scan below.
  auto& names = sheet.rows.emplace_back();
  for (size_t i = 0; i < defs.size(); ++i) {
    names.emplace_back(lower(defs[i].name));
    fields.push_back(observed.field(i));
    sheet.column_widths.push_back(column_width(defs[i]));
  }
  // The record count includes deleted rows, so this may reserve more than the scan fills.
  sheet.rows.reserve(sheet.rows.size() + observed.record_count());
  observed.scan([&](const dbf::Row& row) {
    auto& cells = sheet.rows.emplace_back();
    cells.reserve(fields.size());
    for (const dbf::Field& f : fields) {
      // Numeric cells keep their type, so the spreadsheet can sort and add them up; a zero is
      // shown as 0, not as an empty cell.
      if (f.type == dbf::type::Numeric || f.type == dbf::type::Float) {
        cells.emplace_back(row.number(f));
        continue;
      }
      // Blanks are trimmed before decoding, while the text is still in the table's code page.
      const std::string_view text = dbf::trim_right(row.text(f));
      if (text.empty())
        cells.emplace_back();
      else
        cells.emplace_back(dbf::to_utf8(text, observed.codepage()));
    }
  });
  return sheet;
}

void export_observados(Session& session, const std::filesystem::path& observed) {
  const std::filesystem::path workbook = files::resolve(session.state._pathraiz / kObservadosFileName);
  // Written completely before the hand-over; if reading or writing throws, no application is
  // started.
  workbook::write_xls(workbook, observados_sheet(dbf::Table::open(observed, dbf::Access::ReadOnly), today()));
  hand_over_workbook(session, workbook);
}

}  // namespace vok::talvero
