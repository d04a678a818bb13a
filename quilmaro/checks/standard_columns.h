#pragma once
// The 48 standard fields of the working record table (campos_estandar), as the leading
// columns of a result table made from its rows.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/table_writer.h"

namespace vok::quilmaro {

// Copies of fields of a source row into a record of another table, each pair of the same
// type and width. Fields without null flags that lie side by side in both tables are copied
// as one run of bytes: result rows copy dozens of fields each, millions of times.
class RowCopy {
 public:
  using Pair = std::pair<dbf::Field, dbf::Field>;  // a field of the source, one of the destination
  RowCopy(const dbf::Table& source, const dbf::Table& dest, const std::vector<Pair>& pairs);

  // The fields of `row` into `out`, as xbase::ColumnCopy copies each.
  void copy(const dbf::Row& row, dbf::RecordBuffer& out) const;
  // How many rows ahead of its turn a writer asks for the row it will copy.
  static constexpr size_t kPrefetchAhead = 8;
  // Asks the processor for the bytes copy() reads of `row`, some rows ahead of their turn:
  // result rows are copied from scattered source rows, each of which would wait on memory.
  void prefetch(const dbf::Row& row) const {
    for (uint32_t at = read_from_; at < read_to_; at += 64) __builtin_prefetch(row.data() + at);
    if (read_to_ > read_from_) __builtin_prefetch(row.data() + read_to_ - 1);
  }

 private:
  struct Run {
    uint32_t from, to, length;
  };
  std::vector<Run> runs_;
  std::vector<xbase::ColumnCopy> others_;  // the fields with null flags
  uint32_t read_from_ = 0, read_to_ = 0;   // the bytes of a source row that copy() reads
};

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
  // The same copies as one RowCopy.
  RowCopy row_copy(const dbf::Table& dest) const;

  size_t size() const { return fields_.size(); }
  // Whether `field`, of the working table, is one of the standard fields.
  bool holds(const dbf::Field& field) const {
    return std::any_of(fields_.begin(), fields_.end(), [&](const dbf::Field& f) { return f.index == field.index; });
  }

 private:
  const dbf::Table& working_;
  std::vector<dbf::Field> fields_;
};

}  // namespace vok::quilmaro
