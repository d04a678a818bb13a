#pragma once
// Joins two tables on a composite key into a new table, as queries join the
// register's record and page tables.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/text_match.h"

namespace vok::xbase {

enum class JoinKind {
  Inner,  // pairs of rows whose keys match
  Left,   // and every left row without a match, once
  Right,  // and every right row without a match, once
};

enum class JoinSide { Left, Right };

// One part of the key: a field of the left table and the field of the right table it
// must match. Both text, both numeric (N, F, I, B, Y), both dates or both logical.
struct JoinKey {
  std::string left;
  std::string right;
};

// An output column: a field of one side, under its own name or `name`.
struct JoinColumn {
  JoinSide side = JoinSide::Left;
  std::string field;
  std::string name = {};
};

struct JoinOptions {
  JoinKind kind = JoinKind::Inner;
  std::vector<JoinKey> keys;        // at least one
  std::vector<JoinColumn> columns;  // at least one, in output order
  // How key texts match: Exact (trailing blanks aside) or Shorter (as far as the
  // narrower of the two fields reaches; fields of equal width compare plainly).
  TextMatch match = TextMatch::Exact;
};

// Writes the join of `left` and `right` as a new FoxPro table at `dest` (replaced only
// once complete) and returns its row count. Rows come in file order of the outer side
// (the left one for Inner and Left), and each row's matches in file order of the other
// side, so a key that occurs twice there gives two rows. Columns of the side an outer
// join may leave without a match are nullable, and null in such rows. Keys with a null
// part match nothing. Deleted rows take no part. The new table takes the left table's
// code page. Numbers compare by value, dates by day.
// Throws dbf::TableError for an unknown field, key fields of different kinds, or a
// failure to write; std::invalid_argument for empty keys or columns or the RightLength match.
uint32_t join_to(const dbf::Table& left, const dbf::Table& right, const JoinOptions& options,
                 const std::filesystem::path& dest);

}  // namespace vok::xbase
