/*
 * Finds the month's records whose whole line occurs more than once and writes them, group by
 * group, to a result table. LineKey turns a record and its page into a fixed-width byte string;
 * find_repeated_keys groups the records by those strings, and write_duplicados copies the groups
 * out with the page, DISA and establishment fields. Duplicados runs the two in that order without
 * a session and returns the groups, which show_duplicate_counts can then turn into status texts.
 */
#include "quilmaro/checks/duplicados.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/dbf/compare.h"
#include "platform/xbase/table_writer.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// The page fields a listed record carries, after its own and the DISA's number.
constexpr std::string_view kPageColumns[] = {"mt", "st", "esta_pag", "codif", "flagenvio", "cod_servsa", "plaza"};
constexpr std::string_view kBackupColumns[] = {"cod_disa", "cod_red", "cod_mic"};
// The record's own fields that the page's take the place of.
constexpr std::string_view kReplacedByPage[] = {"mt", "st"};

constexpr size_t kNumberWidth = 10;  // numbers in the line key: right-aligned, ten characters

// The line key of a record and its page: every part at full width, so that two keys are
// equal only when every part is.
class LineKey {
 public:
  // The order of the parts is the order of the groups in the result, since the groups come in key
  // order: establishment first, then date. A field not added here doesn't keep two lines apart.
  LineKey(const dbf::Table& records, const dbf::Table& pages) {
    text(records, "cod_2000");
    for (const char* name : {"ano", "mes", "dia"}) number(records, name);
    for (const char* name : {"fichafam", "cod_dpto", "cod_prov", "cod_dist"}) text(records, name);
    number(records, "edad");
    for (const char* name : {"tip_edad", "sexo", "establec", "servicio"}) text(records, name);
    for (int k = 1; k <= 6; ++k)
      for (const char* name : {"diagnost", "labconf", "codigo"}) text(records, fmt::format("{}{}", name, k));
    // mt is taken from the page, not the record, so the part is added by hand with the page mark
    // set and its width counted here; width() must equal what encode writes.
    parts_.push_back({pages.field("mt"), true, false});
    width_ += pages.field("mt").length;
    for (const char* name : {"dni", "fi", "et"}) text(records, name);
  }

  size_t width() const { return width_; }

  // `page` is the page row's bytes, or null for a record without a page (blank shift).
  void encode(const char* record, const char* page, char* out) const {
    for (const Part& part : parts_) {
      if (part.number) {
        // The value is read and written anew, so that two spellings of one number, such as "5" and
        // "05", give the same key bytes.
        put_number(dbf::Row(record, 0).integer(part.field), out);
        out += kNumberWidth;
        continue;
      }
      const char* from = part.page ? page : record;
      if (from)
        std::memcpy(out, from + part.field.offset, part.field.length);
      else
        std::memset(out, ' ', part.field.length);
      out += part.field.length;
    }
  }

 private:
  struct Part {
    dbf::Field field;
    bool page;
    bool number;
  };

  void text(const dbf::Table& table, std::string_view name) {
    parts_.push_back({table.field(name), false, false});
    width_ += parts_.back().field.length;
  }
  void number(const dbf::Table& table, std::string_view name) {
    parts_.push_back({table.field(name), false, true});
    width_ += kNumberWidth;
  }
  // As str(value, 10) writes an integer.
  static void put_number(int64_t value, char* out) {
    std::memset(out, ' ', kNumberWidth);
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic because negating the lowest int64_t would
    // overflow. Digits are filled from the right: -5 gives eight blanks and "-5", and 0 gives nine
    // blanks and "0" because the loop runs at least once.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    size_t i = kNumberWidth;
    do {
      out[--i] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && i > 0);
    if (negative && i > 0) out[--i] = '-';
  }

  std::vector<Part> parts_;
  size_t width_ = 0;
};

void count_repeats(Session& session, size_t repeats, std::string_view table) {
  for (size_t n = 1; n <= repeats; ++n)
    session.ui.status(fmt::format("Se van hallando {} registros duplicados en {}.", n, table));
}

bool replaced_by_page(std::string_view name) {
  return std::any_of(std::begin(kReplacedByPage), std::end(kReplacedByPage),
                     [&](std::string_view r) { return dbf::same_field_name(r, name); });
}

// The first page of the record's page key, which the search joins against; null when none.
const char* page_of(const MonthJoin& month, uint32_t recno) {
  // Values from kDeleted up stand for no page. For a repeated page key the front of the list is
  // used, so each record meets one page at most and is not multiplied.
  const uint32_t key = month.record_key(recno);
  if (key >= MonthJoin::kDeleted) return nullptr;
  return month.pages().row(month.pages_of(key).front()).data();
}

// The listed records: non-exempt records whose line occurs twice or more, grouped by line,
// the groups in line-key order and each group in file order.
xbase::RepeatedKeys find_repeated_lines(const MonthJoin& month) {
  const dbf::Table& records = month.records();
  const LineKey line_key(records, month.pages());
  const dbf::Field fichafam = records.field("fichafam"), dni = records.field("dni");
  return xbase::find_repeated_keys(records.record_count(), line_key.width(), [&](uint32_t r, char* key) {
    const dbf::Row row = records.row(r);
    // Returning false keeps the record out of the groups, so a deleted or exempt line is neither
    // listed nor makes another line a repeat.
    if (row.deleted() || exempt_from_duplicates(row.text(fichafam), row.text(dni))) return false;
    line_key.encode(row.data(), page_of(month, r), key);
    return true;
  });
}

void write_duplicados(const MonthJoin& month, int64_t disa, const dbf::Table& backup, const xbase::RepeatedKeys& listed,
                      const fs::path& dest) {
  const dbf::Table& records = month.records();
  std::vector<dbf::FieldDef> defs;
  std::vector<dbf::Field> own;
  // defs and own grow together, so own[i] is output field i; the positions computed below rely on
  // the order own fields, disa, page fields, dup, backup fields.
  for (size_t i = 0; i < records.fields().size(); ++i) {
    if (replaced_by_page(records.fields()[i].name)) continue;
    defs.push_back(records.fields()[i]);
    own.push_back(records.field(i));
  }
  defs.push_back(dbf::FieldDef::numeric("disa", 2));
  for (const dbf::FieldDef& d : defs_of(month.pages(), kPageColumns)) defs.push_back(d);
  defs.push_back(dbf::FieldDef::numeric("dup", 1));
  for (const dbf::FieldDef& d : defs_of(backup, kBackupColumns)) defs.push_back(d);
  for (dbf::FieldDef& d : defs) d.nullable = false;

  // A result table, remade by any "OK" that finds it not whole: not flushed to the disk.
  xbase::TableWriter writer(dest, defs,
                            {.format = dbf::Format::DBase3, .codepage = records.codepage(),
                             .durability = dbf::Durability::Never});
  const dbf::Table& out = writer.table();
  RowCopy record_copy, page_copy, backup_copy;
  for (size_t i = 0; i < own.size(); ++i) record_copy.add(own[i], out.field(i));
  const size_t disa_at = own.size();
  for (size_t j = 0; j < std::size(kPageColumns); ++j)
    page_copy.add(month.pages().field(kPageColumns[j]), out.field(disa_at + 1 + j));
  const size_t dup_at = disa_at + 1 + std::size(kPageColumns);
  for (size_t j = 0; j < std::size(kBackupColumns); ++j)
    backup_copy.add(backup.field(kBackupColumns[j]), out.field(dup_at + 1 + j));

  // Two ready rows that differ only in dup. Each output row starts as a copy of one of them, so
  // fields that no page or establishment fills stay blank.
  dbf::RecordBuffer first = out.blank_record();
  first.set_integer(out.field(disa_at), disa);
  dbf::RecordBuffer later = first;
  first.set_integer(out.field(dup_at), 1);
  later.set_integer(out.field(dup_at), 0);

  const dbf::Field record_code = records.field("cod_2000"), backup_code = backup.field("cod_estab");
  // The two codes may differ in width, so they are compared over the shorter one.
  const TextKeyLookup establishments(backup, backup_code, std::min(record_code.length, backup_code.length));
  BlockAppender rows(writer);
  for (size_t g = 0; g < listed.groups(); ++g) {
    const std::string* model = &first.bytes();
    for (const uint32_t r : listed.group(g)) {
      const dbf::Row record = records.row(r);
      const char* page = page_of(month, r);
      // Each call appends a row, so a record with two backup rows for its establishment is written
      // twice.
      const auto fill = [&] {
        char* row = rows.next(*model);
        record_copy.apply(record.data(), row);
        if (page) page_copy.apply(page, row);
        return row;
      };
      const auto found = establishments.find(record.text(record_code));
      if (found.empty()) fill();
      for (const uint32_t b : found) backup_copy.apply(backup.row(b).data(), fill());
      // Changed only after all rows of the group's first record, so each of them keeps dup 1.
      model = &later.bytes();
    }
  }
  rows.flush();
  writer.commit();
}

}  // namespace

bool exempt_from_duplicates(std::string_view fichafam, std::string_view dni) {
  const std::string_view trimmed = dbf::trim(fichafam);
  for (const std::string_view sheet : {"APP", "AMS", "AAA"})
    if (trimmed.starts_with(sheet)) return true;
  char buffer[4];
  const std::string_view family = dbf::remove_blanks(fichafam, buffer);
  // A placeholder has two or three characters once its blanks are gone: "s / n" becomes "S/N". The
  // size test also keeps the copy below within upper.
  if (family.size() < 2 || family.size() > 3) return false;
  char upper[3] = {};
  for (size_t i = 0; i < family.size(); ++i)
    upper[i] = (family[i] >= 'a' && family[i] <= 'z') ? static_cast<char>(family[i] - 'a' + 'A') : family[i];
  const std::string_view placeholder(upper, family.size());
  if (placeholder != "SN" && placeholder != "S/H" && placeholder != "S/N" && placeholder != "SF" && placeholder != "SH")
    return false;
  if (dbf::is_blank(dni)) return true;
  const std::string_view head = dni.substr(0, 12);
  return head == "PER199999999" || head == "PER100000000" || head == "PER111111111";
}

xbase::RepeatedKeys Duplicados(const MonthJoin& month, int64_t disa, const dbf::Table& backup, const fs::path& dest) {
  xbase::RepeatedKeys listed = find_repeated_lines(month);
  write_duplicados(month, disa, backup, listed, dest);
  return listed;
}

void show_duplicate_counts(Session& session, const MonthJoin& month, const xbase::RepeatedKeys& listed) {
  uint32_t live_pages = 0, page_keys = 0;
  for (uint32_t p = 0; p < month.pages().record_count(); ++p) {
    const uint32_t key = month.page_key(p);
    // page_keys becomes the highest live key plus one, so a deleted page must not enter it. Keys
    // 0, 1, 1, 2 give 4 live pages and 3 keys, hence 1 repeat.
    if (key == MonthJoin::kDeleted) continue;
    ++live_pages;
    page_keys = std::max(page_keys, key + 1);
  }
  count_repeats(session, live_pages - page_keys, "VOK1");
  // The first record of a group is not a repeat: groups of 2 and 3 records give 5 - 2 = 3.
  count_repeats(session, listed.rows.size() - listed.groups(), "VOKA");
}

}  // namespace vok::quilmaro
