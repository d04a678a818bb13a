/*
 * Joins two tables by scanning one and looking up each row's encoded key among the sorted keys of
 * the other. A right join scans the right table, every other kind the left, so the output follows
 * the scanned side. Each match yields one output row, filled column by column from the two source
 * rows. In an outer join a scanned row without a match is written once, with the other side's
 * columns set empty.
 */
#include "platform/xbase/join.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/xbase/sorted_keys.h"
#include "platform/xbase/table_writer.h"

namespace vok::xbase {

namespace {

// The key encoders of both sides, built so that matching keys encode to equal bytes.
struct KeyEncoders {
  KeyEncoder left;
  KeyEncoder right;
};

KeyEncoders key_encoders(const dbf::Table& left, const dbf::Table& right, const JoinOptions& options) {
  KeyEncoders enc{KeyEncoder(left), KeyEncoder(right)};
  for (const JoinKey& k : options.keys) {
    const dbf::Field lf = left.field(k.left);
    const dbf::Field rf = right.field(k.right);
    // Lookups compare encoded bytes, so fields of different kinds are refused before any key is
    // encoded.
    if (KeyEncoder::kind_of(lf.type) != KeyEncoder::kind_of(rf.type))
      throw dbf::TableError(left.path(), fmt::format("el campo clave {} (tipo {}) no se puede comparar con {} (tipo {}) de {}",
                                                     k.left, lf.type, k.right, rf.type, right.path().string()));
    // Blank-padding both to the wider width ignores trailing blanks; cutting both to the
    // narrower compares as far as the shorter reaches.
    const uint16_t width = options.match == TextMatch::Exact ? std::max(lf.length, rf.length)
                                                             : std::min(lf.length, rf.length);
    // Both sides get the same width: for fields of 5 and 8 bytes, Exact uses 8 and the other
    // accepted mode uses 5.
    enc.left.add(lf, false, width);
    enc.right.add(rf, false, width);
  }
  return enc;
}

// One output column: where it comes from and how it is written.
struct OutputColumn {
  JoinSide side;
  ColumnCopy copy;
};

std::vector<dbf::FieldDef> output_fields(const dbf::Table& left, const dbf::Table& right, const JoinOptions& options,
                                         JoinSide optional_side, bool outer) {
  std::vector<dbf::FieldDef> defs;
  for (const JoinColumn& c : options.columns) {
    const dbf::Table& t = c.side == JoinSide::Left ? left : right;
    dbf::FieldDef def = t.fields()[t.field(c.field).index];
    if (!c.name.empty()) def.name = c.name;
    // Unmatched rows have no value for these columns, so they become nullable even where the
    // source field is not. `def` is a copy; the source table's definition stays as it was.
    if (outer && c.side == optional_side) def.nullable = true;
    defs.push_back(std::move(def));
  }
  return defs;
}

}  // namespace

uint32_t join_to(const dbf::Table& left, const dbf::Table& right, const JoinOptions& options,
                 const std::filesystem::path& dest) {
  // The options are checked before the writer is created, so a bad request throws without starting
  // an output table.
  if (options.keys.empty()) throw std::invalid_argument(fmt::format("join into {}: no key fields", dest.string()));
  if (options.columns.empty()) throw std::invalid_argument(fmt::format("join into {}: no columns", dest.string()));
  if (options.match == TextMatch::RightLength)
    throw std::invalid_argument(fmt::format("join into {}: keys match exactly or as far as the shorter reaches",
                                            dest.string()));

  const bool outer = options.kind != JoinKind::Inner;
  // An inner join also gets Left here; `outer` alone decides whether unmatched rows are written.
  const JoinSide outer_side = options.kind == JoinKind::Right ? JoinSide::Right : JoinSide::Left;
  const JoinSide inner_side = outer_side == JoinSide::Left ? JoinSide::Right : JoinSide::Left;
  const dbf::Table& driving = outer_side == JoinSide::Left ? left : right;
  const dbf::Table& probed = outer_side == JoinSide::Left ? right : left;

  KeyEncoders enc = key_encoders(left, right, options);
  // These references point into `enc`, which must therefore live until the scan has finished.
  const KeyEncoder& driving_key = outer_side == JoinSide::Left ? enc.left : enc.right;
  const KeyEncoder& probed_key = outer_side == JoinSide::Left ? enc.right : enc.left;
  // Null keys are left out here and skipped again on the scanned side, so a null never matches,
  // not even another null.
  const SortedKeys matches(probed, probed_key, /*skip_null_keys=*/true);

  TableWriter writer(dest, output_fields(left, right, options, inner_side, outer),
                     {.format = dbf::Format::FoxPro, .codepage = left.codepage()});
  const dbf::Table& out = writer.table();
  std::vector<OutputColumn> columns;
  for (size_t i = 0; i < options.columns.size(); ++i) {
    const JoinColumn& c = options.columns[i];
    const dbf::Table& t = c.side == JoinSide::Left ? left : right;
    columns.push_back({c.side, ColumnCopy(t, t.field(c.field), out, out.field(i))});
  }

  // One buffer, sized once to the encoded key and overwritten for each scanned row.
  std::string key(driving_key.width(), ' ');
  auto write = [&](const dbf::Row& outer_row, const dbf::Row* inner_row) {
    dbf::RecordBuffer& record = writer.blank_row();
    for (const OutputColumn& c : columns) {
      if (c.side == outer_side)
        c.copy.copy(outer_row, record);
      else if (inner_row)
        c.copy.copy(*inner_row, record);
      else
        c.copy.set_empty(record);
    }
    writer.append(record);
  };

  driving.scan([&](const dbf::Row& row) {
    // The empty range sends a row with a null key down the same path as one without a match: an
    // outer join keeps it, an inner join drops it.
    std::pair<size_t, size_t> range{0, 0};
    if (!driving_key.any_null(row)) {
      driving_key.encode(row, key.data());
      range = matches.equal_range(key);
    }
    if (range.first == range.second) {
      if (outer) write(row, nullptr);
      return;
    }
    // Duplicate keys multiply: two scanned rows that each match three give six output rows, so the
    // result can be larger than either table.
    for (size_t i = range.first; i < range.second; ++i) {
      const dbf::Row other = probed.row(matches.row_at(i));
      write(row, &other);
    }
  });
  // Reached only when the whole scan has succeeded; an exception on the way leaves the output
  // uncommitted.
  writer.commit();
  return writer.rows();
}

}  // namespace vok::xbase
