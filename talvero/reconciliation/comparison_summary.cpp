/*
 * Turns the joined comparison table into a selection grid, grouped totals and Excel workbooks.
 * read_compared loads the whole table, and the grouping code then filters its rows by month and
 * vaccine and adds them up in ordered maps, so results come out sorted without a separate sort.
 * selection_rows reads ultimo instead, and its marked rows steer the workbooks: the summary takes
 * a title name from them, the detail writes one book per mark. Both writers check the template,
 * then ask the user, and only then read the data.
 */
#include "talvero/reconciliation/comparison_summary.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <tuple>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/workbook/template_reader.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/xlsx_writer.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Enero",  "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                                                      "Julio",  "Agosto",  "Setiembre", "Octubre", "Noviembre", "Dicimbre"};
// Rows and columns count from 1, so the main table starts at B7. Rows 7 to 45 leave it 39 lines
// before the yield table begins at row 46.
constexpr uint32_t kTableRow = 7, kYieldRow = 46, kTableColumn = 2;

// A row of dbfmedesta as the summary reads it, texts trimmed and in UTF-8.
struct Compared {
  int mes = 0;
  double cantqota = 0, ren_jux = 0, rendimient = 0;
  std::string des_vacu, desc_estab, desc_dpto, nomb_disa, desc_red;
  // These three vectors run parallel, one entry per table field in the order of
  // ComparedTable::names, so index f means the same field in each.
  std::vector<std::string> texts;  // every field, as the detail workbooks write them
  std::vector<bool> numeric;
  std::vector<double> numbers;
};

struct ComparedTable {
  std::vector<std::string> names;  // the field names
  std::vector<Compared> rows;
};

// Keeps each row in two forms: named members for filtering and summing, and all fields generically
// for the detail workbooks. Everything is copied out, so the result outlives the table object.
ComparedTable read_compared(const State& state) {
  const dbf::Table t = dbf::Table::open(files::resolve(qota_jux::path(state, qota_jux::kMedesta)), dbf::Access::ReadOnly);
  ComparedTable out;
  for (const dbf::FieldDef& f : t.fields()) {
    std::string name = f.name;
    // The unsigned char parameter matters: tolower on a negative char is undefined.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    out.names.push_back(name);
  }
  const auto text = [&](const dbf::Row& r, const dbf::Field& f) {
    return dbf::to_utf8(dbf::trim(r.raw(f)), t.codepage());
  };
  const dbf::Field mes = t.field("mes"), cantqota = t.field("cantqota"), ren_jux = t.field("ren_jux"),
                   rendimient = t.field("rendimient"), des_vacu = t.field("des_vacu"), desc_estab = t.field("desc_estab"),
                   desc_dpto = t.field("desc_dpto"), nomb_disa = t.field("nomb_disa"), desc_red = t.field("desc_red");
  for (uint32_t i = 0; i < t.record_count(); ++i) {
    const dbf::Row r = t.row(i);
    // A deleted dbf record stays in the file with a mark, so it has to be skipped by hand here.
    if (r.deleted()) continue;
    // The values must follow the declaration order of Compared: month, three numbers, five texts.
    // Swapping two texts would still compile. The vectors start empty and are filled below.
    Compared c{static_cast<int>(r.integer(mes)), r.number(cantqota), r.number(ren_jux), r.number(rendimient),
               text(r, des_vacu), text(r, desc_estab), text(r, desc_dpto), text(r, nomb_disa), text(r, desc_red)};
    for (size_t f = 0; f < t.fields().size(); ++f) {
      const dbf::Field field = t.field(f);
      // Only fields of type Numeric travel as numbers; a date or a logical field is carried as its
      // trimmed text.
      const bool number = field.type == dbf::type::Numeric;
      c.numeric.push_back(number);
      c.numbers.push_back(number ? r.number(field) : 0);
      c.texts.push_back(number ? "" : dbf::to_utf8(dbf::trim(r.raw(field)), t.codepage()));
    }
    out.rows.push_back(std::move(c));
  }
  return out;
}

// Returns a reference into the row, valid as long as the row is. Diresa is the fall-through case.
const std::string& level_name(const Compared& c, SummaryLevel level) {
  return level == SummaryLevel::Establecimiento ? c.desc_estab : level == SummaryLevel::Regiones ? c.desc_dpto : c.nomb_disa;
}

// Both ends count: 3 to 5 takes March, April and May, while 5 to 3 takes nothing.
bool month_in(const Compared& c, int de, int a) { return de <= c.mes && c.mes <= a; }

std::string upper(std::string_view month) {
  std::string out(month);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

// Texts as text cells, numbers as numbers, from `row` and `column` on, then `last`.
void put_line(workbook::Sheet& sheet, uint32_t row, uint32_t column, const std::vector<std::string>& texts,
              const std::vector<double>& numbers, const std::string& last) {
  // One running column serves texts, numbers and the closing text, so the number of texts fixes
  // the layout: with one name from column 2, the sums land in C and D and the vaccine in E; with
  // two names everything after the first moves one column right.
  uint32_t c = column;
  for (const std::string& t : texts) sheet.set_text(row, c++, t);
  for (const double n : numbers) sheet.set_number(row, c++, n);
  if (!last.empty()) sheet.set_text(row, c, last);
}

// The two series of a table from `first` to `last` row: categories in `category`, doses and
// converted consumption in the two columns after `values`.
workbook::Chart table_chart(const std::string& title, uint32_t first, uint32_t last, uint32_t category, uint32_t values,
                            uint32_t anchor_column) {
  workbook::Chart chart;
  chart.title = title;
  // Each range is first row, column, last row, column. `values` itself is the column of the doses
  // and `values` + 1 that of the consumption: for rows 7 to 9 of the chart book, names come from
  // B7:B9, doses from C7:C9 and consumption from D7:D9.
  chart.series = {{"VACUNADO", {first, category, last, category}, {first, values, last, values}},
                  {"CONSUMIDO", {first, category, last, category}, {first, values + 1, last, values + 1}}};
  chart.anchor_row = first;
  chart.anchor_column = anchor_column;
  chart.width = 720;
  chart.height = 400;
  return chart;
}

// Anything but an explicit Yes counts as No, and No is the default button.
bool asked_yes(Session& session) {
  return session.ui.message(" ¿ Esta de seguro de Procesar ?", "Aviso al Usuario", ui::Icon::Question,
                            ui::Buttons::YesNoDefaultNo) == ui::Answer::Yes;
}

std::string shown(Session& session, const std::filesystem::path& path) { return session.drives.shown(path); }

}  // namespace

// The sets reduce the many rows of ultimo to distinct names in ascending order. Departments sort
// by name first, as the name leads the pair.
std::vector<SelectionRow> selection_rows(const State& state, SummaryLevel level) {
  std::set<std::pair<std::string, std::string>> departments;  // name, code
  std::set<std::string> disas;
  const std::filesystem::path path = files::resolve(qota_jux::path(state, qota_jux::kUltimo));
  if (files::path_exists(path)) {
    const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
    const dbf::Field ubigeo_field = t.field("ubigeo"), desc_dpto = t.field("desc_dpto"), nomb_disa = t.field("nomb_disa");
    for (uint32_t r = 0; r < t.record_count(); ++r) {
      const dbf::Row row = t.row(r);
      if (row.deleted()) continue;
      const std::string ubigeo(dbf::trim(row.raw(ubigeo_field)));
      // The department code is the first two characters of the ubigeo: "150101" gives "15". A
      // shorter text is taken as it is.
      departments.emplace(dbf::to_utf8(dbf::trim(row.raw(desc_dpto)), t.codepage()), ubigeo.substr(0, 2));
      disas.insert(dbf::to_utf8(dbf::trim(row.raw(nomb_disa)), t.codepage()));
    }
  }
  std::vector<SelectionRow> rows;
  // Each condition excludes the one level that does not want the block, so Establecimiento passes
  // both and gets departments followed by DISAs.
  if (level != SummaryLevel::Diresa) {
    rows.push_back({"REGION", "", false});
    // The code in the first member is what later tells a department from a DISA, whose rows leave
    // it empty.
    for (const auto& [name, code] : departments) rows.push_back({code, name, true});
  }
  if (level != SummaryLevel::Regiones) {
    rows.push_back({"DIRESA", "", false});
    for (const std::string& name : disas) rows.push_back({"", name, true});
  }
  return rows;
}

std::vector<SummaryRow> summary_rows(const State& state, SummaryLevel level, bool by_network, const std::string& vaccine,
                                     int de, int a) {
  // Nothing chosen returns before the table is opened.
  if (vaccine.empty() || vaccine == "Seleccione...") return {};
  std::map<std::string, SummaryRow> groups;
  for (const Compared& c : read_compared(state).rows) {
    if (!month_in(c, de, a) || (vaccine != "Todos" && c.des_vacu != vaccine)) continue;
    // by_network takes precedence; the level is then ignored.
    const std::string& name = by_network ? c.desc_red : level_name(c, level);
    // The first row of a name creates its group with zero sums; two rows of 10 and 15 doses under
    // one name end as 25.
    SummaryRow& row = groups[name];
    row.ambito = name, row.vacuna = vaccine;
    row.vacunado += c.cantqota;
    row.consumido += c.ren_jux;
  }
  std::vector<SummaryRow> out;
  for (auto& [name, row] : groups) out.push_back(std::move(row));
  return out;
}

// Months 1 and 3 of 2024 with "CUSCO" give " ENERO - MARZO 2024,  CUSCO". A month outside 1 to 12
// becomes an empty name instead of indexing past kMonths.
std::string summary_title(int de, int a, const std::string& year, const std::string& name) {
  const auto month = [](int m) { return m >= 1 && m <= 12 ? upper(kMonths[static_cast<size_t>(m - 1)]) : std::string(); };
  return fmt::format(" {} - {} {},  {}", month(de), month(a), year, name);
}

// Works byte by byte, which is sound for UTF-8 because the replaced characters are all ASCII and
// never occur inside a multi-byte one. "DPT/HVB 1" becomes "DPT_HVB_1".
std::string file_name_part(const std::string& description) {
  std::string out = description;
  for (char& c : out)
    if (std::string_view(" \\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  return out;
}

void summary_workbooks(Session& session, bool chart, SummaryLevel level, const std::vector<std::string>& vaccines,
                       const std::vector<SelectionRow>& selection, int de, int a, const std::string& year,
                       const BusyLabel& busy) {
  // The chart template is chosen by year, the summary template is the same for all years.
  const std::filesystem::path model = files::resolve(qota_jux::path(
      session.state, chart ? fmt::format("QOTA_JUX/excelplantilla/graf_REG_qota_jux{}.xlsx", year)
                           : std::string("QOTA_JUX/excelplantilla/graf_RED_qota_jux.xlsx")));
  if (!files::path_exists(model)) {
    session.ui.message("El archivo Plantilla No existe : Periodo " + year, "Aviso al usuario", ui::Icon::Question,
                       ui::Buttons::Ok);
    return;
  }
  if (!asked_yes(session)) return;
  // Read once, ahead of the loop, and filtered again for each vaccine.
  const ComparedTable table = read_compared(session.state);
  std::string name;
  // The first marked row supplies the name in the title; the marks do not filter the data. With
  // nothing marked the title ends after the comma and blanks.
  for (const SelectionRow& r : selection)
    if (r.marca) {
      name = r.descrip;
      break;
    }
  const std::string title = summary_title(de, a, year, name);
  for (const std::string& vaccine : vaccines) {
    show_step(session, busy, vaccine);
    // By network and level name (summary) or by network (chart), and by yield and network.
    std::map<std::pair<std::string, std::string>, std::pair<double, double>> by_level;
    // Ordered by yield first, then network, so a network whose medicines have two yields takes two
    // lines.
    std::map<std::pair<double, std::string>, std::pair<double, double>> by_yield;
    for (const Compared& c : table.rows) {
      if (!month_in(c, de, a) || c.des_vacu != vaccine) continue;
      // In chart mode the second half of the key is empty, which merges all of a network's rows
      // into one sum.
      auto& sums = by_level[{c.desc_red, chart ? std::string() : level_name(c, level)}];
      sums.first += c.cantqota, sums.second += c.ren_jux;
      auto& yields = by_yield[{c.rendimient, c.desc_red}];
      yields.first += c.cantqota, yields.second += c.ren_jux;
    }
    // A vaccine without rows writes no workbook, and a file already there under its name stays
    // untouched.
    if (by_level.empty()) continue;
    const std::string prefix = chart ? "RED" : level == SummaryLevel::Regiones ? "REGION" : "DISA";
    const std::filesystem::path out = files::resolve(qota_jux::path(session.state, "QOTA_JUX/excelgenerado")) /
                                      (prefix + file_name_part(vaccine) + ".xlsx");
    // The template is read afresh for each vaccine so that cells filled for one do not carry over
    // to the next.
    workbook::Workbook book = workbook::read_workbook(model);
    workbook::Sheet& sheet = book.sheet(1);
    if (sheet.name() == "RESUMEN") {
      sheet.set_text(3, 2, title);
      uint32_t row = kTableRow;
      for (const auto& [key, sums] : by_level) {
        if (chart) put_line(sheet, row++, kTableColumn, {key.first}, {sums.first, sums.second}, vaccine);
        else put_line(sheet, row++, kTableColumn, {key.first, key.second}, {sums.first, sums.second}, vaccine);
      }
      // At least 7, since an empty by_level was skipped above; the chart ranges therefore always
      // hold a row.
      const uint32_t last = row - 1;
      if (chart) {
        uint32_t y = kYieldRow;
        for (const auto& [key, sums] : by_yield) {
          put_line(sheet, y, kTableColumn, {key.second}, {sums.first, sums.second}, vaccine);
          // The yield goes into column 6, just past the name, the two sums and the vaccine in 2 to
          // 5. y moves on only here because put_line fills the same row.
          sheet.set_number(y++, kTableColumn + 4, key.first);
        }
        // One name column: categories in 2, sums in 3 and 4, and the chart anchored at 7, clear of
        // the vaccine in 5.
        sheet.add_chart(table_chart(title, kTableRow, last, kTableColumn, kTableColumn + 1, kTableColumn + 5));
      } else {
        // Two name columns: the level name in 3 labels the chart, the sums are in 4 and 5, and the
        // anchor moves to 8.
        sheet.add_chart(table_chart(title, kTableRow, last, kTableColumn + 1, kTableColumn + 2, kTableColumn + 6));
      }
    }
    workbook::write_xlsx(out, book);
  }
  session.ui.message(" Se a terminado la copia de archivo", "Aviso al Usuario", ui::Icon::Information, ui::Buttons::Ok);
}

void detail_workbooks(Session& session, const std::vector<SelectionRow>& selection, const std::string& year,
                      const BusyLabel& busy) {
  const std::filesystem::path model =
      files::resolve(qota_jux::path(session.state, fmt::format("QOTA_JUX/excelplantilla/grafdet_qotajux{}.xlsx", year)));
  if (!files::path_exists(model)) {
    session.ui.message("El archivo Plantilla No existe : Periodo " + year + "\n" + shown(session, model), "Aviso al usuario",
                       ui::Icon::Question, ui::Buttons::Ok);
    return;
  }
  if (!asked_yes(session)) return;
  show_step(session, busy, "Abriendo Tabla");
  const ComparedTable table = read_compared(session.state);
  const std::filesystem::path folder = files::resolve(qota_jux::path(session.state, "QOTA_JUX/excelgenerado/detalle_qotajux"));
  for (const SelectionRow& r : selection) {
    if (!r.marca) continue;
    show_step(session, busy, r.descrip);
    // Decides both the field that is compared below and the prefix of the file name. Headings also
    // carry a text here, but they are unmarked and skipped above.
    const bool department = !r.ubigeo.empty();
    workbook::Workbook book = workbook::read_workbook(model);
    // Without a sheet of this name the template is still saved under the output name, unfilled.
    if (workbook::Sheet* sheet = book.find_sheet("DETALLE")) {
      uint32_t c = 1;
      for (const std::string& n : table.names) sheet->set_text(1, c++, n);
      sheet->set_text(1, c, "estableci");
      uint32_t row = 2;
      for (const Compared& x : table.rows) {
        // Both sides are trimmed UTF-8 text, as selection_rows builds descrip the same way, so
        // plain equality is enough.
        if ((department ? x.desc_dpto : x.nomb_disa) != r.descrip) continue;
        for (size_t f = 0; f < x.texts.size(); ++f) {
          // Fields count from 0 and columns from 1, hence f + 1. A zero is written as a number,
          // while an empty text leaves the cell alone.
          if (x.numeric[f]) sheet->set_number(row, static_cast<uint32_t>(f + 1), x.numbers[f]);
          else if (!x.texts[f].empty()) sheet->set_text(row, static_cast<uint32_t>(f + 1), x.texts[f]);
        }
        // The establishment name follows the last field, under the "estableci" heading: with 20
        // fields it goes into column 21.
        sheet->set_text(row++, static_cast<uint32_t>(x.texts.size() + 1), x.desc_estab);
      }
    }
    workbook::write_xlsx(folder / ((department ? "REGION_DTA_" : "DISA_DTA_") + file_name_part(r.descrip) + ".xlsx"), book);
  }
  session.ui.message("Termino el proceso de Crear archivo", "", ui::Icon::None, ui::Buttons::Ok);
}

}  // namespace vok::talvero
