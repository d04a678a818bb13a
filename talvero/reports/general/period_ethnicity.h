#pragma once
// The ethnic group of a record in the period's ethnicity catalog (ethnicity_catalog.h),
// for the reports that give each ethnic group a row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/relation_lookup.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Opens the period's ethnicity catalog under the alias tabetnia, so that f_Validado's
// ethnic-group term reads it too: tabetnia through opendbf, or etnias_2018 read-only in
// work area 99, ordered on cod_etni in memory (no index file is written beside it).
// Throws dbf::TableError as opendbf() does for a missing or unreadable catalog.
void open_period_ethnicity_catalog(Session& session);

// The codgen of each record's row of the catalog under the alias tabetnia.
class EthnicGroupOfRecord {
 public:
  // REQUIRES: ladata and tabetnia open, tabetnia with its order on cod_etni.
  explicit EthnicGroupOfRecord(Session& session);
  EthnicGroupOfRecord(const EthnicGroupOfRecord&) = delete;
  EthnicGroupOfRecord& operator=(const EthnicGroupOfRecord&) = delete;

  // The record's codgen as stored, width() bytes; blanks when the catalog lacks its
  // cod_etni. Allocates nothing.
  std::string_view of(const dbf::Row& row) const {
    const uint32_t found = lookup_.find(row);
    return codgen_[found == xbase::RelationLookup::kNone ? codgen_.size() - 1 : found];
  }
  size_t width() const { return codgen_.back().size(); }

 private:
  xbase::RelationLookup lookup_;     // the record's row of the catalog
  std::vector<std::string> codgen_;  // by catalog row, then the blank code
};

}  // namespace vok::talvero
