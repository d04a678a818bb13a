/*
 * Cuts the result tables of a month to one scope and renews the tables that go with them.
 * btnReporte sets the period's paths in the session state and clears old output, cut_tables then
 * runs Ejecutar_reporte over kReportTables, and count_general_errors reads the scoped Generales
 * this leaves behind, so it has to come after the cut. Ejecutar_reporte picks the rows by record
 * number in one scan; those numbers feed both the scoped copy and, at level 99, the count list.
 * session.current_table names the table in hand and keeps that name when an exception ends the
 * work on it.
 */
#include "quilmaro/results/reporte.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/results/scope_cases.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/principal.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// Highest check id that is counted. The counts array has one slot more, so that an id is its own
// index and slot 0 stays unused.
constexpr int kCountedChecks = 98;

// The size test comes first because std::equal reads as many characters from b as a holds. The
// characters go through unsigned char since std::tolower is undefined for most negative values.
bool same_file_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}
// Count lists and unit lists share this name, so within one run each list replaces the one before
// and the last written stays.
constexpr std::string_view kTabla1 = "tabla1.dbf";

// The chosen codes in the order they limit a unit list: cod_disa, cod_red, cod_mic, cod_estab.
std::array<std::string_view, 4> chosen_codes(const ScopeChoice& c) { return {c.valdisa, c.valred, c.valmicred, c.valestab}; }

// The rows of `table` the case takes, in file order; `live` counts every row not deleted.
std::vector<uint32_t> scope_rows(const dbf::Table& table, const ScopeCase& scope, const ScopeChoice& choice,
                                 uint32_t& live) {
  std::vector<dbf::Field> fields;
  std::vector<std::string_view> codes;
  const auto by = [&](std::string_view name, std::string_view code) {
    fields.push_back(table.field(name));
    codes.push_back(code);
  };
  // The cases fall through from the narrowest to the widest: DisaRedMicrored ends with limits on
  // cod_mic, cod_red and cod_disa, DisaRed with two, Disa with one. All adds none, so every live
  // row is taken. The order of the limits doesn't matter, as a row has to pass them all.
  switch (scope.rows) {
    case ScopeRows::All: break;
    case ScopeRows::DisaRedMicrored: by("cod_mic", choice.valmicred); [[fallthrough]];
    case ScopeRows::DisaRed: by("cod_red", choice.valred); [[fallthrough]];
    case ScopeRows::Disa: by("cod_disa", choice.valdisa); break;
    case ScopeRows::Establishment: by("cod_2000", choice.valestab); break;
  }
  std::vector<uint32_t> rows;
  live = 0;
  table.scan([&](const dbf::Row& row) {
    ++live;
    for (size_t i = 0; i < fields.size(); ++i)
      if (!dbf::equal_to_shorter(row.text(fields[i]), codes[i])) return;
    rows.push_back(row.recno());
  });
  return rows;
}

// A register catalog's descriptions by its trimmed codes joined with '|'.
class Descriptions {
 public:
  // The map holds only record numbers; find reads the text from the table, which stays open as
  // long as the object lives. Each code is followed by its '|', so 01 and 02 give "01|02|" and
  // can't be confused with 010 and 2. Of rows with the same key the first wins, as emplace leaves
  // an existing entry alone.
  Descriptions(const Session& session, std::string_view file, const std::vector<std::string_view>& code_fields,
               std::string_view desc_field)
      : table_(open_catalog(session, file)), desc_(table_.field(desc_field)) {
    std::vector<dbf::Field> codes;
    for (const std::string_view name : code_fields) codes.push_back(table_.field(name));
    table_.scan([&](const dbf::Row& row) {
      std::string key;
      for (const dbf::Field& f : codes) key.append(dbf::trim(row.text(f))).push_back('|');
      by_key_.emplace(std::move(key), row.recno());
    });
  }
  // The description field's definition, nullable: a unit without a catalog row has none.
  dbf::FieldDef def() const { return table_.fields()[desc_.index].as_nullable(); }
  // The stored description of `key`; nullopt when the catalog lacks the unit.
  std::optional<std::string_view> find(const std::string& key) const {
    const auto at = by_key_.find(key);
    if (at == by_key_.end()) return std::nullopt;
    return table_.row(at->second).text(desc_);
  }

 private:
  static dbf::Table open_catalog(const Session& session, std::string_view file) {
    require_file(session, session.state.rutabase, file);
    return dbf::Table::open(host(session, session.state.rutabase + std::string(file)), dbf::Access::ReadOnly);
  }
  // Must stay declared ahead of desc_, which the constructor initialises from it.
  dbf::Table table_;
  dbf::Field desc_;
  std::unordered_map<std::string, uint32_t> by_key_;
};

// How a count-list column is filled: copied from the group's first row, or looked up.
struct CountColumn {
  std::optional<xbase::ColumnCopy> copy;
  const Descriptions* descriptions = nullptr;
  std::vector<dbf::Field> key;  // the row's codes that find the description
  dbf::Field out;
};

// The count list of the scope rows as rutacal's tabla1.dbf: one row per distinct
// combination of the case's code columns, their descriptions from the register's catalogs,
// `registros` last. Grouped in memory in one pass over the rows.
void write_count_list(Session& session, const dbf::Table& table, const std::vector<uint32_t>& rows,
                      const ScopeCase& scope, const std::string& rutacal) {
  // Catalogs open on first use, so a case without description columns needs none of their files. A
  // std::map never moves its entries when it grows, which keeps the pointers stored in CountColumn
  // valid while further catalogs are added.
  std::map<std::string, Descriptions> catalogs;
  const auto catalog = [&](std::string_view desc) -> const Descriptions& {
    const std::string name(desc);
    if (auto at = catalogs.find(name); at != catalogs.end()) return at->second;
    if (desc == "desc_disa") return catalogs.try_emplace(name, session, "disa.dbf", std::vector<std::string_view>{"cod_disa"}, desc).first->second;
    if (desc == "desc_red")
      return catalogs.try_emplace(name, session, "red.dbf", std::vector<std::string_view>{"cod_disa", "cod_red"}, desc).first->second;
    if (desc == "desc_micro")
      return catalogs
          .try_emplace(name, session, "microred.dbf", std::vector<std::string_view>{"cod_disa", "cod_red", "cod_mic"}, desc)
          .first->second;
    return catalogs
        .try_emplace(name, session, "Establec.dbf",
                     std::vector<std::string_view>{"cod_disa", "cod_red", "cod_mic", "cod_estab"}, desc)
        .first->second;
  };
  // Has to give the codes in the same order as the catalog's key, or lookups fail. The names
  // differ at the last level: what the catalog calls cod_estab is matched with cod_2000 of the
  // result table. For desc_red the fields are cod_disa and cod_red.
  const auto key_fields = [&](std::string_view desc) {
    std::vector<std::string_view> names = {"cod_disa"};
    if (desc != "desc_disa") names.push_back("cod_red");
    if (desc == "desc_micro" || desc == "desc_estab") names.push_back("cod_mic");
    if (desc == "desc_estab") names.push_back("cod_2000");
    std::vector<dbf::Field> out;
    for (const std::string_view name : names) out.push_back(table.field(name));
    return out;
  };

  std::vector<dbf::FieldDef> defs;
  std::vector<dbf::Field> group_by;
  // Definitions follow count_columns one for one, since the output fields are later taken by
  // position. Description columns take no part in the grouping.
  for (const std::string_view column : scope.count_columns) {
    if (column.starts_with("desc_")) {
      defs.push_back(catalog(column).def());
    } else {
      const dbf::Field f = table.field(column);
      defs.push_back(table.fields()[f.index]);
      group_by.push_back(f);
    }
  }
  // Ten digits hold the largest uint32_t count, 4294967295.
  defs.push_back(dbf::FieldDef::numeric("registros", 10));

  // Grouped by the code columns' stored bytes: fixed widths keep the key unambiguous.
  std::map<std::string, std::pair<uint32_t, uint32_t>> groups;  // key -> first row, rows
  std::string key;
  for (const uint32_t recno : rows) {
    const dbf::Row row = table.row(recno);
    key.clear();
    for (const dbf::Field& f : group_by) key.append(row.raw(f));
    // A new group starts at 0 and the next line counts this row as well. Rows 3, 7 and 9 with
    // equal codes thus end as first row 3 and a count of 3. The map's order also sorts the list by
    // the codes' bytes.
    auto [at, added] = groups.try_emplace(key, recno, 0);
    ++at->second.second;
  }

  xbase::TableWriter writer(host_in(session, rutacal, kTabla1), defs,
                            dbf::CreateOptions{dbf::Format::FoxPro, table.codepage()});
  const dbf::Table& out = writer.table();
  std::vector<CountColumn> columns;
  for (size_t i = 0; i < scope.count_columns.size(); ++i) {
    const std::string_view column = scope.count_columns[i];
    CountColumn c;
    c.out = out.field(i);
    if (column.starts_with("desc_")) {
      c.descriptions = &catalog(column);
      c.key = key_fields(column);
    } else {
      c.copy.emplace(table, table.field(column), out, c.out);
    }
    columns.push_back(std::move(c));
  }
  const dbf::Field registros = out.field(scope.count_columns.size());
  for (const auto& [_, group] : groups) {
    const dbf::Row row = table.row(group.first);
    dbf::RecordBuffer& record = writer.blank_row();
    for (const CountColumn& c : columns) {
      if (c.copy) {
        c.copy->copy(row, record);
        continue;
      }
      // Built the same way as the keys in Descriptions: trimmed codes, each with a '|'. Unlike the
      // scope limits, this match has to be exact.
      key.clear();
      for (const dbf::Field& f : c.key) key.append(dbf::trim(row.text(f))).push_back('|');
      if (const std::optional<std::string_view> desc = c.descriptions->find(key)) {
        record.set_text(c.out, *desc);
      } else {
        record.set_null(c.out, out.null_flags_field());
      }
    }
    record.set_integer(registros, group.second);
    writer.append(record);
  }
  writer.commit();
}

}  // namespace

std::string progress_text(std::string_view percentage) {
  return fmt::format("Preparando las tablas....Por favor, dejar que termine el proceso. ({})", percentage);
}

ScopeChoice scope_choice(const State& s) {
  // Filled by position: five numbers, then four strings, in the order ScopeChoice declares them.
  // Two swapped members of the same type would still compile.
  return {s.niveladmin.value_or(0), s.inddisa, s.indred, s.indmicrored, s.indestab,
          s.valdisa, s.valred, s.valmicred, s.valestab};
}

void AgregarTabVacias(Session& session, const ScopeChoice& choice, const std::string& rutaestablecimientos,
                      const std::string& rutacal, int scope_case) {
  session.state.default_folder = rutacal;
  const auto found = std::find_if(scope_cases().begin(), scope_cases().end(),
                                  [&](const ScopeCase& c) { return c.number == scope_case && c.level == 99; });
  if (found == scope_cases().end()) return;
  require_file(session, rutaestablecimientos, "backup.dbf");
  session.current_table = host(session, rutaestablecimientos + "backup.dbf").string();
  const dbf::Table backup = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  std::vector<dbf::FieldDef> defs;
  std::vector<dbf::Field> columns;
  for (const std::string_view name : found->unit_columns) {
    columns.push_back(backup.field(name));
    defs.push_back(backup.fields()[columns.back().index]);
  }
  const std::array<std::string_view, 4> limit_names = {"cod_disa", "cod_red", "cod_mic", "cod_estab"};
  const std::array<std::string_view, 4> codes = chosen_codes(choice);
  std::vector<dbf::Field> limits;
  // unit_limits takes the names from the front, so 2 limits by cod_disa and cod_red. It must not
  // exceed 4, the size of both arrays.
  for (int i = 0; i < found->unit_limits; ++i) limits.push_back(backup.field(limit_names[static_cast<size_t>(i)]));

  std::map<std::string, uint32_t> distinct;  // the columns' stored bytes -> first row
  std::string key;
  backup.scan([&](const dbf::Row& row) {
    for (size_t i = 0; i < limits.size(); ++i)
      if (!dbf::equal_to_shorter(row.text(limits[i]), codes[i])) return;
    key.clear();
    for (const dbf::Field& f : columns) key.append(row.raw(f));
    distinct.try_emplace(key, row.recno());
  });

  xbase::TableWriter writer(host_in(session, rutacal, kTabla1), defs,
                            dbf::CreateOptions{dbf::Format::FoxPro, backup.codepage()});
  std::vector<xbase::ColumnCopy> copies;
  for (size_t i = 0; i < columns.size(); ++i) copies.emplace_back(backup, columns[i], writer.table(), writer.table().field(i));
  for (const auto& [_, recno] : distinct) {
    dbf::RecordBuffer& record = writer.blank_row();
    for (const xbase::ColumnCopy& c : copies) c.copy(backup.row(recno), record);
    writer.append(record);
  }
  writer.commit();
  session.current_table.clear();
}

void Ejecutar_reporte(Session& session, std::string_view table_file, const std::string& rutacal,
                      const ScopeChoice& choice, const std::string& rutaestablecimientos) {
  State& s = session.state;
  s.default_folder = rutacal;
  // No stage writes Metodos, and the results window offers no copy of it: one standing in
  // the folder is not the pipeline's.
  if (same_file_name(table_file, "Metodos.dbf")) return;
  const fs::path source = host(session, rutacal + std::string(table_file));
  if (!files::path_exists(source)) return;
  const std::optional<ScopeCase> scope =
      find_scope_case(choice.level, choice.inddisa, choice.indred, choice.indmicrored, choice.indestab);
  if (!scope) return;

  session.current_table = source.string();
  const dbf::Table table = dbf::Table::open(source, dbf::Access::ReadOnly);
  uint32_t live = 0;
  const std::vector<uint32_t> rows = scope_rows(table, *scope, choice, live);
  // Resolved before anything is written, so a name that leads outside rutainformes throws while
  // tabla1.dbf is still untouched.
  const fs::path copy = host_in(session, s.rutainformes, table_file);
  // The test is on live rows, not on rows in scope: a table with 500 rows and none in the scope
  // gets a count list without records, and only a table without live rows gets the unit list.
  if (scope->level == 99 && live == 0) {
    AgregarTabVacias(session, choice, rutaestablecimientos, rutacal, scope->number);
  } else {
    session.ui.status(scope->status);
    if (scope->level == 99) write_count_list(session, table, rows, *scope, rutacal);
  }
  // Set again because AgregarTabVacias changes and then clears it.
  session.current_table = source.string();
  xbase::copy_rows(table, rows, copy, dbf::Format::FoxPro);
  session.current_table.clear();
}

void count_general_errors(Session& session) {
  const State& s = session.state;
  std::array<int64_t, kCountedChecks + 1> counts{};
  const fs::path generales = host(session, s.rutainformes + "Generales.dbf");
  if (files::path_exists(generales)) {
    session.current_table = generales.string();
    const dbf::Table table = dbf::Table::open(generales, dbf::Access::ReadOnly);
    std::vector<std::pair<int, dbf::Field>> flags;
    // Check 7 is looked for as T_error007. A check whose column the table lacks is left out of
    // flags and keeps the count 0.
    for (int i = 1; i <= kCountedChecks; ++i)
      if (const std::optional<dbf::Field> f = table.find_field(fmt::format("T_error{:03}", i))) flags.emplace_back(i, *f);
    table.scan([&](const dbf::Row& row) {
      for (const auto& [i, f] : flags) counts[static_cast<size_t>(i)] += row.integer(f);
    });
  }

  require_file(session, s.rutadiagnosticos, "Errores.dbf");
  const fs::path path = host_in(session, s.rutadiagnosticos, "Errores.dbf");
  session.current_table = path.string();
  std::vector<dbf::FieldDef> defs;
  dbf::CreateOptions options;
  // All records are copied to memory so that the exclusive handle is closed before the writer
  // replaces the same path. Each copy owns its bytes, so it outlives the table it was read from.
  std::vector<dbf::RecordBuffer> records;
  {
    // Held exclusively while it is read, as nothing else may have it open for the counts.
    const dbf::Table errores = dbf::Table::open(path, dbf::Access::Exclusive);
    const dbf::Field id = errores.field("id"), num_reg = errores.field("num_reg");
    defs = errores.fields();
    options = {errores.format(), errores.codepage(), errores.version_byte()};
    for (uint32_t r = 0; r < errores.record_count(); ++r) {
      const dbf::Row row = errores.row(r);
      dbf::RecordBuffer record(std::string(row.data(), errores.record_length()));
      const std::string_view text = dbf::trim(row.text(id));
      int number = 0;
      // The whole trimmed id has to be a number from 1 to 98: "07" counts as 7, while "", "12a"
      // and "99" leave num_reg as it was.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (ec == std::errc() && end == text.data() + text.size() && number >= 1 && number <= kCountedChecks)
        record.set_integer(num_reg, counts[static_cast<size_t>(number)]);
      records.push_back(std::move(record));
    }
  }
  xbase::TableWriter writer(path, defs, options);
  for (const dbf::RecordBuffer& record : records) writer.append(record);
  writer.commit();
  session.current_table.clear();
}

namespace {

// Turns a false from EliminarTemp into an exception, so the step ends instead of going on with a
// folder that wasn't emptied.
void empty_folder(Session& session, const std::string& folder, std::string_view names, std::string_view extensions) {
  if (!EliminarTemp(session, folder, names, extensions)) throw CommandAbandoned{};
}

// lista.dbf and listado.dbf anew as plain dBASE copies of relacion.
void renew_lists(Session& session) {
  const State& s = session.state;
  require_file(session, s.rutadiagnosticos, "relacion.dbf");
  session.current_table = host(session, s.rutadiagnosticos + "relacion.dbf").string();
  const dbf::Table relacion = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  for (const char* copy : {"lista.dbf", "listado.dbf"}) {
    const fs::path dest = host_in(session, s.rutadiagnosticos, copy);
    dbf::erase_table(dest);
    dbf::copy_to(relacion, dest);
  }
  session.current_table.clear();
}

// The choice is read once, so all tables are cut to the same scope. A progress text follows its
// table even when Ejecutar_reporte returned without writing, as with Metodos.
void cut_tables(Session& session) {
  const State& s = session.state;
  const ScopeChoice choice = scope_choice(s);
  for (const ReportTable& table : kReportTables) {
    Ejecutar_reporte(session, std::string(table.name) + ".dbf", s.rutacal, choice, s.rutaestablecimientos);
    if (!table.progress.empty()) session.ui.status(progress_text(table.progress));
  }
}

}  // namespace

void btnReporte(Session& session, std::string& caption, std::string_view anio, int mes) {
  State& s = session.state;
  // Runs before any path is changed: mes 0 wraps to a huge index and at() throws. The paths below
  // rely on the closing backslash, since file names are appended to them directly.
  const std::string month = std::string(kMeses.at(static_cast<size_t>(mes - 1))) + std::string(anio) + "\\";
  s.rutacal = s.rutacalidadmatriz + month;
  s.rutaindicadores = s.rutaindicadoresmatriz + month;
  s.rutainformes = s.rutamatriz + "Informes\\" + month;
  const std::string kept = caption;

  files::make_folder(host(session, s.rutaindicadores));
  s.default_folder = s.rutaindicadores;
  if (files::path_exists(host(session, s.rutainformes))) {
    // Old copies have to go, because a table missing this time writes nothing and its copy from an
    // earlier run would remain.
    empty_folder(session, s.rutainformes, "*", "*");
  } else {
    files::make_folder(host(session, s.rutainformes));
  }
  if (files::path_exists(host(session, s.rutaindicadores + "resultados.dbf"))) {
    empty_folder(session, s.rutaindicadores, "resultados", "dbf");
    empty_folder(session, s.rutaindicadores, "*", "xlsx");
  }
  caption = kept + std::string(kProcesandoReporte);
  // Only this part runs under the changed caption, and both ways out give it back: the catch
  // before it rethrows, the line after it on success.
  try {
    const std::string temp = s.rutacalidadmatriz + "temp\\";
    if (files::path_exists(host(session, temp))) empty_folder(session, temp, "*", "*");
    cut_tables(session);
    session.ui.clear_status();  // the last table's progress text ends with the step
    session.ui.message(kProcesoCompletado, "quilmaro", ui::Icon::Information, ui::Buttons::Ok);
  } catch (...) {
    caption = kept;
    throw;
  }
  caption = kept;
  renew_lists(session);
  // Needs the scoped Generales that cut_tables has just written; run before the cut it would find
  // the emptied folder and write 0 for every counted id.
  count_general_errors(session);
}

}  // namespace vok::quilmaro
