#pragma once
// The join of a month's care records to their page records: the page table's live rows
// held in memory in page-key order, built once per pass over the month.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"
#include "register/encoders.h"

namespace vok::talvero {

class PageIndex {
 public:
  // Reads the page key (cod_2000, ano, mes, nom_lote, num_pag) of every live row of
  // `pages`. Throws dbf::TableError naming the table when a key field is missing.
  explicit PageIndex(const dbf::Table& pages);

  // The page row of this key: the first in file order when the key occurs twice, as a
  // relation finds it; nullopt when no page has the key.
  std::optional<uint32_t> find(const reg::PageKey& key) const;

  // The key of a care or page row, with the key fields of its own table.
  struct KeyFields {
    explicit KeyFields(const dbf::Table& table);
    reg::PageKey key(const dbf::Row& row) const;
    dbf::Field cod_2000, ano, mes, nom_lote, num_pag;
  };

 private:
  using Entry = std::pair<reg::PageKey, uint32_t>;
  static int compare(const reg::PageKey& a, const reg::PageKey& b);  // byte by byte

  std::vector<Entry> entries_;  // key order, ties in file order
};

}  // namespace vok::talvero
