#pragma once
// The two files of one local catalog, <name>.dbf and <name>.idx in Datos\, replaced
// together within a transaction: the new ones are written beside the old ones and put in
// their place when the transaction commits, so an error or a crash halfway leaves the old
// catalog in place.

#include <filesystem>
#include <string_view>

#include "platform/dbf/transaction.h"

namespace vok::talvero {

class CatalogFiles {
 public:
  // The catalog `name` of the folder `datos`, replaced in `transaction`; existing files
  // keep the spelling they have on disk, new ones are spelled <name>.dbf and <name>.idx.
  // Throws dbf::TableError when the transaction's journal can't be written.
  CatalogFiles(const std::filesystem::path& datos, std::string_view name, dbf::Transaction& transaction);

  // Where the new table and its index are to be written (beside the old ones).
  const std::filesystem::path& new_table() const { return new_table_; }
  const std::filesystem::path& new_index() const { return new_index_; }
  const std::filesystem::path& table() const { return table_; }
  const std::filesystem::path& index() const { return index_; }

 private:
  std::filesystem::path table_, index_, new_table_, new_index_;
};

}  // namespace vok::talvero
