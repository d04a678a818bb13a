#include "talvero/import/catalogs/catalog_files.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/files/file_error.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

fs::path beside(const fs::path& file) { return fs::path(file.string() + ".~new"); }

// rename(2) replaces `to` in one step.
void rename_over(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw files::system_error(to, "can't put the new file in place", errno);
}

}  // namespace

CatalogFiles::CatalogFiles(const fs::path& datos, std::string_view name)
    : table_(files::resolve(datos / (std::string(name) + ".dbf"))),
      index_(files::resolve(datos / (std::string(name) + ".idx"))),
      new_table_(beside(table_)),
      new_index_(beside(index_)) {}

CatalogFiles::~CatalogFiles() {
  if (committed_) return;
  std::error_code ignored;
  fs::remove(new_table_, ignored);
  fs::remove(new_index_, ignored);
}

void CatalogFiles::commit() {
  files::remove_file(index_);
  rename_over(new_table_, table_);
  rename_over(new_index_, index_);
  committed_ = true;
}

}  // namespace vok::talvero
