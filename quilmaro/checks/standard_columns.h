#pragma once
// The 48 standard fields of the working record table (campos_estandar), as the leading
// columns of a result table made from its rows.

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/table_writer.h"

namespace vok::quilmaro {

class StandardColumns {
 public:
  // The fields of `working` named in `campos_estandar` (names joined by commas), in that
  // order. Throws dbf::TableError naming a field the table lacks. `working` must outlive this.
  StandardColumns(const dbf::Table& working, const std::string& campos_estandar);

  // The result table's fields: the standard ones with the working table's types and widths,
  // then `extra`. Null flags are kept only with `keep_nulls` (a plain dBASE III table has none).
  std::vector<dbf::FieldDef> defs(const std::vector<dbf::FieldDef>& extra, bool keep_nulls = false) const;

  // The copies of the standard fields into the leading columns of `dest`.
  std::vector<xbase::ColumnCopy> copies(const dbf::Table& dest) const;

  size_t size() const { return fields_.size(); }

 private:
  const dbf::Table& working_;
  std::vector<dbf::Field> fields_;
};

}  // namespace vok::quilmaro
