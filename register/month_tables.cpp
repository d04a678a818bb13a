/*
 * Opens a month's two tables and joins care records to their page records. MonthTables marks both
 * files, opens them, then indexes the page table by page key; page_of builds the same key from a
 * care record and looks it up. Both sides go through KeyFields and page_key, so their keys compare
 * byte for byte.
 */
#include "register/month_tables.h"

#include <algorithm>
#include <cstring>

#include "register/marker.h"
#include "register/tables.h"

namespace vok::reg {
namespace {

// The fields of `layout` as expected, the widths of `open_widths` left free.
std::vector<ExpectedField> expected_fields(const std::vector<dbf::FieldDef>& layout,
                                           std::initializer_list<std::string_view> open_widths) {
  std::vector<ExpectedField> out;
  for (const dbf::FieldDef& def : layout)
    out.push_back({def, std::find(open_widths.begin(), open_widths.end(), def.name) == open_widths.end()});
  return out;
}

}  // namespace

std::optional<std::string> voka_layout_refusal(const dbf::Table& voka, std::string_view shown) {
  // Built on the first call and kept for later ones.
  static const std::vector<ExpectedField> expected = expected_fields(voka_fields(), {"esta_reg", "st"});
  return layout_refusal(voka, shown, expected, true);
}

std::optional<std::string> vok1_layout_refusal(const dbf::Table& vok1, std::string_view shown) {
  static const std::vector<ExpectedField> expected =
      expected_fields(vok1_fields(), {"tot_reg", "mt", "st", "esta_pag", "codif", "flagenvio"});
  return layout_refusal(vok1, shown, expected, false);
}

MonthMarker::MonthMarker(const MonthFiles& files, MarkerJournal& journal) {
  // If marking the second table throws, this destructor doesn't run, but the member already filled
  // is still destroyed, which ends the first table's marking.
  pages_.emplace(files.vok1, journal);
  records_.emplace(files.voka, journal);
}

MonthMarker::~MonthMarker() {
  // Explicit resets fix the order, vok1 before voka, whatever the order of the members.
  pages_.reset();
  records_.reset();
}

PageIndex::KeyFields::KeyFields(const dbf::Table& table)
    : cod_2000(table.field("cod_2000")),
      ano(table.field("ano")),
      mes(table.field("mes")),
      nom_lote(table.field("nom_lote")),
      num_pag(table.field("num_pag")) {}

PageKey PageIndex::KeyFields::key(const dbf::Row& row) const {
  return page_key(row.text(cod_2000), row.integer(ano), row.integer(mes), row.text(nom_lote), row.integer(num_pag));
}

PageIndex::PageIndex(const dbf::Table& pages) {
  const KeyFields fields(pages);
  entries_.reserve(pages.record_count());
  pages.scan([&](const dbf::Row& row) { entries_.emplace_back(fields.key(row), row.recno()); });
  // Row numbers break ties, so equal keys stay in file order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    // std::sort isn't stable, so the row number has to be part of the comparison.
    const int c = compare(a.first, b.first);
    return c < 0 || (c == 0 && a.second < b.second);
  });
}

int PageIndex::compare(const PageKey& a, const PageKey& b) {
  // Keys have one fixed length and are compared as raw bytes. The sort and the search must share
  // this order, or find would miss entries.
  return std::memcmp(a.text.data(), b.text.data(), a.text.size());
}

std::optional<uint32_t> PageIndex::find(const PageKey& key) const {
  // Lands on the first entry not below the key, so of several pages with one key the lowest row
  // number wins: rows 4 and 9 give 4.
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& entry, const PageKey& k) { return compare(entry.first, k) < 0; });
  if (at == entries_.end() || compare(at->first, key) != 0) return std::nullopt;
  return at->second;
}

MonthRecordFields::MonthRecordFields(const dbf::Table& t)
    : key(t),
      num_reg(t.field("num_reg")),
      dia(t.field("dia")),
      fichafam(t.field("fichafam")),
      cod_dpto(t.field("cod_dpto")),
      cod_prov(t.field("cod_prov")),
      cod_dist(t.field("cod_dist")),
      edad(t.field("edad")),
      tip_edad(t.field("tip_edad")),
      sexo(t.field("sexo")),
      establec(t.field("establec")),
      servicio(t.field("servicio")),
      mt(t.field("mt")),
      dni(t.field("dni")),
      fi(t.field("fi")),
      et(t.field("et")),
      slots(t) {}

MonthTables::MonthTables(const MonthFiles& files, MarkerJournal& journal)
    : marker_(files, journal),
      pages_(dbf::Table::open(files.vok1, dbf::Access::Shared)),
      records_(dbf::Table::open(files.voka, dbf::Access::Shared)),
      fields_(records_),
      page_index_(pages_),
      page_rows_(pages_.rows_bytes(0, pages_.record_count())),
      plaza_(pages_.field("plaza")),
      cod_servsa_(pages_.field("cod_servsa")) {
  const PageIndex::KeyFields& k = fields_.key;
  // The smallest byte range of a record that covers all five key fields. Other fields lying inside
  // it do no harm: a difference there only costs page_of another search.
  key_begin_ = std::min({k.cod_2000.offset, k.ano.offset, k.mes.offset, k.nom_lote.offset, k.num_pag.offset});
  for (const dbf::Field& f : {k.cod_2000, k.ano, k.mes, k.nom_lote, k.num_pag})
    key_end_ = std::max<size_t>(key_end_, f.offset + f.length);
}

MonthTables::Page MonthTables::page_of(const dbf::Row& row, Join& join) const {
  const std::string_view key_bytes(row.data() + key_begin_, key_end_ - key_begin_);
  // Successive records of one page repeat these bytes, so the last result is reused, a key without
  // a page included. A Join holds a row number of this page table and can't be carried over to
  // another MonthTables.
  if (join.key_bytes.empty() || key_bytes != join.key_bytes) {
    join.key_bytes.assign(key_bytes);
    join.page = page_index_.find(fields_.key.key(row));
  }
  if (!join.page) return {};
  // Rows count from 0 in the block read by the constructor; the cast widens the product before it
  // is formed.
  const dbf::Row page_row(page_rows_.data() + static_cast<size_t>(*join.page) * pages_.record_length(), *join.page);
  return {page_row.text(plaza_), page_row.text(cod_servsa_)};
}

}  // namespace vok::reg
