#include "quilmaro/checks/vaccine_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/checks/standard_columns.h"
#include "quilmaro/checks/vaccine_rules.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "register/marker.h"
#include "register/tables.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

constexpr std::string_view kValidacion = "validacion.dbf";

fs::path required_path(Session& session, const std::string& folder, std::string_view name) {
  require_file(session, folder, name);
  return host(session, folder + std::string(name));
}

// The vaccine rows, read under the openable first byte; the byte goes back before return
// and when reading fails.
Validacion read_validacion(Session& session, bool switch_marker) {
  const fs::path path = required_path(session, session.state.rutadiagnosticos, kValidacion);
  std::optional<reg::OpenMarkerRestored> marker;
  if (switch_marker) marker.emplace(path, session.markers);
  session.current_table = path.string();
  const Validacion v = load_validacion(dbf::Table::open(path, dbf::Access::ReadOnly));
  session.current_table.clear();
  return v;
}

void tell_missing_ids(Session& session, const Validacion& v) {
  if (v.missing_ids.empty()) return;
  std::string ids;
  for (const int id : v.missing_ids) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
  session.ui.message(fmt::format("La tabla {} no tiene fila con id {}: esas vacunas no se revisan.", kValidacion, ids),
                     "Verificación de archivos", ui::Icon::Exclamation, ui::Buttons::Ok);
}

dbf::Table open_working(Session& session) {
  const State& s = session.state;
  return dbf::Table::open(required_path(session, s.rutacalidad, s.nombrevoka + ".dbf"), dbf::Access::ReadOnly);
}

// The working table the stage holds open, found where open_working() finds it.
const dbf::Table& held_working(Session& session, const dbf::Table& held) {
  const State& s = session.state;
  required_path(session, s.rutacalidad, s.nombrevoka + ".dbf");
  return held;
}

// A column of the working table in a plain dBASE error table: same definition, no null flag.
FieldDef plain_def(const dbf::Table& table, std::string_view name) {
  FieldDef def = table.fields()[table.field(name).index];
  def.nullable = false;
  return def;
}

// The columns an error row copies from a source table, and its own text and number columns.
class ErrorRows {
 public:
  ErrorRows(const fs::path& dest, std::vector<FieldDef> defs, dbf::Codepage codepage)
      // A result table, remade by any "OK" that finds it not whole: not flushed to the disk.
      : writer_(dest, defs,
                {.format = dbf::Format::DBase3, .codepage = codepage, .durability = dbf::Durability::Never}),
        blank_(writer_.table().blank_record()) {}

  const dbf::Table& table() const { return writer_.table(); }
  xbase::TableWriter& writer() { return writer_; }
  void copy_columns(const dbf::Table& source, const std::vector<std::string>& names, size_t first_dest) {
    std::vector<RowCopy::Pair> pairs;
    for (size_t i = 0; i < names.size(); ++i) pairs.emplace_back(source.field(names[i]), table().field(first_dest + i));
    copies_.emplace(source, table(), pairs);
  }
  dbf::RecordBuffer& row_of(const dbf::Row& source) {
    dbf::RecordBuffer& record = writer_.blank_row();
    copies_->copy(source, record);
    return record;
  }
  // The same as row_of() in a record of the caller's, for rows made on several threads.
  void fill(const dbf::Row& source, dbf::RecordBuffer& record) const {
    record.bytes() = blank_.bytes();
    copies_->copy(source, record);
  }
  // Asks for what fill() reads of a row to come (RowCopy::prefetch).
  void prefetch(const dbf::Row& source) const { copies_->prefetch(source); }
  void append(const dbf::RecordBuffer& record) { writer_.append(record); }
  void commit(Session& session) {
    session.current_table = writer_.new_path().string();
    writer_.commit();
    session.current_table.clear();
  }

 private:
  xbase::TableWriter writer_;
  dbf::RecordBuffer blank_;
  std::optional<RowCopy> copies_;  // set by copy_columns()
};

// The columns an error row takes from its error alone, after those copied from the record:
// laid out once for each vaccine, rule and slot met and copied whole into every row like it.
template <class Lay>
class ErrorTails {
 public:
  // `lay(record, i, error)` sets those columns, from `first` to the end of the row, for error
  // `error` of vaccine i.
  ErrorTails(const ErrorRows& out, const dbf::Field& first, Lay lay)
      : from_(first.offset), scratch_(out.table().blank_record()), lay_(std::move(lay)) {}

  void put(dbf::RecordBuffer& record, size_t i, const VaccineError& e) {
    const std::string& tail = of(i, e);
    std::memcpy(record.bytes().data() + from_, tail.data(), tail.size());
  }

 private:
  struct Laid {
    size_t i;
    const VaccineRule* rule;
    int slot;
    std::string bytes;
  };
  const std::string& of(size_t i, const VaccineError& e) {
    const auto same = [&](const Laid& t) { return t.i == i && t.rule == e.rule && t.slot == e.slot; };
    if (last_ < laid_.size() && same(laid_[last_])) return laid_[last_].bytes;
    // A vaccine's errors come by record: few kinds, met again and again.
    for (last_ = 0; last_ < laid_.size(); ++last_)
      if (same(laid_[last_])) return laid_[last_].bytes;
    lay_(scratch_, i, e);
    laid_.push_back({i, e.rule, e.slot, scratch_.bytes().substr(from_)});
    return laid_.back().bytes;
  }

  size_t from_;
  dbf::RecordBuffer scratch_;
  Lay lay_;
  std::vector<Laid> laid_;
  size_t last_ = 0;
};

std::vector<std::string> qota_record_fields() {
  std::vector<std::string> names;
  for (const FieldDef& f : reg::voka_fields()) names.push_back(f.name);
  for (const char* name : {"plaza", "disa", "cod_disa", "cod_red", "cod_mic"}) names.emplace_back(name);
  return names;
}

// QOTA_Errores's new table, empty, its record columns copied from `working`.
std::unique_ptr<ErrorRows> new_qota_errores(const Session& session, const dbf::Table& working) {
  const std::vector<std::string> names = qota_record_fields();
  std::vector<FieldDef> defs;
  for (const std::string& name : names) defs.push_back(plain_def(working, name));
  for (FieldDef d : {FieldDef::character("tip_error", 50), FieldDef::character("nvacuna", 13),
                     FieldDef::numeric("numero", 1), FieldDef::numeric("num_error", 1), FieldDef::numeric("modified", 1)})
    defs.push_back(d);
  auto out = std::make_unique<ErrorRows>(host(session, session.state.rutacalidad + "QOTA_Errores.dbf"), defs,
                                         working.codepage());
  out->copy_columns(working, names, 0);
  return out;
}

// Writes QOTA_Errores by at most `threads` threads, and by those that join `joinable` while
// they do, into `made` when it is given (made by new_qota_errores over the same working
// table); with `naming`, the session names the table while it is put in place.
void write_qota_errores(const Session& session, const dbf::Table& working, const Validacion& v,
                        const PartVaccineErrors& found, Session* naming, size_t threads = xbase::worker_count(),
                        std::unique_ptr<ErrorRows> made = nullptr, xbase::JoinableWork* joinable = nullptr) {
  if (!made) made = new_qota_errores(session, working);
  ErrorRows& out = *made;
  const size_t n = qota_record_fields().size();
  const dbf::Field tip_error = out.table().field(n), nvacuna = out.table().field(n + 1),
                   numero = out.table().field(n + 2), num_error = out.table().field(n + 3),
                   modified = out.table().field(n + 4);
  // The rows in their order (by vaccine, then record, then rule): each vaccine's errors as
  // the search's parts found them, taken where they lie.
  struct Run {
    std::span<const VaccineError> errors;
    size_t vaccine;
  };
  std::vector<Run> errors;
  for (size_t i = 0; i < v.vaccines.size(); ++i)
    for (const auto& part : found)
      if (i < part.size() && !part[i].empty()) errors.push_back({part[i], i});
  // Each run's place among the table's rows: the running totals of the runs.
  std::vector<size_t> before(errors.size() + 1, 0);
  for (size_t i = 0; i < errors.size(); ++i) before[i + 1] = before[i] + errors[i].errors.size();
  const size_t rows = before.back(), parts = std::min(threads, xbase::parts_for(rows, 16384));
  if (rows > UINT32_MAX) throw dbf::TableError(out.writer().new_path(), "la tabla no admite más registros");
  const size_t length = out.table().record_length();
  // Each part of the making takes stretches of the working rows in turn and makes the rows
  // of every run that fall in its stretch, each at its place: the rows a stretch's runs copy
  // lie close together, where a run over the whole table would find each row far from the last.
  const uint32_t records = working.record_count();
  // They shrink from the first to the last, so that the threads, and those that join, end
  // close together.
  const size_t stretches = std::clamp<size_t>(rows / 12288, 1, 6 * parts);
  std::atomic<size_t> next_stretch = 0;
  const auto by_recno = [](const VaccineError& e, uint32_t recno) { return e.recno < recno; };
  xbase::RunsWriting writing(out.writer(), static_cast<uint32_t>(rows));
  const auto share = [&] { writing.part([&](xbase::PartRows& made) {
    dbf::RecordBuffer record;
    ErrorTails tails(out, tip_error, [&](dbf::RecordBuffer& tail, size_t i, const VaccineError& e) {
      tail.set_text(tip_error, e.rule->tip_error);
      tail.set_text(nvacuna, std::string_view(v.vaccines[i].vacuna).substr(0, 13));
      tail.set_integer(numero, e.slot);
      tail.set_integer(num_error, e.rule->num_error);
      tail.set_integer(modified, 0);
    });
    for (size_t stretch = next_stretch++; stretch < stretches; stretch = next_stretch++) {
      // The last stretch takes every row after the others, whatever its number.
      const auto first = static_cast<uint32_t>(xbase::shrinking_part_begin(stretch, stretches, records));
      const uint32_t last = stretch + 1 == stretches
                                ? UINT32_MAX
                                : static_cast<uint32_t>(xbase::shrinking_part_begin(stretch + 1, stretches, records));
      for (size_t k = 0; k < errors.size(); ++k) {
        const std::span<const VaccineError> run = errors[k].errors;
        const auto from = static_cast<size_t>(std::lower_bound(run.begin(), run.end(), first, by_recno) - run.begin());
        const auto to = static_cast<size_t>(std::lower_bound(run.begin() + from, run.end(), last, by_recno) - run.begin());
        if (from == to) continue;
        made.move_to(static_cast<uint32_t>(before[k] + from));
        // The source rows lie scattered: each is asked for some rows ahead of its turn.
        constexpr size_t kAhead = RowCopy::kPrefetchAhead;
        for (size_t e = from; e < std::min(from + kAhead, to); ++e) out.prefetch(working.row(run[e].recno));
        for (size_t e = from; e < to; ++e) {
          if (e + kAhead < to) out.prefetch(working.row(run[e + kAhead].recno));
          out.fill(working.row(run[e].recno), record);
          tails.put(record, errors[k].vaccine, run[e]);
          std::memcpy(made.next(), record.bytes().data(), length);
        }
      }
    }
  }); };
  if (joinable)
    joinable->run(parts, share);
  else
    xbase::run_parts(parts, [&](size_t) { share(); });
  writing.check();
  if (naming)
    out.commit(*naming);
  else
    out.writer().commit();
}

// ---- the standalone form ----

constexpr const char* kRenaesLeading[] = {"ambito", "cod_disa", "desc_disa", "desc_estab"};

std::string suffixed(std::string_view name, char side) {
  return fmt::format("{}_{}", name.substr(0, 8), side);
}

// renaes's rows by the value of cod_estab; rows of one value in table order.
class RenaesRows {
 public:
  explicit RenaesRows(const dbf::Table& renaes) {
    const dbf::Field cod_estab = renaes.field("cod_estab");
    renaes.scan([&](const dbf::Row& row) { rows_.emplace_back(row.integer(cod_estab), row.recno()); });
    std::stable_sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::span<const std::pair<int64_t, uint32_t>> of(int64_t code) const {
    const auto first = std::lower_bound(rows_.begin(), rows_.end(), code,
                                        [](const auto& row, int64_t c) { return row.first < c; });
    auto last = first;
    while (last != rows_.end() && last->first == code) ++last;
    return {first, last};
  }

 private:
  std::vector<std::pair<int64_t, uint32_t>> rows_;
};

void write_errores_qota(Session& session, const dbf::Table& working, const Validacion& v,
                        const std::vector<std::vector<VaccineError>>& errors) {
  const dbf::Table renaes = dbf::Table::open(
      required_path(session, session.state.rutaestablecimientos, kRenaes), dbf::Access::ReadOnly);
  std::vector<std::string> working_names;
  for (const FieldDef& f : working.fields()) working_names.push_back(f.name);
  std::vector<FieldDef> defs;
  for (const char* name : kRenaesLeading) {
    defs.push_back(plain_def(renaes, name));
    if (working.find_field(name)) defs.back().name = suffixed(name, 'a');
  }
  for (const std::string& name : working_names) {
    defs.push_back(plain_def(working, name));
    for (const char* lead : kRenaesLeading)
      if (dbf::same_field_name(name, lead)) defs.back().name = suffixed(lead, 'b');
  }
  defs.push_back(FieldDef::character("tip_error", 15));
  defs.push_back(FieldDef::character("nvacuna", 13));
  ErrorRows out(host(session, session.state.rutacalidad + "Errores_QOTA.dbf"), defs, working.codepage());
  const size_t lead = std::size(kRenaesLeading), n = lead + working_names.size();
  out.copy_columns(working, working_names, lead);
  std::vector<xbase::ColumnCopy> from_renaes;
  for (size_t i = 0; i < lead; ++i)
    from_renaes.emplace_back(renaes, renaes.field(kRenaesLeading[i]), out.table(), out.table().field(i));
  const dbf::Field tip_error = out.table().field(n), nvacuna = out.table().field(n + 1);
  const dbf::Field cod_2000 = working.field("cod_2000");
  const RenaesRows by_code(renaes);
  for (size_t i = 0; i < errors.size(); ++i) {
    for (const VaccineError& e : errors[i]) {
      const dbf::Row row = working.row(e.recno);
      const auto matches = by_code.of(dbf::parse_integer(dbf::trim(row.text(cod_2000))));
      // A row without its establishment stays, with the registry's fields empty.
      for (size_t m = 0; m < std::max<size_t>(matches.size(), 1); ++m) {
        dbf::RecordBuffer& record = out.row_of(row);
        for (const xbase::ColumnCopy& c : from_renaes) {
          if (matches.empty())
            c.set_empty(record);
          else
            c.copy(renaes.row(matches[m].second), record);
        }
        record.set_text(tip_error, e.rule->tip_error.substr(0, 15));
        record.set_text(nvacuna, std::string_view(v.vaccines[i].vacuna).substr(0, 13));
        out.append(record);
      }
    }
  }
  out.commit(session);
}

}  // namespace

void vaccine_check(Session& session, const FoundVaccineErrors* found) {
  const Validacion validacion = read_validacion(session, true);
  tell_missing_ids(session, validacion);
  std::optional<dbf::Table> own;
  const dbf::Table& working = found && found->working ? held_working(session, *found->working)
                                                      : own.emplace(open_working(session));
  // Errors found beforehand serve only for the very rules just read.
  if (found && found->validacion == validacion) {
    if (!found->written) write_qota_errores(session, working, validacion, found->errors, &session);
  } else {
    write_qota_errores(session, working, validacion,
                       {find_vaccine_errors(working, validacion, vaccine_check_rules())}, &session);
  }
}

struct VaccineErrorTable::Rows {
  std::unique_ptr<ErrorRows> table;
};

VaccineErrorTable::VaccineErrorTable(const Session& session, const dbf::Table& working)
    : rows(std::make_unique<Rows>(Rows{new_qota_errores(session, working)})) {}

VaccineErrorTable::~VaccineErrorTable() = default;

void VaccineErrorTable::lay_ahead(uint32_t count) {
  if (rows->table) rows->table->writer().lay_ahead(count);
}

void write_found_vaccine_errors(const Session& session, const dbf::Table& working, FoundVaccineErrors& found,
                                size_t threads, xbase::JoinableWork* joinable) {
  // The table made ahead is this writing's only: a failure removes it with the rest.
  std::unique_ptr<ErrorRows> made = found.table ? std::move(found.table->rows->table) : nullptr;
  found.table.reset();
  write_qota_errores(session, working, found.validacion, found.errors, nullptr, std::max<size_t>(threads, 1),
                     std::move(made), joinable);
  found.written = true;
}

std::optional<Validacion> read_validacion_quietly(const Session& session) {
  try {
    const fs::path path = host(session, session.state.rutadiagnosticos + std::string(kValidacion));
    if (!fs::exists(path)) return std::nullopt;
    return load_validacion(dbf::Table::open(path, dbf::Access::ReadOnly));
  } catch (const std::exception&) {
    return std::nullopt;  // the check reads it again and tells what is wrong
  }
}

void validacion_01(Session& session) {
  const Validacion validacion = read_validacion(session, false);
  tell_missing_ids(session, validacion);
  const dbf::Table working = open_working(session);
  write_errores_qota(session, working, validacion,
                     find_vaccine_errors(working, validacion, standalone_vaccine_rules()));
}

}  // namespace vok::quilmaro
