/*
 * Finds a page's row number from its key by binary search in a sorted array. The constructor reads
 * the live rows once and sorts them; find() relies on that order and on the same byte comparison,
 * so the two must change together.
 */
#include "talvero/import/monthly/page_index.h"

#include <algorithm>
#include <cstring>

namespace vok::talvero {

PageIndex::KeyFields::KeyFields(const dbf::Table& table)
    : cod_2000(table.field("cod_2000")),
      ano(table.field("ano")),
      mes(table.field("mes")),
      nom_lote(table.field("nom_lote")),
      num_pag(table.field("num_pag")) {}

// Page and care rows must both build their keys here, or equal values could differ in their bytes.
reg::PageKey PageIndex::KeyFields::key(const dbf::Row& row) const {
  return reg::page_key(row.text(cod_2000), row.integer(ano), row.integer(mes), row.text(nom_lote),
                       row.integer(num_pag));
}

PageIndex::PageIndex(const dbf::Table& pages) {
  const KeyFields fields(pages);
  entries_.reserve(pages.record_count());
  pages.scan([&](const dbf::Row& row) { entries_.emplace_back(fields.key(row), row.recno()); });
  // Row numbers break ties, so equal keys stay in file order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    const int c = compare(a.first, b.first);
    return c < 0 || (c == 0 && a.second < b.second);
  });
}

// The length of `a` is used for both, so the two key texts must be equally long.
int PageIndex::compare(const reg::PageKey& a, const reg::PageKey& b) {
  return std::memcmp(a.text.data(), b.text.data(), a.text.size());
}

std::optional<uint32_t> PageIndex::find(const reg::PageKey& key) const {
  // Stops at the first entry not below the key: with the same key in rows 4 and 9, that is row 4.
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const Entry& entry, const reg::PageKey& k) { return compare(entry.first, k) < 0; });
  // The search also stops at a larger key when this one is absent, so equality is tested; the end
  // must be ruled out before it is read.
  if (at == entries_.end() || compare(at->first, key) != 0) return std::nullopt;
  return at->second;
}

}  // namespace vok::talvero
