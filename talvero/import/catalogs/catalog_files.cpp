/*
 * Resolves the .dbf and .idx paths of one catalog and has the same transaction supply a
 * replacement for both, so table and index change together.
 */
#include "talvero/import/catalogs/catalog_files.h"

#include <string>

#include "platform/files/resolve.h"

namespace vok::talvero {

CatalogFiles::CatalogFiles(const std::filesystem::path& datos, std::string_view name, dbf::Transaction& transaction)
    : table_(files::resolve(datos / (std::string(name) + ".dbf"))),
      index_(files::resolve(datos / (std::string(name) + ".idx"))),
      new_table_(transaction.replacement(table_)),
      new_index_(transaction.replacement(index_)) {}

}  // namespace vok::talvero
