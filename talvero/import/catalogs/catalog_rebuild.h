#pragma once
// One local catalog made anew from the register's data folder, and the index file of one
// shipped table; each replaced whole, or not at all, within the rebuild's transaction.

#include <filesystem>

#include "platform/dbf/transaction.h"
#include "talvero/framework/local_catalogs.h"
#include "talvero/state/session.h"

namespace vok::talvero {

enum class FixedRow {
  Written,  // the catalog's fixed first row, when it has one, comes before the source rows
  Omitted,  // only the source rows (the staff catalog after a monthly import)
};

// The register's source table of `catalog`, <folder>\<source>.dbf, as spelled on disk
// where it exists.
std::filesystem::path catalog_source(const std::filesystem::path& folder, const LocalCatalog& catalog);

// Makes `catalog` anew as Datos\<name>.dbf with its index file <name>.idx on its key: the
// fixed first row as `fixed_row` says, then one row per row of its source
// <_vmpathvokdat>\<source>.dbf (deleted rows skipped), in the order the catalog gives,
// each field filled as its Fill says. The new table takes the source's code page; a
// parent catalog is read as it stands in `transaction`.
// The source is opened and checked first: when it is missing, can't be read or lacks a
// field, the user is told in the status window (open_source_table) and false is returned,
// with the old catalog and its index untouched. Otherwise a work area holding the catalog
// is closed, both files are written beside the old ones and put in their place together
// when `transaction` commits (CatalogFiles), and the result is true.
// Throws files::FileError when _vmpathvokdat names a drive that is not mapped, and
// dbf::TableError when a source value can't be stored (a registry code that is no
// establishment number), when the parent catalog can't be read, or when a file can't be
// written; the transaction then leaves the old catalog as it was.
bool rebuild_catalog(Session& session, const LocalCatalog& catalog, dbf::Transaction& transaction,
                     FixedRow fixed_row = FixedRow::Written);

// Makes Datos\<table>.idx of a shipped table anew on its key, put in place when
// `transaction` commits; the rows are not touched. When the table is missing, can't be
// read or lacks a key field, the user is told as above and false is returned, the old
// index kept.
bool reindex_shipped_table(Session& session, const ShippedIndex& shipped, dbf::Transaction& transaction);

}  // namespace vok::talvero
