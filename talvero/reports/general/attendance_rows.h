#pragma once
// The rows of trabajo of one pass of the attendance report: for each unit of its
// presentation level (level_units.h) a total row, and a detail row per row code, adding up
// the counts of the unit's establishments in the pass's scope.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/relation_lookup.h"
#include "talvero/framework/level_units.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/work_table.h"
#include "talvero/reports/general/attendance_count.h"
#include "talvero/reports/general/attendance_report.h"
#include "talvero/state/session.h"

namespace vok::talvero {

class AttendanceRows {
 public:
  // REQUIRES: the pass's tables open (establec, and the variant's catalog); `v`,
  // `selection` and `groups` (the variant's age groups, or none) outlive the rows.
  AttendanceRows(Session& session, const AttendanceVariant& v, int cpresenta, const RecordSelection& selection,
                 const std::vector<AgeGroup>& groups);
  AttendanceRows(const AttendanceRows&) = delete;
  AttendanceRows& operator=(const AttendanceRows&) = delete;

  // Appends the rows of `counts` to trabajo: totals first, then details in key order.
  void fill(WorkTable& trabajo, const EstablishmentCounts& counts) const;
  // The pass's visits: the records of the period of the establishments in its scope.
  uint64_t visits(const EstablishmentCounts& counts) const;

 private:
  // A detail row: stored codes that trim alike share one, described as the first record's.
  struct Detail {
    uint32_t unit;
    uint32_t code;  // the row code number that counted the first record
    Counts counts;
  };

  bool counts_establishment(uint32_t establishment) const;
  // The row code of row code number `code`: the age group's code, or the stored code trimmed.
  std::string_view row_code(const EstablishmentCounts& counts, uint32_t code) const;
  std::string description(const EstablishmentCounts& counts, uint32_t code,
                          const xbase::RelationLookup* catalog) const;
  void put(WorkTable::Row& row, const Counts& counts) const;

  Session& session_;
  const AttendanceVariant& v_;
  const RecordSelection& selection_;
  const std::vector<AgeGroup>& groups_;
  const LevelUnits units_;
};

}  // namespace vok::talvero
