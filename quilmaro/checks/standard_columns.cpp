/*
 * Resolves a comma-separated list of field names against the working table and carries those
 * fields into result tables. The definitions come first: the destination is created from them, and
 * its leading columns must keep their order, because the copies pair fields by position. Row
 * copying merges neighbouring plain fields into single memory moves and leaves the rest to
 * per-column copies.
 */
#include "quilmaro/checks/standard_columns.h"

#include <algorithm>
#include <cstring>

#include "platform/dbf/compare.h"

namespace vok::quilmaro {

RowCopy::RowCopy(const dbf::Table& source, const dbf::Table& dest, const std::vector<Pair>& pairs) {
  const auto reads = [&](uint32_t offset, uint32_t length) {
    if (length == 0) return;
    // An empty range is 0 to 0, so the first field sets the start itself; a minimum with 0 would
    // stretch a field at 40 to 48 into 0 to 48.
    read_from_ = read_to_ > read_from_ ? std::min(read_from_, offset) : offset;
    read_to_ = std::max(read_to_, offset + length);
  };
  for (const auto& [from, to] : pairs) {
    reads(from.offset, from.length);
    const std::optional<dbf::Field> nulls = source.null_flags_field();
    if (from.null_bit >= 0 && nulls) reads(nulls->offset, nulls->length);
    if (from.null_bit >= 0 || to.null_bit >= 0 || from.length != to.length) {
      others_.emplace_back(source, from, dest, to);
      continue;
    }
    // A run grows only if the field follows it in both tables: source 1 to 4 then 4 to 9 merges
    // only when the destination offsets are adjacent too.
    if (!runs_.empty() && runs_.back().from + runs_.back().length == from.offset &&
        runs_.back().to + runs_.back().length == to.offset)
      runs_.back().length += from.length;
    else
      runs_.push_back({from.offset, to.offset, from.length});
  }
}

void RowCopy::copy(const dbf::Row& row, dbf::RecordBuffer& out) const {
  char* dest = out.bytes().data();
  for (const Run& r : runs_) std::memcpy(dest + r.to, row.data() + r.from, r.length);
  for (const xbase::ColumnCopy& c : others_) c.copy(row, out);
}

StandardColumns::StandardColumns(const dbf::Table& working, const std::string& campos_estandar) : working_(working) {
  size_t start = 0;
  // An empty list or a trailing comma gives an empty name, which is skipped.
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

RowCopy StandardColumns::row_copy(const dbf::Table& dest) const {
  std::vector<RowCopy::Pair> pairs;
  for (size_t i = 0; i < fields_.size(); ++i) pairs.emplace_back(fields_[i], dest.field(i));
  return RowCopy(working_, dest, pairs);
}

}  // namespace vok::quilmaro
