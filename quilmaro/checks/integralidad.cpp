#include "quilmaro/checks/integralidad.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>

#include "platform/dbf/table.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/checks/duplicados.h"
#include "quilmaro/checks/month_join.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/month_layout.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// The page fields the joined views carry after the record's.
constexpr std::string_view kPageColumns[] = {"codif", "cod_servsa", "plaza"};
// The establishment fields vok_inic carries after vok_inner's, and their names there.
constexpr std::string_view kEstablishmentColumns[] = {"desc_estab", "cod_disa", "cod_red",  "cod_mic",
                                                      "tipoestab",  "cod_dpto", "cod_prov", "cod_dist"};
constexpr std::string_view kEstablishmentNames[] = {"desc_estab", "cod_disa", "cod_red",   "cod_mic",
                                                    "tipoestab",  "dpto_eess", "prov_eess", "dist_eess"};

void show_progress(Session& session, int percent) {
  session.ui.status(fmt::format("{} ({}%)", kIntegralidadStatus, percent));
}

// The result tables are made anew by any "OK" that finds one of them not whole, so they
// are written beside and renamed without being flushed to the disk.
dbf::CreateOptions foxpro_like(const dbf::Table& source) {
  return {.format = dbf::Format::FoxPro, .codepage = source.codepage(), .durability = dbf::Durability::Never};
}

// The record's fields, then the page's; with `nullable_records` or `nullable_pages` the
// side an outer join may leave without a value gets null flags.
std::vector<dbf::FieldDef> joined_defs(const MonthJoin& month, bool nullable_records, bool nullable_pages) {
  std::vector<dbf::FieldDef> defs = month.records().fields();
  for (dbf::FieldDef& d : defs) d.nullable = nullable_records;
  for (dbf::FieldDef d : defs_of(month.pages(), kPageColumns)) {
    d.nullable = nullable_pages;
    defs.push_back(d);
  }
  return defs;
}

// How a joined row is filled: the record's fields first, then the page's.
struct JoinedCopy {
  JoinedCopy(const MonthJoin& month, const dbf::Table& out) {
    const size_t n = month.records().fields().size();
    for (size_t i = 0; i < n; ++i) record.add(month.records().field(i), out.field(i));
    for (size_t j = 0; j < std::size(kPageColumns); ++j) page.add(month.pages().field(kPageColumns[j]), out.field(n + j));
  }
  RowCopy record, page;
};

// A joined view being written: its writer and how its rows are filled.
struct JoinedTable {
  JoinedTable(const MonthJoin& month, const std::vector<dbf::FieldDef>& defs, const fs::path& dest)
      : writer(dest, defs, foxpro_like(month.records())), copy(month, writer.table()) {}
  const dbf::Table& out() const { return writer.table(); }
  // The parts its rows are made by: the table's size as though it held a row per record.
  size_t parts(const MonthJoin& month) const {
    return xbase::parts_for_bytes(uint64_t{month.records().record_count()} * out().record_length());
  }
  xbase::TableWriter writer;
  const JoinedCopy copy;
};

// A blank record of `out` whose fields [first, first + count) are null.
std::string with_nulls(const dbf::Table& out, size_t first, size_t count) {
  dbf::RecordBuffer model = out.blank_record();
  for (size_t i = first; i < first + count; ++i) model.set_null(out.field(i), out.null_flags_field());
  return model.bytes();
}

// The rows [begin, end) of part `part` of `parts` over `rows` rows.
struct PartRange {
  PartRange(size_t part, size_t parts, size_t rows)
      : begin(static_cast<uint32_t>(xbase::part_begin(part, parts, rows))),
        end(static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows))) {}
  uint32_t begin, end;
};

// Calls f(page row, record row) for every record and page with the same page key, over the
// pages of part `part` of `parts`: pages in file order, each page's records in file order.
template <class F>
void for_each_inner_pair(const MonthJoin& month, size_t part, size_t parts, F&& f) {
  const PartRange pages(part, parts, month.pages().record_count());
  for (uint32_t p = pages.begin; p < pages.end; ++p) {
    const uint32_t key = month.page_key(p);
    if (key == MonthJoin::kDeleted) continue;
    for (const uint32_t r : month.records_of(key)) f(p, r);
  }
}

fs::path table_path(const Session& session, const std::string& folder, std::string_view name) {
  return host(session, folder + std::string(name) + ".dbf");
}

void write_vok_inner(const MonthJoin& month, int64_t disa, const fs::path& dest) {
  std::vector<dbf::FieldDef> defs = joined_defs(month, false, false);
  defs.push_back(dbf::FieldDef::numeric("disa", 2));
  JoinedTable t(month, defs, dest);
  dbf::RecordBuffer model = t.out().blank_record();
  model.set_integer(t.out().field(defs.size() - 1), disa);
  const size_t parts = t.parts(month);
  xbase::write_by_parts(
      t.writer, parts,
      [&](size_t part) {
        uint32_t rows = 0;
        for_each_inner_pair(month, part, parts, [&](uint32_t, uint32_t) { ++rows; });
        return rows;
      },
      [&](size_t part, xbase::PartRows& rows) {
        for_each_inner_pair(month, part, parts, [&](uint32_t p, uint32_t r) {
          char* row = rows.next(model.bytes());
          t.copy.record.apply(month.records().row(r).data(), row);
          t.copy.page.apply(month.pages().row(p).data(), row);
        });
      });
  t.writer.commit();
}

// The rows of an outer join: for each live row of the outer side, one row per matching row
// of the other side, or one row with the other side null when none matches. for_each(part,
// f) calls f(outer row, its matches) over the part's outer rows; the output row's record
// fields come from copy.record, its page fields from copy.page.
template <class ForEach, class Outer, class Inner>
void write_outer_join(JoinedTable& t, size_t parts, const std::string& without_match, ForEach&& for_each,
                      Outer&& outer_data, Inner&& inner_data, const RowCopy& outer_copy, const RowCopy& inner_copy) {
  const std::string model = t.out().blank_record().bytes();
  xbase::write_by_parts(
      t.writer, parts,
      [&](size_t part) {
        uint32_t rows = 0;
        for_each(part, [&](uint32_t, std::span<const uint32_t> matches) {
          rows += std::max<uint32_t>(1, static_cast<uint32_t>(matches.size()));
        });
        return rows;
      },
      [&](size_t part, xbase::PartRows& rows) {
        for_each(part, [&](uint32_t o, std::span<const uint32_t> matches) {
          const char* outer = outer_data(o);
          if (matches.empty()) outer_copy.apply(outer, rows.next(without_match));
          for (const uint32_t i : matches) {
            char* row = rows.next(model);
            outer_copy.apply(outer, row);
            inner_copy.apply(inner_data(i), row);
          }
        });
      });
  t.writer.commit();
}

// Every record once per page of its key, in the records' file order; a record without a
// page once, its page fields null.
void write_vok_right(const MonthJoin& month, const fs::path& dest) {
  JoinedTable t(month, joined_defs(month, false, true), dest);
  const size_t parts = t.parts(month);
  write_outer_join(
      t, parts, with_nulls(t.out(), month.records().fields().size(), std::size(kPageColumns)),
      [&](size_t part, auto&& f) {
        const PartRange records(part, parts, month.records().record_count());
        for (uint32_t r = records.begin; r < records.end; ++r) {
          const uint32_t key = month.record_key(r);
          if (key == MonthJoin::kDeleted) continue;
          f(r, key == MonthJoin::kNoPage ? std::span<const uint32_t>() : month.pages_of(key));
        }
      },
      [&](uint32_t r) { return month.records().row(r).data(); },
      [&](uint32_t p) { return month.pages().row(p).data(); }, t.copy.record, t.copy.page);
}

// Every page once per record of its key, in the pages' file order; a page without records
// once, its record fields null.
void write_vok_left(const MonthJoin& month, const fs::path& dest) {
  JoinedTable t(month, joined_defs(month, true, false), dest);
  const size_t parts = t.parts(month);
  write_outer_join(
      t, parts, with_nulls(t.out(), 0, month.records().fields().size()),
      [&](size_t part, auto&& f) {
        const PartRange pages(part, parts, month.pages().record_count());
        for (uint32_t p = pages.begin; p < pages.end; ++p) {
          const uint32_t key = month.page_key(p);
          if (key != MonthJoin::kDeleted) f(p, month.records_of(key));
        }
      },
      [&](uint32_t p) { return month.pages().row(p).data(); },
      [&](uint32_t r) { return month.records().row(r).data(); }, t.copy.page, t.copy.record);
}

// The register's establishments joined with their DISA: every field of the establishment,
// the DISA's desc_disa and its number.
void write_establec(Session& session, const dbf::Table& establec, const dbf::Table& disa, const fs::path& dest) {
  session.current_table = dest.string();
  std::vector<dbf::FieldDef> defs = establec.fields();
  for (dbf::FieldDef& d : defs) d.nullable = false;
  defs.push_back(disa.fields()[disa.field("desc_disa").index]);
  defs.back().nullable = false;
  defs.push_back(dbf::FieldDef::numeric("disa", 2));
  xbase::TableWriter writer(dest, defs, foxpro_like(establec));
  const dbf::Table& out = writer.table();
  RowCopy establishment, name;
  for (size_t i = 0; i < establec.fields().size(); ++i) establishment.add(establec.field(i), out.field(i));
  name.add(disa.field("desc_disa"), out.field(defs.size() - 2));
  const dbf::Field number = out.field(defs.size() - 1);

  const dbf::Field estab_code = establec.field("cod_disa"), disa_code = disa.field("cod_disa");
  const TextKeyLookup disas(disa, disa_code, std::min(estab_code.length, disa_code.length));
  dbf::RecordBuffer row = out.blank_record();
  establec.scan([&](const dbf::Row& e) {
    for (const uint32_t d : disas.find(e.text(estab_code))) {
      const dbf::Row disa_row = disa.row(d);
      establishment.apply(e.data(), row.bytes().data());
      name.apply(disa_row.data(), row.bytes().data());
      row.set_integer(number, disa_number(disa_row.text(disa_code)));
      writer.append(row);
    }
  });
  writer.commit();
}

// The rows of vok_inner whose establishment belongs to the chosen DISA, with the
// establishment's data from `establec` (the written Establec table).
// `looked_up` is called once every record's establishment is known, before the rows are
// counted and written.
void write_vok_inic(const MonthJoin& month, int64_t disa, const dbf::Table& establec, const fs::path& dest,
                    const std::function<void()>& looked_up) {
  std::vector<dbf::FieldDef> defs = joined_defs(month, false, false);
  defs.push_back(dbf::FieldDef::numeric("disa", 2));
  const size_t first_establishment = defs.size();
  for (size_t i = 0; i < std::size(kEstablishmentColumns); ++i) {
    dbf::FieldDef d = establec.fields()[establec.field(kEstablishmentColumns[i]).index];
    d.name = kEstablishmentNames[i];
    defs.push_back(d);
  }
  JoinedTable t(month, defs, dest);
  RowCopy establishment;
  for (size_t i = 0; i < std::size(kEstablishmentColumns); ++i)
    establishment.add(establec.field(kEstablishmentColumns[i]), t.out().field(first_establishment + i));
  dbf::RecordBuffer model = t.out().blank_record();
  model.set_integer(t.out().field(first_establishment - 1), disa);

  const dbf::Field record_code = month.records().field("cod_2000"), estab_code = establec.field("cod_estab");
  const dbf::Field estab_disa = establec.field("disa");
  const TextKeyLookup of_disa(establec, estab_code, std::min(record_code.length, estab_code.length),
                              [&](const dbf::Row& e) { return e.integer(estab_disa) == disa; });
  // Each record's establishment key, looked up once for the counting and the writing.
  const uint32_t records = month.records().record_count();
  std::vector<uint32_t> establishment_key(records, TextKeyLookup::kNoKey);
  const size_t parts = t.parts(month);
  xbase::run_parts(parts, [&](size_t part) {
    const PartRange range(part, parts, records);
    for (uint32_t r = range.begin; r < range.end; ++r)
      if (month.record_key(r) < MonthJoin::kDeleted)
        establishment_key[r] = of_disa.key_of(month.records().row(r).text(record_code));
  });
  looked_up();
  xbase::write_by_parts(
      t.writer, parts,
      [&](size_t part) {
        uint32_t rows = 0;
        for_each_inner_pair(month, part, parts, [&](uint32_t, uint32_t r) {
          rows += static_cast<uint32_t>(of_disa.rows_of(establishment_key[r]).size());
        });
        return rows;
      },
      [&](size_t part, xbase::PartRows& rows) {
        for_each_inner_pair(month, part, parts, [&](uint32_t p, uint32_t r) {
          for (const uint32_t e : of_disa.rows_of(establishment_key[r])) {
            char* row = rows.next(model.bytes());
            t.copy.record.apply(month.records().row(r).data(), row);
            t.copy.page.apply(month.pages().row(p).data(), row);
            establishment.apply(establec.row(e).data(), row);
          }
        });
      });
  t.writer.commit();
}

// A gate one thread opens for another, once; at the latest when the opener's work ends.
class Gate {
 public:
  void open() { std::call_once(opened_, [this] { open_.set_value(); }); }
  void wait() const { waited_.wait(); }

 private:
  std::promise<void> open_;
  std::shared_future<void> waited_ = open_.get_future().share();
  std::once_flag opened_;
};

// Runs `write` on a thread of its own; the future rethrows what it threw.
template <class F>
auto on_thread(F&& write) {
  return std::async(std::launch::async, std::forward<F>(write));
}

// Waits for the table at `path` being written on a thread; its error names that table.
template <class T>
T finish(Session& session, std::future<T>& writing, const fs::path& path) {
  session.current_table = path.string();
  return writing.get();
}

dbf::Table open_read_only(Session& session, const fs::path& path) {
  session.current_table = path.string();
  return dbf::Table::open(path, dbf::Access::ReadOnly);
}

}  // namespace

void Ejecutar_Integralidad(Session& session, const std::string& carpeta_anios, const std::string& calidad,
                           [[maybe_unused]] const std::string& temporal, const std::string& establecimientos,
                           [[maybe_unused]] const std::string& exportados,
                           [[maybe_unused]] const std::string& voktemp) {
  const State& s = session.state;
  require_file(session, carpeta_anios, s.nombrevoka + ".dbf");
  require_file(session, carpeta_anios, s.nombrevok1 + ".dbf");
  require_file(session, s.rutabase, "Establec.dbf");
  require_file(session, s.rutabase, "Disa.dbf");
  // The opening sequence makes backup.dbf from Final; one missing now was removed meanwhile,
  // and Duplicados would lose its establishments' codes without a word.
  require_file(session, establecimientos, "backup.dbf");
  // The joins copy the records' fields by their place.
  require_month_layout(session, carpeta_anios);

  session.ui.status(kIntegralidadStatus);
  const int64_t disa = disa_number(s.valordisa);
  session.current_table = table_path(session, carpeta_anios, s.nombrevoka).string();
  const MonthJoin month(table_path(session, carpeta_anios, s.nombrevoka),
                        table_path(session, carpeta_anios, s.nombrevok1));
  const dbf::Table backup = open_read_only(session, table_path(session, establecimientos, "backup"));
  // Establec first: it is small, and vok_inic takes the establishments' data from it.
  const fs::path establec_path = table_path(session, calidad, "Establec");
  write_establec(session, open_read_only(session, host(session, s.rutabase + "Establec.dbf")),
                 open_read_only(session, host(session, s.rutabase + "Disa.dbf")), establec_path);
  const dbf::Table establec = open_read_only(session, establec_path);

  // The large tables only read the month: each is written on a thread of its own, while the
  // status texts follow here in their order as each table is done.
  const fs::path inner_path = table_path(session, calidad, "vok_inner"),
                 right_path = table_path(session, calidad, "vok_right"),
                 left_path = table_path(session, calidad, "vok_left"),
                 duplicados_path = table_path(session, calidad, "Duplicados"),
                 inic_path = table_path(session, calidad, "vok_inic");
  // vok_inic, the largest, starts first; the duplicate search, which keeps every processor
  // busy for a while, waits until vok_inic has looked its establishments up.
  Gate inic_started;
  std::future<void> inic = on_thread([&] {
    try {
      write_vok_inic(month, disa, establec, inic_path, [&] { inic_started.open(); });
    } catch (...) {
      inic_started.open();
      throw;
    }
    inic_started.open();
  });
  std::future<void> inner = on_thread([&] { write_vok_inner(month, disa, inner_path); });
  std::future<void> right = on_thread([&] { write_vok_right(month, right_path); });
  std::future<void> left = on_thread([&] { write_vok_left(month, left_path); });
  std::future<xbase::RepeatedKeys> duplicados = on_thread([&] {
    inic_started.wait();
    return Duplicados(month, disa, backup, duplicados_path);
  });

  finish(session, inner, inner_path);
  session.ui.status(kIntegralidadStatus);
  finish(session, right, right_path);
  show_progress(session, 20);
  finish(session, left, left_path);
  show_progress(session, 40);
  show_duplicate_counts(session, month, finish(session, duplicados, duplicados_path));
  show_progress(session, 60);
  show_progress(session, 70);
  // vok_inner was written with the chosen DISA's number already.
  show_progress(session, 90);
  finish(session, inic, inic_path);
  show_progress(session, 100);
  session.current_table.clear();
}

}  // namespace vok::quilmaro
