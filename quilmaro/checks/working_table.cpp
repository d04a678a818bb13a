#include "quilmaro/checks/working_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/dbf/compare.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// Rows worth a thread of their own when the working table is written or checked.
constexpr size_t kRowsPerPart = 65536;

dbf::Table open_required(const Session& session, const std::string& folder, std::string_view name,
                         dbf::Access access = dbf::Access::ReadOnly) {
  require_file(session, folder, name);
  return dbf::Table::open(host(session, folder + std::string(name)), access);
}

dbf::FieldDef def_of(const dbf::Table& table, std::string_view name) { return table.fields()[table.field(name).index]; }

std::string_view first(std::string_view text, size_t n) { return text.substr(0, std::min(n, text.size())); }

std::string_view keep(CheckCatalogs& c, std::string key) { return c.key_storage.emplace_back(std::move(key)); }

void load_text_set(const dbf::Table& table, std::string_view field, size_t width, CheckCatalogs& c,
                   KeyTextSet& set) {
  const dbf::Field f = table.field(field);
  table.scan([&](const dbf::Row& row) { set.insert(keep(c, std::string(first(row.text(f), width)))); });
}

void load_dates(const dbf::Table& parafecha, CheckCatalogs& c) {
  const dbf::Field ano = parafecha.field("ano"), mes = parafecha.field("mes"), dia = parafecha.field("dia");
  parafecha.scan([&](const dbf::Row& row) {
    c.dates.insert(static_cast<int32_t>(row.integer(ano) * 10000 + row.integer(mes) * 100 + row.integer(dia)));
  });
}

void load_ages(const dbf::Table& paraedad, CheckCatalogs& c) {
  const dbf::Field edad = paraedad.field("edad"), tip = paraedad.field("tip_edad");
  paraedad.scan([&](const dbf::Row& row) {
    const std::string_view unit = row.text(tip);
    c.ages.insert(static_cast<int32_t>(row.integer(edad) * 256 + static_cast<unsigned char>(unit[0])));
  });
}

// The key the record's cod_2000, cod_disa and disa must match; built alike on both sides.
void load_establishments(const dbf::Table& establec, CheckCatalogs& c) {
  const dbf::Field estab = establec.field("cod_estab"), disa_code = establec.field("cod_disa"),
                   disa = establec.field("disa");
  c.estab_width = std::min<size_t>(estab.length, 9);
  establec.scan([&](const dbf::Row& row) {
    char key[kEstablishmentKeySize];
    c.establishments.insert(keep(
        c, std::string(establishment_key(first(row.text(estab), c.estab_width), row.text(disa_code), row.integer(disa), key))));
  });
}

void load_codes(const dbf::Table& tabdiag, CheckCatalogs& c) {
  const dbf::Field diag = tabdiag.field("diag"), est = tabdiag.field("est"), clase = tabdiag.field("clase"),
                   lab = tabdiag.field("lab");
  c.code_width = std::min<size_t>(diag.length, 6);
  tabdiag.scan([&](const dbf::Row& row) {
    const std::string_view code = first(row.text(diag), c.code_width);
    auto it = c.codes.find(code);
    if (it == c.codes.end()) it = c.codes.emplace(keep(c, std::string(code)), 0).first;
    uint8_t bits = kCodeListed;
    bits |= dbf::trim_right(row.text(est)) == "I" ? kCodeInactive : kCodeActive;
    if (dbf::parse_integer(dbf::trim(row.text(clase))) == 4) bits |= kCodeClase4;
    const std::string_view l = dbf::trim_right(row.text(lab));
    if (l == "1") bits |= kCodeOneLab;
    if (l == "2") bits |= kCodeTwoLabs;
    it->second |= bits;
  });
}

// The flags and sw of one table layout, by flag number.
struct FlagFields {
  dbf::Field sw;
  std::array<dbf::Field, kFlagCount + 1> flags;

  explicit FlagFields(const dbf::Table& t) : sw(t.field("sw")) {
    for (int n = 1; n <= kFlagCount; ++n) flags[static_cast<size_t>(n)] = t.field(flag_field_name(n));
  }
};

// What a pass needs of one check, packed together: a pass runs every check on every row.
struct PassCheck {
  CheckCondition condition;
  int slot;
  size_t flag;     // its flag number
  uint32_t field;  // its flag field's offset in the row
};

// The checks of flags [first_flag, last_flag], in flag order.
std::vector<PassCheck> checks_between(int first_flag, int last_flag, const FlagFields& flags) {
  std::vector<PassCheck> out;
  for (const GeneralCheck& c : general_checks())
    if (c.flag >= first_flag && c.flag <= last_flag)
      out.push_back({c.condition, c.slot, static_cast<size_t>(c.flag), flags.flags[static_cast<size_t>(c.flag)].offset});
  return out;
}

// Runs `checks` over the row at `data` and sets its failing flags and sw. True when a flag
// changed. A row `just_built` has every flag 0, and its flags need not be read.
bool check_row(char* data, const CheckFields& fields, const FlagFields& flags, const CheckCatalogs& catalogs,
               const std::vector<PassCheck>& checks, bool just_built = false) {
  CheckedRecord record(data, fields, catalogs);
  if (!just_built)
    for (int n = 1; n <= kFlagCount; ++n)
      record.flags[static_cast<size_t>(n)] = data[flags.flags[static_cast<size_t>(n)].offset] == '1';
  bool changed = false;
  for (const PassCheck& check : checks) {
    if (record.flags[check.flag] || !check.condition(record, check.slot)) continue;
    record.flags[check.flag] = 1;
    data[check.field] = '1';
    data[flags.sw.offset] = '1';
    changed = true;
  }
  return changed;
}

// The first row of each content (every byte but the delete flag) among the live rows, in
// row order. The rows' hashes are worked out by parts at once, each part listing its live
// rows by share of the hash values; then each share's part keeps its rows, in row order, in
// an open-addressing table of its own, so that the parts find their first rows at once and
// independently.
class DistinctRows {
 public:
  DistinctRows(const dbf::Table& table, uint32_t rows) : table_(table), hashes_(rows), first_(rows, 0) {
    if (rows > 0) table.row(rows - 1);  // maps the whole table here, before the threads read it
    const size_t parts = xbase::parts_for(rows, 16384);
    // shares[part][share]: the live rows of the hashing part whose hash falls in the share.
    std::vector<std::vector<std::vector<uint32_t>>> shares(parts, std::vector<std::vector<uint32_t>>(parts));
    xbase::run_parts(parts, [&](size_t part) {
      const size_t end = xbase::part_begin(part + 1, parts, rows);
      for (size_t r = xbase::part_begin(part, parts, rows); r < end; ++r) {
        const auto recno = static_cast<uint32_t>(r);
        hashes_[r] = std::hash<std::string_view>{}(content(recno));
        if (!table_.row(recno).deleted()) shares[part][share_of(hashes_[r], parts)].push_back(recno);
      }
    });
    xbase::run_parts(parts, [&](size_t share) { find_first_rows(shares, share); });
  }
  // True for the first live row of its content.
  bool first(uint32_t recno) const { return first_[recno] != 0; }

 private:
  // The share of the hash values a part takes: by the hash's top bits, which the slots'
  // index (its low bits) does not use.
  static size_t share_of(size_t hash, size_t parts) { return static_cast<size_t>((hash >> 40) % parts); }

  // The hashing parts hold consecutive rows in part order, so the share's lists, one after
  // another, are its rows in row order.
  void find_first_rows(const std::vector<std::vector<std::vector<uint32_t>>>& shares, size_t share) {
    size_t count = 0;
    for (const auto& of_part : shares) count += of_part[share].size();
    size_t capacity = 16;
    while (capacity < count * 2 + 16) capacity *= 2;
    std::vector<uint32_t> slots(capacity, 0);  // row number + 1; 0 is free
    for (const auto& of_part : shares)
      for (const uint32_t recno : of_part[share]) {
        const std::string_view bytes = content(recno);
        size_t i = hashes_[recno] & (capacity - 1);
        bool seen = false;
        for (; slots[i] != 0 && !seen; i = (i + 1) & (capacity - 1))
          seen = hashes_[slots[i] - 1] == hashes_[recno] && content(slots[i] - 1) == bytes;
        if (seen) continue;
        slots[i] = recno + 1;
        first_[recno] = 1;
      }
  }

  std::string_view content(uint32_t recno) const {
    const dbf::Row row = table_.row(recno);
    return {row.data() + 1, static_cast<size_t>(table_.record_length() - 1)};
  }
  const dbf::Table& table_;
  std::vector<size_t> hashes_;  // by row number
  std::vector<uint8_t> first_;  // by row number: 1 for a first row
};

// Final's distinct (cat_estab, ambito) of each establishment, as the bytes the working row takes.
struct FinalRows {
  dbf::Field cat_estab, ambito;
  std::optional<dbf::Field> null_flags;
  std::deque<std::string> keys;
  std::unordered_map<std::string_view, std::vector<std::string>> by_estab;  // value bytes + two null marks
  size_t width = 9;

  explicit FinalRows(const dbf::Table& final_table)
      : cat_estab(final_table.field("cat_estab")),
        ambito(final_table.field("ambito")),
        null_flags(final_table.null_flags_field()) {
    const dbf::Field estab = final_table.field("cod_estab");
    width = std::min<size_t>(estab.length, 9);
    final_table.scan([&](const dbf::Row& row) {
      const std::string_view code = first(row.text(estab), width);
      auto it = by_estab.find(code);
      if (it == by_estab.end()) it = by_estab.emplace(keys.emplace_back(code), std::vector<std::string>{}).first;
      std::string value(row.raw(cat_estab));
      value += row.raw(ambito);
      value += row.is_null(cat_estab, null_flags) ? '1' : '0';
      value += row.is_null(ambito, null_flags) ? '1' : '0';
      if (std::find(it->second.begin(), it->second.end(), value) == it->second.end()) it->second.push_back(value);
    });
  }
};

void set_null_bit(char* row, const dbf::Field& null_flags, int16_t bit) {
  row[null_flags.offset + static_cast<uint32_t>(bit / 8)] |= static_cast<char>(1u << (bit % 8));
}

// Lays one vok_inic row and one Final value into a working row.
class RowComposer {
 public:
  RowComposer(const dbf::Table& vok_inic, const dbf::Table& work) : work_(work) {
    const auto& source_nulls = vok_inic.null_flags_field();
    for (const dbf::FieldDef& def : vok_inic.fields()) {
      const dbf::Field from = vok_inic.field(def.name), to = work.field(def.name);
      if (source_nulls.has_value() && from.null_bit >= 0) nullable_.push_back({from, to});
      // Fields that lie one after another on both sides are copied as one run of bytes.
      if (!runs_.empty() && runs_.back().from + runs_.back().length == from.offset &&
          runs_.back().to + runs_.back().length == to.offset)
        runs_.back().length += from.length;
      else
        runs_.push_back({from.offset, to.offset, from.length});
    }
    source_nulls_ = source_nulls;
    cat_estab_ = work.field("cat_estab");
    ambito_ = work.field("ambito");
    dbf::RecordBuffer blank = work.blank_record();
    for (const dbf::FieldDef& def : work.fields())
      if (def.type == dbf::type::Numeric && def.length == 1 && work.field(def.name).index > ambito_.index)
        blank.set_integer(work.field(def.name), 0);
    blank_ = blank.bytes();
  }

  // `final_value` is a FinalRows value, or empty for a record Final does not know.
  void compose(const dbf::Row& source, std::string_view final_value, char* out) const {
    std::memcpy(out, blank_.data(), blank_.size());
    for (const Run& r : runs_) std::memcpy(out + r.to, source.data() + r.from, r.length);
    for (const Copy& c : nullable_)
      if (source.is_null(c.from, source_nulls_) && c.to.null_bit >= 0)
        set_null_bit(out, *work_.null_flags_field(), c.to.null_bit);
    if (final_value.empty()) {
      set_null_bit(out, *work_.null_flags_field(), cat_estab_.null_bit);
      set_null_bit(out, *work_.null_flags_field(), ambito_.null_bit);
      return;
    }
    std::memcpy(out + cat_estab_.offset, final_value.data(), cat_estab_.length);
    std::memcpy(out + ambito_.offset, final_value.data() + cat_estab_.length, ambito_.length);
    const char* marks = final_value.data() + cat_estab_.length + ambito_.length;
    if (marks[0] == '1') set_null_bit(out, *work_.null_flags_field(), cat_estab_.null_bit);
    if (marks[1] == '1') set_null_bit(out, *work_.null_flags_field(), ambito_.null_bit);
  }

 private:
  struct Copy {
    dbf::Field from, to;
  };
  struct Run {
    size_t from, to, length;  // offsets in the source and the working row
  };
  const dbf::Table& work_;
  std::vector<Run> runs_;
  std::vector<Copy> nullable_;  // the source's fields with a null flag
  std::optional<dbf::Field> source_nulls_;
  dbf::Field cat_estab_, ambito_;
  std::string blank_;
};

}  // namespace

fs::path working_table_path(const Session& session) {
  return host(session, session.state.rutacalidad + session.state.nombrevoka + ".dbf");
}

std::vector<dbf::FieldDef> working_table_fields(const dbf::Table& vok_inic, const dbf::Table& final_table) {
  std::vector<dbf::FieldDef> defs = vok_inic.fields();
  defs.push_back(def_of(final_table, "cat_estab").as_nullable());
  defs.push_back(def_of(final_table, "ambito").as_nullable());
  defs.push_back(dbf::FieldDef::numeric("sw", 1));
  for (int n = 1; n <= kFlagCount; ++n) defs.push_back(dbf::FieldDef::numeric(flag_field_name(n), 1));
  defs.push_back(dbf::FieldDef::numeric("modified", 1));
  return defs;
}

CheckCatalogs load_consistency_catalogs(const Session& session) {
  const State& s = session.state;
  const dbf::Table establec = open_required(session, s.rutacalidad, "Establec.dbf");
  const dbf::Table parafecha = open_required(session, s.rutaubigeo, "parafecha.dbf");
  const dbf::Table paraedad = open_required(session, s.rutaubigeo, "PARAEDAD.dbf");
  const dbf::Table tabdist = open_required(session, s.rutabase, "tabdist.dbf");
  const dbf::Table tabdiag = open_required(session, s.rutabase, "tabdiag.dbf");
  const dbf::Table tablaups = open_required(session, s.rutabase, "tablaups.dbf");
  CheckCatalogs c;
  load_establishments(establec, c);
  load_dates(parafecha, c);
  load_ages(paraedad, c);
  c.ubigeo_width = std::min<size_t>(tabdist.field("cod_ubi").length, 6);
  load_text_set(tabdist, "cod_ubi", c.ubigeo_width, c, c.ubigeos);
  c.unit_width = std::min<size_t>(tablaups.field("cod_servsa").length, 6);
  load_text_set(tablaups, "cod_servsa", c.unit_width, c, c.care_units);
  load_codes(tabdiag, c);
  return c;
}

uint32_t build_working_table(const Session& session, const CheckCatalogs& catalogs, int first_flag, int last_flag) {
  const State& s = session.state;
  const dbf::Table vok_inic = open_required(session, s.rutacalidad, "vok_inic.dbf");
  const dbf::Table final_table = open_required(session, s.rutaestablecimientos, "Final.dbf");
  const FinalRows final_rows(final_table);
  // Like every result table, remade by any "OK" that finds it not whole: not flushed to the disk.
  xbase::TableWriter writer(working_table_path(session), working_table_fields(vok_inic, final_table),
                            {.format = dbf::Format::FoxPro, .codepage = vok_inic.codepage(),
                             .durability = dbf::Durability::Never});
  const dbf::Table& work = writer.table();
  const CheckFields fields = CheckFields::of(work);
  const FlagFields flags(work);
  const RowComposer composer(vok_inic, work);
  const auto checks = checks_between(first_flag, last_flag, flags);
  const dbf::Field cod_2000 = vok_inic.field("cod_2000");

  // The rows to write, in order: each distinct row of vok_inic once per Final value, or once
  // when Final lacks its establishment. Parts of the rows are composed, checked and written
  // at once.
  const uint32_t rows = vok_inic.record_count();
  const DistinctRows distinct(vok_inic, rows);
  const size_t parts = xbase::parts_for(rows, kRowsPerPart);
  // Calls f(source row, recno) for the first rows of the part.
  const auto for_each_first = [&](size_t part, auto&& f) {
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno)
      if (distinct.first(recno)) f(vok_inic.row(recno), recno);
  };
  // Each first row's Final values, or null when Final lacks its establishment: looked up
  // as the rows are counted, read as they are written.
  std::vector<const std::vector<std::string>*> final_values(rows, nullptr);
  xbase::write_by_parts(
      writer, parts,
      [&](size_t part) {
        uint32_t count = 0;
        for_each_first(part, [&](const dbf::Row& source, uint32_t recno) {
          const auto found = final_rows.by_estab.find(first(source.text(cod_2000), final_rows.width));
          if (found != final_rows.by_estab.end()) final_values[recno] = &found->second;
          count += found != final_rows.by_estab.end() ? static_cast<uint32_t>(found->second.size()) : 1;
        });
        return count;
      },
      [&](size_t part, xbase::PartRows& out) {
        const auto make = [&](const dbf::Row& source, std::string_view final_value) {
          char* row = out.next();
          composer.compose(source, final_value, row);
          check_row(row, fields, flags, catalogs, checks, true);
        };
        for_each_first(part, [&](const dbf::Row& source, uint32_t recno) {
          const std::vector<std::string>* values = final_values[recno];
          if (!values) {
            make(source, {});
            return;
          }
          for (const std::string& value : *values) make(source, value);
        });
      });
  const uint32_t written = writer.rows();
  writer.commit();
  return written;
}

namespace {

// The rows a part of a check pass changed, written back run by run: consecutive changed
// rows in one write, so that a pass that changes few rows writes only those.
class ChangedRows {
 public:
  explicit ChangedRows(dbf::Table& table) : table_(table), length_(table.record_length()) {}
  ChangedRows(const ChangedRows&) = delete;
  ChangedRows& operator=(const ChangedRows&) = delete;
  void add(uint32_t recno, std::string_view row) {
    if (!run_.empty() && (recno != first_ + run_.size() / length_ || run_.size() >= kRunBytes)) write();
    if (run_.empty()) first_ = recno;
    run_ += row;
  }
  void write() {
    if (!run_.empty()) table_.write_rows(first_, run_);
    run_.clear();
  }

 private:
  static constexpr size_t kRunBytes = size_t{1} << 20;
  dbf::Table& table_;
  size_t length_;
  uint32_t first_ = 0;
  std::string run_;
};

}  // namespace

void run_general_checks(const Session& session, const CheckCatalogs& catalogs, int first_flag, int last_flag,
                        const std::vector<uint32_t>* only_rows) {
  const fs::path path = working_table_path(session);
  if (!fs::exists(path)) throw MissingFile{session.state.nombrevoka + ".dbf"};
  dbf::Table work = dbf::Table::open(path, dbf::Access::Exclusive);
  // A result table: its flush would also wait for the whole table the build left unflushed.
  work.set_durability(dbf::Durability::Never);
  const CheckFields fields = CheckFields::of(work);
  const FlagFields flags(work);
  const auto checks = checks_between(first_flag, last_flag, flags);
  const uint32_t rows = work.record_count();
  const size_t length = work.record_length();
  // Parts of the rows at once, each row checked in a copy of its own and written back only
  // when a flag changed; each part writes only rows of its own share.
  const std::string_view stored = work.rows_bytes(0, rows);
  const auto check = [&](uint32_t recno, std::string& row, ChangedRows& changed) {
    const char* data = stored.data() + static_cast<size_t>(recno) * length;
    if (data[0] == '*') return;
    std::memcpy(row.data(), data, length);
    if (check_row(row.data(), fields, flags, catalogs, checks)) changed.add(recno, row);
  };
  if (only_rows) {
    ChangedRows changed(work);
    std::string row(length, '\0');
    for (const uint32_t recno : *only_rows)
      if (recno < rows) check(recno, row, changed);
    changed.write();
  } else {
    const size_t parts = xbase::parts_for(rows, kRowsPerPart);
    xbase::run_parts(parts, [&](size_t part) {
      ChangedRows changed(work);
      std::string row(length, '\0');
      const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
      for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno)
        check(recno, row, changed);
      changed.write();
    });
  }
  work.flush();
}

void show_progress(Session& session, std::string_view status, std::initializer_list<int> percents,
                   std::string_view tail) {
  for (const int n : percents) session.ui.status(fmt::format("{} ({}%){}", status, n, tail));
}

}  // namespace vok::quilmaro
