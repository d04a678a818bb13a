/*
 * Counts the records of one code per establishment and shows the totals as a new workbook. The
 * typed code is converted to the table's code page and fitted to the field width, then compared
 * with each ladata row in a single scan. Matches add up in a map keyed by the establishment's four
 * codes, which also fixes the row order of the sheet. The tables are read only in the inner block;
 * the sheet is written afterwards from copied UTF-8 text.
 */
#include "talvero/reports/single_code/especifico.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/dbf/codepage.h"
#include "platform/text/latin_case.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"
#include "talvero/framework/record_filter.h"
#include "talvero/framework/spreadsheet.h"

namespace vok::talvero {
namespace {

constexpr size_t kCodeWidth = 6;
constexpr std::string_view kCountFormat = "_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"??_ ;_ @_ ";
// Captions stand in row 6, so row 7 stays blank above the first establishment.
constexpr uint32_t kFirstRow = 8;

// One establishment that has the code: its four catalog codes and names, and the count.
struct Establishment {
  std::array<std::string, 4> names;  // DISA, Red, Microred, establishment; UTF-8
  int64_t col01 = 0;
};


}  // namespace

// especifico() compares bytes and does not change case itself, so "z001" becomes "Z001" here or
// not at all.
std::string especifico_code(std::string_view typed) { return text::upper_latin(dbf::trim_right(typed)); }

void especifico(Session& session, std::string_view typed) {
  ui::UserInterface& ui = session.ui;
  ui.status("Procesando el Código Especifico");
  // Keyed by DISA, Red, Microred and establishment codes, the sheet's row order.
  std::map<std::string, Establishment> rows;
  if (!AbrirBD(session, "COD")) return;
  std::string code;
  std::string shown_code;  // UTF-8
  {
    const AllTablesClosed closed(session);
    xbase::WorkArea& ladata = session.areas.area(kLadataArea);
    xbase::WorkArea& establec = session.areas.area("establec");
    const dbf::Field codigo = ladata.table().field("codigo");
    // The code in the table's bytes, blank-padded or cut to the field.
    code = dbf::from_utf8(typed, ladata.table().codepage());
    // Raw fields keep their padding, so the code needs it too: "A01" becomes "A01" plus three
    // blanks, and "A012345" is cut to "A01234".
    code.resize(kCodeWidth, ' ');
    shown_code = dbf::to_utf8(code, ladata.table().codepage());
    const std::array<dbf::Field, 4> keys = {establec.table().field("cod_disa"), establec.table().field("cod_red"),
                                            establec.table().field("cod_mic"), establec.table().field("cod_estab")};
    const std::array<dbf::Field, 4> names = {establec.table().field("desc_disa"), establec.table().field("desc_red"),
                                             establec.table().field("desc_mic"), establec.table().field("desc_estab")};
    std::string key;
    ladata.for_each([&](const dbf::Row& row) {
      if (row.raw(codigo) != code) return;
      // The establishment is taken from establec's current row, so this depends on establec
      // following ladata as the scan moves.
      const dbf::Row unit = establec.row();
      key.clear();
      // The raw fields keep their fixed widths, so the joined codes of two different
      // establishments cannot run together into the same key.
      for (const dbf::Field& f : keys) key.append(unit.raw(f));
      // Names are converted only when the key is new; later matches just raise the count.
      const auto [it, added] = rows.try_emplace(key);
      if (added) {
        for (size_t i = 0; i < names.size(); ++i)
          it->second.names[i] = dbf::to_utf8(dbf::trim(unit.text(names[i])), establec.table().codepage());
      }
      ++it->second.col01;
    });
  }

  workbook::Workbook book;
  workbook::Sheet& sheet = book.add_sheet("Hoja1");
  sheet.edit_sheet([](workbook::Style& s) {
    s.font_name = "Ariel";
    s.font_size = 9;
  });
  const State& state = session.state;
  sheet.set_text(1, 1, "Entidad:");
  sheet.set_text(2, 1, "Periodo:");
  sheet.set_text(3, 1, "Codigo:");
  sheet.set_text(1, 2, state._centinombre);
  sheet.set_text(2, 2, state._cperiodo);
  sheet.set_text(3, 2, shown_code);
  sheet.set_text(4, 2, f_DescCriterio(session));
  sheet.set_column_width(1, 3, 20);
  sheet.set_column_width(4, 4, 30);
  sheet.edit_columns(5, 5, [](workbook::Style& s) { s.number_format = std::string(kCountFormat); });
  const std::string_view captions[] = {"DISA", "RED", "MICRO-RED", "EStablecimiento", "Total"};
  for (uint32_t c = 0; c < 5; ++c) sheet.set_text(6, c + 1, captions[c]);
  uint32_t r = kFirstRow;
  // With no match the map is empty and the sheet holds only its heading and captions.
  for (const auto& [key, row] : rows) {
    for (uint32_t c = 0; c < 4; ++c) sheet.set_text(r, c + 1, row.names[c]);
    sheet.set_number(r, 5, static_cast<double>(row.col01));
    ++r;
  }
  show_workbook(session, book);
  ui.status("LISTO");
}

}  // namespace vok::talvero
