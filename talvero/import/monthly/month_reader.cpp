/*
 * Joins a care record to its page and turns the record's fields into the error flags that decide
 * whether it is imported. The constructor opens the tables and keeps the month and year that
 * check() compares each record's date with. check() changes nothing in the reader; what varies
 * from row to row is in the caller's join and in the returned record.
 */
#include "talvero/import/monthly/month_reader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/dbf/compare.h"
#include "register/encoders.h"

namespace vok::talvero {
namespace {

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

MonthReader::MonthReader(const MonthFiles& files, const ImportMonth& month, reg::MarkerJournal& markers)
    : tables_(files, markers), year_(month.year), month_(month.month) {}

CheckedRecord MonthReader::check(const dbf::Row& row, Join& join) const {
  CheckedRecord c{row};
  const reg::MonthTables::Page page = tables_.page_of(row, join);
  c.plaza = page.plaza;
  c.cod_servsa = page.cod_servsa;
  // An empty view counts as blank, so a record with no page fails here too.
  c.staff_error = blank(c.plaza);
  const MonthRecordFields& fields = tables_.fields();

  const auto dia = static_cast<int>(row.integer(fields.dia));
  const auto mes = static_cast<int>(row.integer(fields.key.mes));
  const auto ano = static_cast<int>(row.integer(fields.key.ano));
  // A record dated outside the month would be appended again by every import of the
  // month, since the replacement removes only the month's rows: it is refused instead.
  c.date_error = reg::record_date(dia, mes, ano).empty() || ano != year_ || mes != month_;

  // Worked out for activity sheets as well, though their age is not judged below.
  c.encoded_age = reg::encoded_age(static_cast<int>(row.integer(fields.edad)), row.text(fields.tip_edad));
  c.activity_sheet = reg::is_activity_sheet(row.text(fields.fichafam));
  // Activity sheets skip the age and code checks, but a staff or date error still makes them
  // invalid.
  if (!c.activity_sheet) {
    c.age_error = !reg::valid_encoded_age(c.encoded_age);
    c.other_errors = int{blank(row.text(fields.fi))} + int{blank(row.text(fields.et))} +
                     int{!reg::is_condition_code(row.text(fields.establec))} +
                     int{!reg::is_condition_code(row.text(fields.servicio))};
  }
  return c;
}

}  // namespace vok::talvero
