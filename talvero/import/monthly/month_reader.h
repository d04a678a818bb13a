#pragma once
// One pass over a month of the register (reg::MonthTables), each care record joined to its
// page and checked as the import checks it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/table.h"
#include "register/month_tables.h"
#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::talvero {

using reg::MonthRecordFields;

// A care record with its page and the outcome of every check. Its views point into the
// reader's tables and last as long as the scan's call.
struct CheckedRecord {
  const dbf::Row& row;
  std::string_view plaza;       // of the record's page; empty when no page matches
  std::string_view cod_servsa;  // likewise
  int encoded_age = 0;
  bool activity_sheet = false;
  bool staff_error = false;  // the page's plaza is blank, or there is no page
  bool date_error = false;   // no calendar date, or a date outside the imported month
  bool age_error = false;    // encoded age outside 1-29, 51-61, 101-199 (not for activity sheets)
  int other_errors = 0;      // blank fi, blank et, bad establec, bad servicio: 0 to 4

  bool valid() const { return !staff_error && !date_error && !age_error && other_errors == 0; }
};

class MonthReader {
 public:
  // Marks both tables open (noted in `markers`), opens them shared and indexes the pages
  // (reg::MonthTables). Throws dbf::TableError naming the table when one can't be read or
  // lacks a field.
  MonthReader(const MonthFiles& files, const ImportMonth& month, reg::MarkerJournal& markers);

  const dbf::Table& records() const { return tables_.records(); }
  const MonthRecordFields& fields() const { return tables_.fields(); }

  using Join = reg::MonthTables::Join;

  // Calls f(const CheckedRecord&) for every live care record, in stored order.
  template <class F>
  void scan(F&& f) const {
    Join join;
    records().scan([&](const dbf::Row& row) { f(check(row, join)); });
  }

  // Calls f(part, const CheckedRecord&) for every live care record of rows [first, first
  // + count), split into `parts` consecutive parts (part_begin()) that run at once, each
  // on its own thread; within a part in stored order. `f` may be called on several threads
  // at once, with different parts. REQUIRES: first + count <= records().record_count().
  template <class F>
  void scan_parts(uint32_t first, uint32_t count, size_t parts, F&& f) const {
    const std::string_view rows = records().rows_bytes(first, count);
    const size_t length = records().record_length();
    xbase::run_parts(parts, [&](size_t part) {
      Join join;
      for (size_t i = xbase::part_begin(part, parts, count), end = xbase::part_begin(part + 1, parts, count); i < end; ++i) {
        const dbf::Row row(rows.data() + i * length, static_cast<uint32_t>(first + i));
        if (!row.deleted()) f(part, check(row, join));
      }
    });
  }

  // The record `row` of records(), checked. Safe on several threads at once, each with its
  // own `join`.
  CheckedRecord check(const dbf::Row& row, Join& join) const;

 private:
  reg::MonthTables tables_;
  int year_, month_;
};

}  // namespace vok::talvero
