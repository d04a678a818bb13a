#pragma once
// The rows of trabajo of one pass of a general report: for each unit of its presentation
// level (level_units.h) a total row "TOTAL GENERAL ...", and a detail row per row code,
// adding up the counts of the unit's establishments in the pass's scope. Records without a
// row code get a detail row of their own, with an empty code and description, listed
// after the unit's other rows; they count once in the total like every other record.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "talvero/framework/level_units.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// What a report says about its row codes and counters.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // The row code of row code number `number`, trailing blanks removed; empty for none.
  virtual std::string_view row_code(const EstablishmentCounts& counts, uint32_t number) const = 0;
  // Its description (UTF-8); empty for a code that its catalog lacks.
  virtual std::string description(const EstablishmentCounts& counts, uint32_t number) const = 0;
  // Puts a row's counts into trabajo's counters.
  virtual void put(WorkTable::Row& row, std::span<const int64_t> counts) const = 0;
  // Fills the text fields of the detail row of row code number `number`: by default
  // codigo with row_code() and descrip with description().
  virtual void put_texts(WorkTable::Row& row, const EstablishmentCounts& counts, uint32_t number) const;
};

class UnitRows {
 public:
  // REQUIRES: establec open; `selection` and `source` outlive the rows.
  UnitRows(Session& session, int cpresenta, const RecordSelection& selection, const RowSource& source);
  UnitRows(const UnitRows&) = delete;
  UnitRows& operator=(const UnitRows&) = delete;

  // Appends the rows of `counts` to trabajo: the totals of the units that some record
  // reached first, then the details in key order. A row code of more than `code_width`
  // characters keys as its first `code_width`.
  void fill(WorkTable& trabajo, const EstablishmentCounts& counts, size_t code_width = 6) const;

 private:
  const RecordSelection& selection_;
  const RowSource& source_;
  const LevelUnits units_;
};

}  // namespace vok::talvero
