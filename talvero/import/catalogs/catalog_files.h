#pragma once
// The two files of one local catalog, <name>.dbf and <name>.idx in Datos\, replaced
// together: the new ones are written beside the old ones and renamed over them only once
// both are complete, so an error or a crash halfway leaves the old catalog in place.

#include <filesystem>
#include <string_view>

namespace vok::talvero {

class CatalogFiles {
 public:
  // The catalog `name` of the folder `datos`; existing files keep the spelling they have
  // on disk, new ones are spelled <name>.dbf and <name>.idx.
  CatalogFiles(const std::filesystem::path& datos, std::string_view name);
  CatalogFiles(const CatalogFiles&) = delete;
  CatalogFiles& operator=(const CatalogFiles&) = delete;
  // Without commit(), removes the new files; the old ones stay as they were.
  ~CatalogFiles();

  // Where the new table and its index are to be written (beside the old ones).
  const std::filesystem::path& new_table() const { return new_table_; }
  const std::filesystem::path& new_index() const { return new_index_; }
  const std::filesystem::path& table() const { return table_; }
  const std::filesystem::path& index() const { return index_; }

  // Puts the new files in place of the old ones. The old index goes first, so that a crash
  // between the renames leaves a table without index (which the start sends to the
  // rebuild), never a table with an index of other rows.
  // REQUIRES: both new files are complete and closed. Throws files::FileError.
  void commit();

 private:
  std::filesystem::path table_, index_, new_table_, new_index_;
  bool committed_ = false;
};

}  // namespace vok::talvero
