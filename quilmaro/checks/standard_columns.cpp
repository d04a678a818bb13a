#include "quilmaro/checks/standard_columns.h"

#include <algorithm>

#include "platform/dbf/compare.h"

namespace vok::quilmaro {

StandardColumns::StandardColumns(const dbf::Table& working, const std::string& campos_estandar) : working_(working) {
  size_t start = 0;
  while (start <= campos_estandar.size()) {
    const size_t comma = std::min(campos_estandar.find(',', start), campos_estandar.size());
    const std::string_view name = dbf::trim(std::string_view(campos_estandar).substr(start, comma - start));
    if (!name.empty()) fields_.push_back(working.field(name));
    start = comma + 1;
  }
}

std::vector<dbf::FieldDef> StandardColumns::defs(const std::vector<dbf::FieldDef>& extra, bool keep_nulls) const {
  std::vector<dbf::FieldDef> out;
  for (const dbf::Field& f : fields_) {
    dbf::FieldDef def = working_.fields()[f.index];
    def.nullable = keep_nulls && def.nullable;
    out.push_back(def);
  }
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

std::vector<xbase::ColumnCopy> StandardColumns::copies(const dbf::Table& dest) const {
  std::vector<xbase::ColumnCopy> out;
  for (size_t i = 0; i < fields_.size(); ++i) out.emplace_back(working_, fields_[i], dest, dest.field(i));
  return out;
}

}  // namespace vok::quilmaro
