/*
 * Creates the temporary table of a report and fills it from a laid-out ReportArray. TablaRepo
 * comes first and hands back the path that SetInTable then opens. Both get the counter columns'
 * names from column_name and their limit from kReportTableColumns, which keeps creation and lookup
 * in step.
 */
#include "talvero/framework/report_table.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

#include "platform/dbf/table.h"
#include "talvero/framework/temp_names.h"

namespace vok::talvero {
namespace {

// Pads to two digits: 1 gives "col01" and 18 gives "col18".
std::string column_name(int column) { return fmt::format("col{:02}", column); }

std::vector<dbf::FieldDef> report_table_fields() {
  std::vector<dbf::FieldDef> fields = {dbf::FieldDef::character("codigo", 6), dbf::FieldDef::character("desc1", 80),
                                       dbf::FieldDef::character("sexo", 1)};
  for (int column = 1; column <= kReportTableColumns; ++column)
    fields.push_back(dbf::FieldDef::numeric(column_name(column), 10, 0));
  return fields;
}

}  // namespace

std::filesystem::path TablaRepo(const State& state) {
  const std::filesystem::path name = NomArchTmp(state);
  // NomArchTmp only picks a free name; the file exists from this line on.
  dbf::Table::create(name, report_table_fields()).flush();
  return name;
}

void SetInTable(const std::filesystem::path& tabla, const ReportArray& array) {
  // Checked before the table is opened, so an array that is too wide leaves the file untouched.
  if (array.columns > kReportTableColumns)
    throw std::invalid_argument(fmt::format("{}: the report has {} columns, the table holds {}", tabla.string(),
                                            array.columns, kReportTableColumns));
  dbf::Table table = dbf::Table::open(tabla, dbf::Access::Exclusive);
  const dbf::Field codigo = table.field("codigo");
  const dbf::Field desc1 = table.field("desc1");
  std::vector<dbf::Field> cells;
  // Columns count from 1 and the vector from 0, so cells[0] is col01.
  for (int column = 1; column <= array.columns; ++column) cells.push_back(table.field(column_name(column)));

  std::vector<dbf::RecordBuffer> records;
  records.reserve(array.rows.size());
  for (const ReportArray::Row& row : array.rows) {
    dbf::RecordBuffer& record = records.emplace_back(table.blank_record());
    record.set_text(codigo, row.codigo);
    record.set_text(desc1, row.label);
    // Stops at the shorter of the two, and columns without a cell keep what blank_record() gave
    // them.
    for (size_t i = 0; i < cells.size() && i < row.cells.size(); ++i) record.set_number(cells[i], row.cells[i]);
  }
  table.append_all(records);
  table.flush();
}

}  // namespace vok::talvero
