/*
 * Writes the tables an audit reads and reads back what it produced. The constructor fills the
 * register's catalogs and reglas and sets workbook_out, which makes the audit write to that file.
 * The observations are read from the same path, so an audit must have written it first; the
 * statuses come from the recording ui instead.
 */
#include "tests/talvero/import/audit/audit_folder.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/workbook/template_reader.h"

namespace vok::talvero::testing {

AuditFolder::AuditFolder(std::vector<std::string> rules) {
  const std::filesystem::path r = register_folder();
  fixtures::write_catalog(r, "codienf",
                          {"000001|A00|9||1|M|D|0|A|120|A", "000002|Z00|1||1||D|0|A|11|A", "000009|B05|3||1||D|0|A|99|I"});
  fixtures::write_catalog(r, "cie", {"A00|9|cólera", "Z00|1|control del niño", "B05|3|sarampión"});
  fixtures::write_catalog(r, "cpt", {"000003|99401|CONSEJERIA||D|0|D|0|4|A", "000004|U526|ATENCIONES||||||5|A",
                                     "000005|Z006|EXAMEN||||||7|A"});
  fixtures::write_table(datos() / "reglas.dbf",
                        {dbf::FieldDef::character("tipo", 1), dbf::FieldDef::character("regla", 254),
                         dbf::FieldDef::character("error", 90)},
                        rules);
  session.workbook_out = dir / "audit.xlsx";
}

std::vector<std::string> AuditFolder::observations() const {
  const workbook::Workbook book = workbook::read_workbook(session.workbook_out);
  const workbook::Sheet& s = book.sheet(1);
  std::vector<std::string> out;
  // Data starts in row 9, below the headings of row 8. Reading ends at the first empty cell of
  // column 33, so an observation below a gap would not be returned.
  for (uint32_t r = 9; s.cell(r, 33).kind != workbook::CellKind::empty; ++r)
    out.push_back(fmt::format("{}|{}", s.cell(r, 7).number, s.cell(r, 33).text));
  return out;
}

bool AuditFolder::said(std::string_view text) const {
  return std::find(ui.statuses.begin(), ui.statuses.end(), text) != ui.statuses.end();
}

}  // namespace vok::talvero::testing
