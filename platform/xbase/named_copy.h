#pragma once
// Values moved from a row of one table into a record of another layout by field name, as an
// append from another table moves them: fields the source lacks stay blank, whatever the
// order of the source's fields.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"

namespace vok::xbase {

class NamedCopy {
 public:
  // Pairs each field of `dest` with the field of `source` that has its name, or, with
  // `rename`, the name rename() gives for it (nullopt: no source field).
  NamedCopy(const dbf::Table& source, const dbf::Table& dest);
  NamedCopy(const dbf::Table& source, const dbf::Table& dest,
            const std::function<std::optional<std::string>(std::string_view dest_field)>& rename);

  // Fills the paired fields of `out` from `row`: bytes as they stand where type and width
  // agree; otherwise text is cut or blank-padded and numbers are written anew in the
  // destination's width. Fields of other kinds that differ stay as they are in `out`.
  void copy(const dbf::Row& row, dbf::RecordBuffer& out) const;

 private:
  struct Move {
    dbf::Field from, to;
  };
  std::vector<Move> moves_;
};

}  // namespace vok::xbase
