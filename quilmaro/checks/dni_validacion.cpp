#include "quilmaro/checks/dni_validacion.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/mman.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/checks/standard_columns.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLogicaStatus =
    "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";

void show_progress(Session& session, std::string_view percent) {
  session.ui.status(std::string(kLogicaStatus) + " (" + std::string(percent) + ")");
}

std::string dbf_name(const std::string& table) { return table + ".dbf"; }

// Opens a table the step only reads, named for the error box while it is worked on.
dbf::Table open_read_only(Session& session, const std::string& folder, const std::string& name) {
  require_file(session, folder, name);
  session.current_table = host(session, folder + name).string();
  return dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
}

// A new column with the definition `table` gives the field, without a null flag: the
// plain dBASE III result tables have none.
dbf::FieldDef def_of(const dbf::Table& table, const dbf::Field& field, bool nullable = false) {
  dbf::FieldDef def = table.fields()[field.index];
  def.nullable = nullable;
  return def;
}

// Eight bytes as one number in the text's order: texts of eight bytes compare as these do.
constexpr uint64_t eight_bytes(std::string_view text) {
  uint64_t w = 0;
  for (size_t i = 0; i < 8; ++i) w = w << 8 | static_cast<unsigned char>(text[i]);
  return w;
}

bool valid_dni(std::string_view dni) {
  // The usual field, long enough for all eight digits: blank and "00000000" fall below the
  // range, "99999999" above it.
  if (dni.size() >= 12 && dni[0] != ' ') {
    const uint64_t n = eight_bytes(dni.substr(4));
    if (n < eight_bytes("00001000") || n > eight_bytes("99999998") || n == eight_bytes("11111111")) return false;
    return dni.starts_with("PER1");
  }
  const std::string_view number = dni.size() > 4 ? dni.substr(4, 8) : std::string_view();
  if (dbf::is_blank(number) || number == "00000000" || number == "99999999" || number == "11111111") return false;
  if (number < "00001000" || number > "99999998") return false;
  const size_t start = dni.find_first_not_of(' ');
  return start != std::string_view::npos && dni.substr(start).starts_with("PER1");
}

// ---- DNI ----

// An identity number's first 24 bytes as numbers in the text's order, so that the sort of
// a month's identities compares numbers, not texts.
struct DniKey {
  uint64_t high = 0, middle = 0, low = 0;
  auto operator<=>(const DniKey&) const = default;
};

DniKey dni_key(std::string_view dni) {
  unsigned char bytes[24] = {};
  std::memcpy(bytes, dni.data(), std::min(dni.size(), sizeof bytes));
  const auto word = [&](size_t at) {
    uint64_t w = 0;
    for (size_t i = 0; i < 8; ++i) w = w << 8 | bytes[at + i];
    return w;
  };
  return {word(0), word(8), word(16)};
}

// A selected record as the order and the comparison read it; its texts are views into the
// mapped table. Plain data, so that millions of them are laid out without a first pass
// over fresh memory.
struct Selected {
  uint32_t recno;
  uint16_t dni_size, tip_edad_size;
  DniKey key;
  const char* dni_at;
  const char* tip_edad_at;
  int64_t dia, edad, mes;
  std::string_view dni() const { return {dni_at, dni_size}; }
  std::string_view tip_edad() const { return {tip_edad_at, tip_edad_size}; }
  char unit() const { return tip_edad_size == 0 ? ' ' : tip_edad_at[0]; }
};

bool same_dni(const Selected& a, const Selected& b) {
  return a.key == b.key && (a.dni_size <= 24 || a.dni() == b.dni());
}

bool in_order(const Selected& a, const Selected& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.dni_size > 24 && a.dni() != b.dni()) return a.dni() < b.dni();
  if (a.dia != b.dia) return a.dia < b.dia;
  if (a.edad != b.edad) return a.edad < b.edad;
  return a.tip_edad() < b.tip_edad();
}

int64_t gap(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

bool days_beside_one_month(const Selected& days, const Selected& months) {
  return days.unit() == 'D' && months.unit() == 'M' && months.edad == 1 && days.edad + gap(days.dia, months.dia) >= 30;
}

bool eleven_months_beside_one_year(const Selected& months, const Selected& years) {
  return months.unit() == 'M' && months.edad == 11 && years.unit() == 'A' && years.edad == 1;
}

// The pair (r1, p) of one dni, f the first record of their group. In one unit a pair is
// only incoherent beside a first record of another unit; across units only the neighbours
// of a month's edge (days and 1 month, 11 months and 1 year) are coherent.
bool incoherent(const Selected& r1, const Selected& p, const Selected& f) {
  if (r1.unit() == p.unit()) {
    const char unit = r1.unit();
    if (unit != 'A' && unit != 'M' && unit != 'D') return false;
    const int64_t allowed = unit == 'D' ? gap(r1.dia, p.dia) : 1;
    return r1.mes == p.mes && gap(r1.edad, p.edad) > allowed && f.mes == r1.mes && gap(f.edad, p.edad) > 1 &&
           f.unit() != r1.unit();
  }
  return !(days_beside_one_month(r1, p) || days_beside_one_month(p, r1) || eleven_months_beside_one_year(r1, p) ||
           eleven_months_beside_one_year(p, r1));
}

// Selected records in one buffer that the parts fill and sort at once.
class SelectedRows {
 public:
  // Left unset. A large buffer is asked for on pages of 2 MB where the system gives them:
  // the parts fill it in scattered places at once, and a fresh small page costs a fault each.
  explicit SelectedRows(size_t size) : size_(size) {
    const size_t used = std::max<size_t>(size, 1) * sizeof(Selected);
    const bool large = used >= kHugePage;
    const size_t align = large ? kHugePage : alignof(std::max_align_t);
    const size_t bytes = (used + align - 1) / align * align;
    rows_.reset(static_cast<Selected*>(std::aligned_alloc(align, bytes)));
    if (!rows_) throw std::bad_alloc();
    if (large) ::madvise(rows_.get(), bytes, MADV_HUGEPAGE);
  }
  Selected* data() const { return rows_.get(); }
  std::span<const Selected> all() const { return {rows_.get(), size_}; }
  size_t size() const { return size_; }

 private:
  static constexpr size_t kHugePage = size_t{2} << 20;
  struct Free {
    void operator()(Selected* p) const { std::free(p); }
  };
  std::unique_ptr<Selected, Free> rows_;
  size_t size_;
};

// With short texts the order is that of (key, dia, edad, unit) and, as a stable sort keeps
// them, of the working table's order.
bool in_short_order(const Selected& a, const Selected& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.dia != b.dia) return a.dia < b.dia;
  if (a.edad != b.edad) return a.edad < b.edad;
  if (a.unit() != b.unit()) return static_cast<unsigned char>(a.unit()) < static_cast<unsigned char>(b.unit());
  return a.recno < b.recno;
}

// Ranges of identity numbers, in their order, that parts sort at once: by the two digits
// after "PER1" (numbers before "PER1" in the first range, after it in the last).
class DniRanges {
 public:
  explicit DniRanges(size_t ranges) : ranges_(ranges) {}
  size_t size() const { return ranges_; }
  size_t of(std::string_view dni) const {
    if (dni.size() < 6) return 0;
    const int order = dni.substr(0, 4).compare("PER1");
    if (order != 0) return order < 0 ? 0 : ranges_ - 1;
    const auto digit = [&](size_t at) { return std::clamp(static_cast<unsigned char>(dni[at]) - '0', 0, 9); };
    return static_cast<size_t>(digit(4) * 10 + digit(5)) * ranges_ / 100;
  }

 private:
  size_t ranges_;
};

// The person records with a valid identity number, in the comparison's order. Parts of the
// working table count their records by range of numbers, then lay them straight into their
// range's place of one buffer, and each range is then sorted by a part of its own.
SelectedRows select_persons(const dbf::Table& working) {
  const dbf::Field fichafam = working.field("fichafam"), dni = working.field("dni"), dia = working.field("dia"),
                   edad = working.field("edad"), tip_edad = working.field("tip_edad"), mes = working.field("mes");
  const uint32_t rows = working.record_count();
  if (rows > 0) working.row(rows - 1);  // maps the whole table here, before the threads read it
  const size_t parts = xbase::parts_for(rows, 16384);
  // Long texts sort in a stable sort of their own, over one range in the working table's order.
  const bool short_texts = tip_edad.length <= 1 && dni.length <= 24;
  const DniRanges ranges(short_texts ? parts : 1);
  const auto selected = [&](const dbf::Row& row) {
    return !row.deleted() && !query_activity_sheet(row.text(fichafam)) && valid_dni(row.text(dni));
  };
  // Each record's range + 1, 0 when it is not selected: found as the records are counted,
  // read as they are laid out. There are no more ranges than parts.
  std::vector<uint8_t> range_of(rows, 0);
  const auto for_each_selected = [&](size_t part, auto&& f) {
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno)
      if (range_of[recno] != 0) f(working.row(recno), static_cast<size_t>(range_of[recno] - 1));
  };
  // at[part][range]: where the part's next record of the range goes; ranges in order,
  // within a range parts in order.
  std::vector<std::vector<size_t>> at(parts, std::vector<size_t>(ranges.size(), 0));
  xbase::run_parts(parts, [&](size_t part) {
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno) {
      const dbf::Row row = working.row(recno);
      if (!selected(row)) continue;
      const size_t range = ranges.of(row.text(dni));
      ++at[part][range];
      range_of[recno] = static_cast<uint8_t>(range + 1);
    }
  });
  std::vector<size_t> range_start(ranges.size() + 1, 0);
  size_t next = 0;
  for (size_t range = 0; range < ranges.size(); ++range) {
    range_start[range] = next;
    for (size_t part = 0; part < parts; ++part) next += std::exchange(at[part][range], next);
  }
  range_start[ranges.size()] = next;
  SelectedRows out(next);
  xbase::run_parts(parts, [&](size_t part) {
    for_each_selected(part, [&](const dbf::Row& row, size_t range) {
      const std::string_view number = row.text(dni), unit = row.text(tip_edad);
      out.data()[at[part][range]++] = {row.recno(), static_cast<uint16_t>(number.size()),
                                       static_cast<uint16_t>(unit.size()), dni_key(number), number.data(), unit.data(),
                                       row.integer(dia), row.integer(edad), row.integer(mes)};
    });
  });
  if (!short_texts) {
    std::stable_sort(out.data(), out.data() + out.size(), in_order);
    return out;
  }
  xbase::run_parts(ranges.size(), [&](size_t range) {
    std::sort(out.data() + range_start[range], out.data() + range_start[range + 1], in_short_order);
  });
  return out;
}

// Each record against the next two records of its dni; 1 for every record of an incoherent pair.
std::vector<uint8_t> mark_incoherent(std::span<const Selected> selected) {
  std::vector<uint8_t> marks(selected.size(), 0);
  size_t first = 0;  // the group's first record
  for (size_t a = 0; a + 1 < selected.size(); ++a) {
    const Selected& r1 = selected[a];
    for (const size_t b : {a + 1, a + 2}) {
      if (b < selected.size() && same_dni(selected[b], r1) && incoherent(r1, selected[b], selected[first]))
        marks[a] = marks[b] = 1;
    }
    if (!same_dni(selected[a + 1], r1)) first = a + 1;
  }
  return marks;
}

// The selection with sw, or only its marked rows with sw, num and modulo.
void write_selection(Session& session, const fs::path& dest, const StandardColumns& standard,
                     const dbf::Table& working, std::span<const Selected> selected,
                     const std::vector<uint8_t>& marks, bool marked_only) {
  std::vector<dbf::FieldDef> extra = {dbf::FieldDef::numeric("sw", 1)};
  if (marked_only) extra.insert(extra.end(), {dbf::FieldDef::numeric("num", 8), dbf::FieldDef::numeric("modulo", 1)});
  // Result tables are remade by any "OK" that finds one not whole: not flushed to the disk.
  xbase::TableWriter writer(dest, standard.defs(extra),
                            {.format = dbf::Format::DBase3, .codepage = working.codepage(),
                             .durability = dbf::Durability::Never});
  const std::vector<xbase::ColumnCopy> columns = standard.copies(writer.table());
  const dbf::Field sw = writer.table().field(standard.size());
  const dbf::Field num_field = writer.table().field(standard.size() + (marked_only ? 1 : 0));
  const dbf::Field modulo = writer.table().field(standard.size() + (marked_only ? 2 : 0));
  int64_t num = 0;
  std::string_view numbered_dni;  // the dni of the current number's first row
  for (size_t i = 0; i < selected.size(); ++i) {
    if (marked_only && !marks[i]) continue;
    const dbf::Row row = working.row(selected[i].recno);
    dbf::RecordBuffer& record = writer.blank_row();
    for (const xbase::ColumnCopy& c : columns) c.copy(row, record);
    record.set_integer(sw, marks[i]);
    if (marked_only) {
      if (num == 0 || selected[i].dni() != numbered_dni) ++num, numbered_dni = selected[i].dni();
      record.set_integer(num_field, num);
      record.set_integer(modulo, num % 2);
    }
    writer.append(record);
  }
  session.current_table = writer.new_path().string();
  writer.commit();
}

// ---- Validacion ----

// The page key of the month's tables as fixed bytes: cod_2000 and nom_lote blank-padded
// to the register's widths, then ano, mes and num_pag by value.
class PageKey {
 public:
  static constexpr size_t kCode = 9, kBatch = 3, kWidth = kCode + kBatch + 3 * sizeof(int32_t);

  explicit PageKey(const dbf::Table& table)
      : cod_2000_(table.field("cod_2000")),
        nom_lote_(table.field("nom_lote")),
        numbers_{table.field("ano"), table.field("mes"), table.field("num_pag")} {}

  // Fills key[0, kWidth) from `row`.
  void fill(const dbf::Row& row, char* key) const {
    put_text(row.text(cod_2000_), key, kCode);
    put_text(row.text(nom_lote_), key + kCode, kBatch);
    for (size_t i = 0; i < 3; ++i) {
      const int32_t value = static_cast<int32_t>(row.integer(numbers_[i]));
      std::memcpy(key + kCode + kBatch + i * sizeof(int32_t), &value, sizeof value);
    }
  }

  static void put_text(std::string_view text, char* out, size_t width) {
    std::memset(out, ' ', width);
    std::memcpy(out, text.data(), std::min(width, text.size()));
  }

 private:
  dbf::Field cod_2000_, nom_lote_;
  dbf::Field numbers_[3];
};

// The record lines counted per page and shift: a page's shifts, with their counts, are
// shifts_of(page). Pages are the numbers a FixedKeyIndex of page keys gives.
class ShiftCounts {
 public:
  ShiftCounts(const dbf::Table& voka, const xbase::FixedKeyIndex& pages)
      : mt_(voka.field("mt")), groups_(sizeof(uint32_t) + mt_.length) {
    // Consecutive parts of the records counted at once, each into groups of its own; the
    // parts' groups are then added up in part order, which numbers them as one pass would.
    const uint32_t rows = voka.record_count();
    if (rows > 0) voka.row(rows - 1);  // maps the whole table here, before the threads read it
    const size_t parts = xbase::parts_for(rows, 65536);
    struct PartGroups {
      explicit PartGroups(size_t width) : groups(width) {}
      xbase::FixedKeyIndex groups;
      std::vector<uint32_t> counts;
    };
    std::vector<xbase::PartState<std::optional<PartGroups>>> counted(parts);
    xbase::run_parts(parts, [&](size_t part) {
      PartGroups& mine = counted[part].state.emplace(groups_.width());
      const PageKey key_of(voka);
      char key[PageKey::kWidth];
      std::string group(groups_.width(), ' ');
      for (size_t r = xbase::part_begin(part, parts, rows); r < xbase::part_begin(part + 1, parts, rows); ++r) {
        const dbf::Row row = voka.row(static_cast<uint32_t>(r));
        if (row.deleted()) continue;
        key_of.fill(row, key);
        const uint32_t page = pages.find(key);
        if (page == xbase::FixedKeyIndex::kNone) continue;  // a line without its page is not listed
        std::memcpy(group.data(), &page, sizeof page);
        std::memcpy(group.data() + sizeof page, row.raw(mt_).data(), mt_.length);
        const uint32_t g = mine.groups.add(group.data());
        if (g == mine.counts.size()) mine.counts.push_back(0);
        ++mine.counts[g];
      }
    });
    for (const auto& part : counted) {
      const PartGroups& theirs = *part.state;
      for (uint32_t g = 0; g < theirs.groups.size(); ++g) {
        const uint32_t mine = groups_.add(theirs.groups.key(g).data());
        if (mine == counts_.size()) counts_.push_back(0);
        counts_[mine] += theirs.counts[g];
      }
    }
    // Each page's groups together, by shift.
    first_.assign(pages.size() + 1, 0);
    for (uint32_t g = 0; g < groups_.size(); ++g) ++first_[page_of(g) + 1];
    for (size_t p = 0; p < pages.size(); ++p) first_[p + 1] += first_[p];
    order_.resize(groups_.size());
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    for (uint32_t g = 0; g < groups_.size(); ++g) order_[next[page_of(g)]++] = g;
    for (size_t p = 0; p < pages.size(); ++p)
      std::sort(order_.begin() + first_[p], order_.begin() + first_[p + 1],
                [&](uint32_t a, uint32_t b) { return shift(a) < shift(b); });
  }

  // The groups of `page`, by shift.
  std::span<const uint32_t> shifts_of(uint32_t page) const {
    return {order_.data() + first_[page], first_[page + 1] - first_[page]};
  }
  uint32_t count(uint32_t group) const { return counts_[group]; }

 private:
  uint32_t page_of(uint32_t group) const {
    uint32_t page;
    std::memcpy(&page, groups_.key(group).data(), sizeof page);
    return page;
  }
  std::string_view shift(uint32_t group) const { return groups_.key(group).substr(sizeof(uint32_t)); }

  dbf::Field mt_;
  xbase::FixedKeyIndex groups_;   // page number + mt
  std::vector<uint32_t> counts_;  // per group
  std::vector<uint32_t> first_;   // per page: where its groups begin in order_
  std::vector<uint32_t> order_;   // the groups, page by page
};

// backup's rows by cod_estab: the first row of a code and the next row of the same code.
class EstablishmentRows {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  explicit EstablishmentRows(const dbf::Table& backup) : codes_(PageKey::kCode) {
    const dbf::Field cod_estab = backup.field("cod_estab");
    char key[PageKey::kCode];
    next_.assign(backup.record_count(), kNone);
    std::vector<uint32_t> last;
    backup.scan([&](const dbf::Row& row) {
      PageKey::put_text(row.text(cod_estab), key, PageKey::kCode);
      const uint32_t code = codes_.add(key);
      if (code == first_.size()) {
        first_.push_back(row.recno());
        last.push_back(row.recno());
      } else {
        next_[last[code]] = row.recno();
        last[code] = row.recno();
      }
    });
  }

  uint32_t first(std::string_view cod_2000) const {
    char key[PageKey::kCode];
    PageKey::put_text(cod_2000, key, PageKey::kCode);
    const uint32_t code = codes_.find(key);
    return code == xbase::FixedKeyIndex::kNone ? kNone : first_[code];
  }
  uint32_t next(uint32_t recno) const { return next_[recno]; }

 private:
  xbase::FixedKeyIndex codes_;
  std::vector<uint32_t> first_;  // per code
  std::vector<uint32_t> next_;   // per row
};

// Validacion's columns and how each row of it is filled.
class ValidacionRows {
 public:
  ValidacionRows(const fs::path& dest, const dbf::Table& vok1, const dbf::Table& backup, int64_t disa)
      : backup_(backup), writer_(dest, defs(vok1, backup),
                {.format = dbf::Format::FoxPro, .codepage = vok1.codepage(), .durability = dbf::Durability::Never}),
        disa_(disa) {
    const dbf::Table& out = writer_.table();
    size_t to = 0;
    for (const char* name : kPageFields) page_.emplace_back(vok1, vok1.field(name), out, out.field(to++));
    reg_voka_ = out.field(to++);
    for (const char* name : kBackupFields) backup_columns_.emplace_back(backup, backup.field(name), out, out.field(to++));
    disa_field_ = out.field(to);
  }

  // One row per backup row of the page's establishment, or one with nulls when there is none.
  void add(const dbf::Row& page, uint32_t lines, const EstablishmentRows& establishments, const dbf::Field& cod_2000) {
    uint32_t estab = establishments.first(page.text(cod_2000));
    do {
      dbf::RecordBuffer& record = writer_.blank_row();
      for (const xbase::ColumnCopy& c : page_) c.copy(page, record);
      record.set_integer(reg_voka_, lines);
      for (const xbase::ColumnCopy& c : backup_columns_) {
        if (estab == EstablishmentRows::kNone)
          c.set_empty(record);
        else
          c.copy(backup_.row(estab), record);
      }
      record.set_integer(disa_field_, disa_);
      writer_.append(record);
      if (estab != EstablishmentRows::kNone) estab = establishments.next(estab);
    } while (estab != EstablishmentRows::kNone);
  }

  void commit(Session& session) {
    session.current_table = writer_.new_path().string();
    writer_.commit();
  }

 private:
  // The page's fields, tot_reg last: it goes to total_vok1.
  static constexpr const char* kPageFields[] = {"cod_2000", "ano", "mes", "nom_lote", "num_pag", "mt", "tot_reg"};
  static constexpr const char* kBackupFields[] = {"cod_disa", "cod_red", "cod_mic"};

  static std::vector<dbf::FieldDef> defs(const dbf::Table& vok1, const dbf::Table& backup) {
    std::vector<dbf::FieldDef> out;
    for (const char* name : kPageFields) out.push_back(def_of(vok1, vok1.field(name)));
    out.back().name = "total_vok1";
    out.push_back(dbf::FieldDef::numeric("reg_voka", 10));
    for (const char* name : kBackupFields) out.push_back(def_of(backup, backup.field(name), true));
    out.push_back(dbf::FieldDef::numeric("disa", 2));
    return out;
  }

  const dbf::Table& backup_;
  xbase::TableWriter writer_;
  int64_t disa_;
  std::vector<xbase::ColumnCopy> page_, backup_columns_;
  dbf::Field reg_voka_, disa_field_;
};

// What Validacion is made of: the month's tables and backup, the live pages with their
// keys' numbers, each page's shift counts and backup's rows by establishment.
struct ValidacionInput {
  ValidacionInput(dbf::Table voka_table, dbf::Table vok1_table, dbf::Table backup_table)
      : voka(std::move(voka_table)), vok1(std::move(vok1_table)), backup(std::move(backup_table)) {
    const PageKey page_key(vok1);
    char key[PageKey::kWidth];
    vok1.scan([&](const dbf::Row& row) {
      page_key.fill(row, key);
      page_rows.push_back(row.recno());
      page_numbers.push_back(pages.add(key));
    });
    counts.emplace(voka, pages);
    establishments.emplace(backup);
  }

  dbf::Table voka, vok1, backup;
  xbase::FixedKeyIndex pages{PageKey::kWidth};
  std::vector<uint32_t> page_rows, page_numbers;  // the live page rows and their page keys' numbers
  std::optional<ShiftCounts> counts;
  std::optional<EstablishmentRows> establishments;
};

// The input read as write_validacion reads it, each table named for the error box.
std::unique_ptr<ValidacionInput> read_validacion_input(Session& session) {
  const State& s = session.state;
  dbf::Table voka = open_read_only(session, s.rutacarpetaanios, dbf_name(s.nombrevoka));
  dbf::Table vok1 = open_read_only(session, s.rutacarpetaanios, dbf_name(s.nombrevok1));
  dbf::Table backup = open_read_only(session, s.rutaestablecimientos, "backup.dbf");
  return std::make_unique<ValidacionInput>(std::move(voka), std::move(vok1), std::move(backup));
}

// Writes Validacion from `in`; the error box names backup until the table is written.
void write_validacion_rows(Session& session, const ValidacionInput& in) {
  const State& s = session.state;
  session.current_table = host(session, s.rutaestablecimientos + "backup.dbf").string();
  ValidacionRows out(host(session, s.rutacalidad + "Validacion.dbf"), in.vok1, in.backup,
                     dbf::parse_integer(dbf::trim(s.valordisa)));
  const dbf::Field tot_reg = in.vok1.field("tot_reg"), cod_2000 = in.vok1.field("cod_2000");
  for (size_t i = 0; i < in.page_rows.size(); ++i) {
    const dbf::Row page = in.vok1.row(in.page_rows[i]);
    for (const uint32_t group : in.counts->shifts_of(in.page_numbers[i])) {
      if (in.counts->count(group) != page.integer(tot_reg))
        out.add(page, in.counts->count(group), *in.establishments, cod_2000);
    }
  }
  out.commit(session);
  session.current_table.clear();
  show_progress(session, "97%");
  show_progress(session, "100%");
}

}  // namespace

void write_dni(Session& session) {
  const State& s = session.state;
  const dbf::Table working = open_read_only(session, s.rutacalidad, dbf_name(s.nombrevoka));
  const StandardColumns standard(working, s.campos_estandar);
  const SelectedRows persons = select_persons(working);
  const std::span<const Selected> selected = persons.all();
  const std::vector<uint8_t> marks = mark_incoherent(selected);
  write_selection(session, host(session, s.rutacalidad + "DNI.dbf"), standard, working, selected, marks, true);
  const fs::path edad1 = host(session, s.rutacalidad + "DNI_Edad1.dbf");
  // The selection is left beside an empty DNI only: nothing reads it otherwise.
  if (std::find(marks.begin(), marks.end(), 1) == marks.end())
    write_selection(session, edad1, standard, working, selected, marks, false);
  else
    dbf::erase_table(edad1);
  session.current_table.clear();
  show_progress(session, "95%");
}

void write_validacion(Session& session) {
  session.ui.status("Realizando validacion VOK1 vs VOKA...");
  write_validacion_rows(session, *read_validacion_input(session));
}

void write_dni_and_validacion(Session& session) {
  const State& s = session.state;
  const fs::path voka = host(session, s.rutacarpetaanios + dbf_name(s.nombrevoka)),
                 vok1 = host(session, s.rutacarpetaanios + dbf_name(s.nombrevok1)),
                 backup = host(session, s.rutaestablecimientos + "backup.dbf");
  // Read on a thread of its own, touching nothing of the session; when it fails, the
  // input is read again after DNI as write_validacion reads it, and its error told so.
  std::future<std::unique_ptr<ValidacionInput>> reading = std::async(std::launch::async, [&] {
    return std::make_unique<ValidacionInput>(dbf::Table::open(voka, dbf::Access::ReadOnly),
                                             dbf::Table::open(vok1, dbf::Access::ReadOnly),
                                             dbf::Table::open(backup, dbf::Access::ReadOnly));
  });
  std::unique_ptr<ValidacionInput> input;
  try {
    write_dni(session);
  } catch (...) {
    reading.wait();
    throw;
  }
  session.ui.status("Realizando validacion VOK1 vs VOKA...");
  try {
    input = reading.get();
  } catch (...) {
    input = read_validacion_input(session);
  }
  write_validacion_rows(session, *input);
}

}  // namespace vok::quilmaro
