/*
 * Turns the work table of one pass into workbook sheets. Level 1 puts all rows on a single sheet;
 * the other levels group the rows by a padded level key, read the unit names from a catalog, close
 * it, and only then write the sheets. The sheets share the counter context.chojan, which numbers
 * them and tells the first one apart. Each sheet is published in context.xlsheet before the report
 * is called back for its group captions, and its page setup comes last, when texts and widths are
 * in place.
 */
#include "talvero/framework/list_sheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/workbook/readable_print.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

using workbook::Border;
using workbook::BorderStyle;
using workbook::CellRange;
using workbook::Color;
using workbook::HorizontalAlign;
using workbook::RangeEdge;
using workbook::Sheet;
using workbook::Style;

constexpr int kHeaderRow = 7;
constexpr int kCaptionRow = 8;
// Row 9 stays empty but belongs to the body frame, which starts at kFirstDataRow - 1.
constexpr int kFirstDataRow = 10;
// Counted in characters, not bytes; Excel allows at most 31 in a sheet name.
constexpr size_t kSheetNameLength = 30;

// The catalog that names the units of a presentation level.
struct UnitCatalog {
  std::string_view table;
  std::string_view name_field;
};

// Every level that has level key fields (2 to 8) must have a catalog here, because SendExcelMasivo
// uses the result unchecked once it has units.
std::optional<UnitCatalog> unit_catalog(int cpresenta) {
  switch (cpresenta) {
    case 2: return UnitCatalog{"disa", "desc_disa"};
    case 3: return UnitCatalog{"red", "desc_red"};
    case 4: return UnitCatalog{"microred", "desc_mic"};
    case 5: return UnitCatalog{"establec", "desc_estab"};
    case 6: case 9: return UnitCatalog{"dpto", "desc_dpto"};
    case 7: case 10: return UnitCatalog{"prov", "desc_prov"};
    case 8: case 11: return UnitCatalog{"dist", "desc_dist"};
    default: return std::nullopt;
  }
}

// The unit key of a row: its level codes of the level, each blank-padded to its width, as
// the catalog's index key is written.
std::string unit_key(const WorkTable::Row& row, std::span<const int> fields) {
  std::string key;
  for (const int f : fields) {
    std::string code = row.level[f];
    // Row codes are trimmed, so the padding is restored before joining. Without it the codes "1"
    // and "23" would give the same key as "12" and "3"; padded they are "1 23" and "123 ".
    code.resize(static_cast<size_t>(kLevelFields[f].width), ' ');
    key += code;
  }
  return key;
}

// A row counts as blank only when all its level codes are empty; one filled code keeps it. The
// "00" tests look at the level's own code alone, so at level 4 a row with Red "00" and Microred
// "01" stays.
bool left_out(const WorkTable::Row& row, int cpresenta, std::span<const int> fields) {
  bool blank = true;
  for (const int f : fields) blank = blank && row.level[f].empty();
  if (blank) return true;
  if (cpresenta == 3 && row.level[kCodRed] == "00") return true;
  if (cpresenta == 4 && row.level[kCodMic] == "00") return true;
  return false;
}

// For level 5 the result is a view of the caller's `unit`, valid only as long as that text.
std::string_view scope_text(int nivel, std::string_view unit) {
  switch (nivel) {
    case 1: return "(TODOS)";
    case 2: return "TODA LA DIRESA/DISA";
    case 3: return "TODA LA RED";
    case 4: return "TODA LA MICRORED";
    case 5: return unit;
    case 6: return "TODO EL DEPARTAMENTO";
    case 7: return "TODA LA PROVINCIA";
    case 8: return "TODO EL DISTRITO";
    default: return {};
  }
}

// The first `n` characters of a UTF-8 text.
std::string first_characters(std::string_view text, size_t n) {
  size_t end = 0;
  for (size_t count = 0; end < text.size() && count < n; ++count) {
    // Bytes of the form 10xxxxxx continue a character, so they are taken along with its first
    // byte. "ñ" is two bytes but counts once, and a cut never splits it.
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return std::string(text.substr(0, end));
}

bool is_counter(std::string_view field) {
  return field.size() >= 3 && (field[0] == 'c' || field[0] == 'C') && (field[1] == 'o' || field[1] == 'O') &&
         (field[2] == 'l' || field[2] == 'L');
}

// The columns before the first counter: what names the row on a page that shows only counters.
uint32_t key_columns(const std::vector<ColumnSpec>& columns) {
  uint32_t keys = 0;
  while (keys < columns.size() && !is_counter(columns[keys].field)) ++keys;
  // Without any counter there is nothing to set the key columns apart from, so none are repeated.
  // Fields cod_red, desc_red, col1 give 2.
  return keys == columns.size() ? 0 : keys;
}

void write_rows(Sheet& sheet, const WorkTable& trabajo, std::span<const uint32_t> rows,
                const std::vector<ColumnSpec>& columns) {
  std::vector<std::optional<WorkTable::FieldRef>> refs;
  refs.reserve(columns.size());
  // Names are resolved once per column, not once per row. A field the work table lacks leaves its
  // cells empty but keeps its column, so the data stays under the right captions.
  for (const ColumnSpec& c : columns) refs.push_back(trabajo.field(c.field));
  uint32_t r = kFirstDataRow;
  for (const uint32_t number : rows) {
    const WorkTable::Row& row = trabajo.row(number);
    for (uint32_t i = 0; i < refs.size(); ++i) {
      if (!refs[i]) continue;
      const uint32_t column = i + 1;
      switch (refs[i]->kind) {
        case WorkTable::FieldRef::Kind::Level:
          sheet.set_text(r, column, row.level[refs[i]->index]);
          break;
        case WorkTable::FieldRef::Kind::Text:
          sheet.set_text(r, column, dbf::trim(row.texts[refs[i]->index]));
          break;
        case WorkTable::FieldRef::Kind::Counter:
          sheet.set_number(r, column, static_cast<double>(row.counters[refs[i]->index]));
          break;
      }
    }
    ++r;
  }
}

}  // namespace

void LineasYBordes(Sheet& sheet, int c1, int c2, int hr1, int hr2, int br1, int br2) {
  const auto u = [](int v) { return static_cast<uint32_t>(v); };
  const Border medium{BorderStyle::medium, Color()};
  const Border thin{BorderStyle::thin, Color()};
  const Border dotted{BorderStyle::dotted, Color()};
  // Each block in one pass: a long list's body would otherwise be walked once per edge.
  const CellRange header{u(hr1), u(c1), u(hr2), u(c2)};
  // The dotted line separates header rows, so a one-row header passes none.
  sheet.set_borders(header, medium, thin, hr2 > hr1 ? std::optional(dotted) : std::nullopt);
  sheet.set_borders(CellRange{u(br1), u(c1), u(br2), u(c2)}, medium, thin, std::nullopt);
  sheet.edit_style(header, [](Style& s) {
    s.fill = Color::palette(33);
    s.font_color = Color::palette(1);
  });
}

void Excel(Session& session, ReportContext& context, const WorkTable& trabajo, std::span<const uint32_t> rows,
           std::string_view ldescentidad, GeneralReport& report) {
  const State& state = session.state;
  // Counted before the name is built: starting from 0, the first sheet is numbered 0 and meets the
  // chojan == 1 test below. The number stands in front, so cutting a long name doesn't lose it,
  // and units with equal or empty names still get different sheet names.
  ++context.chojan;
  const std::string name =
      first_characters(fmt::format("{} {}", context.chojan - 1, dbf::trim(ldescentidad)), kSheetNameLength);
  Sheet& sheet = context.oexcel.add_sheet(name);
  // Must be set before ExcelHead_Adicionales, which gets no sheet as argument.
  context.xlsheet = &sheet;
  sheet.edit_sheet([](Style& s) {
    s.font_name = "Tahoma";
    s.font_size = 8;
  });

  // At least 1, so the ranges from column 1 to ncols stay valid when there are no columns.
  const auto ncols = static_cast<uint32_t>(std::max(context.ncolsr(), 1));
  write_rows(sheet, trabajo, rows, context.lcampos);
  // One row past the data: 3 rows fill 10 to 12 and the body ends at 13, the empty closing row.
  // With no rows it is 10.
  const auto end_of_body = static_cast<uint32_t>(kFirstDataRow + rows.size());
  // Whole columns are centred before the title cells are styled, so that the left alignment of A1,
  // A2 and A6 is applied after it.
  for (uint32_t c = 1; c <= context.lcampos.size(); ++c) {
    if (context.lcampos[c - 1].centred)
      sheet.edit_columns(c, c, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  }

  const auto left_small = [](Style& s) {
    s.horizontal = HorizontalAlign::left;
    s.font_size = 8;
  };
  sheet.set_text(1, 1, state._centinombre);
  sheet.edit_style(CellRange::cell(1, 1), left_small);
  sheet.set_text(2, 1, context.chojan == 1 ? scope_text(state.settings._vmnivel, ldescentidad) : ldescentidad);
  sheet.edit_style(CellRange::cell(2, 1), left_small);
  const std::string_view merged[] = {context.ctitulo1, context.ctitulo2, state._cperiodo};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t r = 3 + i;
    sheet.set_text(r, 1, merged[i]);
    sheet.merge({r, 1, r, ncols});
    sheet.edit_style({r, 1, r, ncols}, [first = i == 0](Style& s) {
      s.horizontal = HorizontalAlign::center;
      if (first) {
        s.bold = true;
        s.font_size = 10;
      }
    });
  }
  sheet.set_text(6, 1, "---> " + context.ccriterio);
  sheet.edit_style(CellRange::cell(6, 1), [](Style& s) { s.horizontal = HorizontalAlign::left; });

  const auto centred_bold = [](Style& s) {
    s.horizontal = HorizontalAlign::center;
    s.bold = true;
  };
  sheet.edit_style({kHeaderRow, 1, kHeaderRow, ncols}, [](Style& s) { s.horizontal = HorizontalAlign::center; });
  report.ExcelHead_Adicionales();
  // Applied after the report has written its captions, so row 7 ends up centred and bold whatever
  // alignment the report set.
  sheet.edit_style({kHeaderRow, 1, kHeaderRow, ncols}, centred_bold);

  for (uint32_t c = 1; c <= context.lcampos.size(); ++c) {
    const ColumnSpec& column = context.lcampos[c - 1];
    sheet.set_text(kCaptionRow, c, column.caption);
    if (is_counter(column.field))
      sheet.edit_columns(c, c, [](Style& s) { s.number_format = std::string(kCounterFormat); });
    sheet.set_column_width(c, c, column.width);
  }
  sheet.edit_style({kCaptionRow, 1, kCaptionRow, ncols}, centred_bold);
  LineasYBordes(sheet, 1, static_cast<int>(ncols), kHeaderRow, kCaptionRow, kFirstDataRow - 1,
                static_cast<int>(end_of_body));
  // The repeated key columns are limited to ncols, so they never reach beyond the printed columns.
  sheet.set_page_setup(
      workbook::readable_list_page(sheet, ncols, std::min(ncols, key_columns(context.lcampos)), kHeaderRow, kCaptionRow));
}

void SendExcel(Session& session, ReportContext& context, const WorkTable& trabajo, GeneralReport& report) {
  session.ui.status("Procesando Tabla...");
  if (context.cpresenta == 1) {
    // No row is filtered here: blank and "00" codes stay in. An empty table still gives a sheet
    // with its headings.
    const std::vector<uint32_t> rows = trabajo.in_key_order();
    Excel(session, context, trabajo, rows, session.state._centinombre, report);
    return;
  }
  SendExcelMasivo(session, context, trabajo, report);
}

void SendExcelMasivo(Session& session, ReportContext& context, const WorkTable& trabajo, GeneralReport& report) {
  session.ui.status("Preparando las presentaciones");
  const std::span<const int> fields = level_key_fields(context.cpresenta);
  // Rows are added in the work table's key order, so each unit's list keeps that order too.
  std::map<std::string, std::vector<uint32_t>> units;  // in ascending key order
  for (const uint32_t number : trabajo.in_key_order()) {
    const WorkTable::Row& row = trabajo.row(number);
    if (fields.empty() || left_out(row, context.cpresenta, fields)) continue;
    units[unit_key(row, fields)].push_back(number);
  }
  // Beyond this point the level has key fields, so unit_catalog has a value. Returning here opens
  // no catalog and leaves the sheet counter alone.
  if (units.empty()) return;

  // The units' names, read while the catalog is open.
  std::vector<std::string> names;
  names.reserve(units.size());
  const std::optional<UnitCatalog> catalog = unit_catalog(context.cpresenta);
  xbase::WorkAreas& areas = session.areas;
  // Opening the catalog changes the current work area, so the caller's is remembered and selected
  // again after the close.
  const int selected = areas.current_number();
  opendbf(session, catalog->table);
  xbase::WorkArea& area = areas.current();
  const dbf::Field name_field = area.table().field(catalog->name_field);
  for (const auto& [key, rows] : units) {
    // The key must match the catalog's index key byte for byte, padding included. The name is
    // copied as UTF-8 text, so it outlives the closed table.
    names.push_back(area.seek(key) ? dbf::to_utf8(dbf::trim(area.row().text(name_field)), area.table().codepage())
                                   : std::string());
  }
  areas.close(area.number());
  areas.select(selected);

  size_t i = 0;
  for (const auto& [key, rows] : units) {
    // Both loops walk the same unchanged map, so names[i] belongs to the i-th unit; a unit skipped
    // in either loop would shift all later names.
    const std::string& name = names[i++];
    session.ui.status("Generando: " + name);
    Excel(session, context, trabajo, rows, name, report);
  }
}

}  // namespace vok::talvero
