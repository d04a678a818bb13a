#pragma once
// One pass over a month of the register: both tables opened shared inside their open
// marker, each care record joined to its page and checked as the import checks it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/table.h"
#include "register/care_record.h"
#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/import/monthly/page_index.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::talvero {

// Handles of the monthly record table's fields, resolved once per pass.
struct MonthRecordFields {
  explicit MonthRecordFields(const dbf::Table& voka);
  PageIndex::KeyFields key;  // cod_2000, ano, mes, nom_lote, num_pag
  dbf::Field num_reg, dia, fichafam, cod_dpto, cod_prov, cod_dist, edad, tip_edad, sexo, establec, servicio, mt, dni, fi,
      et;
  reg::SlotFields slots;
};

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
  // Marks both tables open, opens them shared and indexes the pages. Throws
  // dbf::TableError naming the table when one can't be read or lacks a field.
  MonthReader(const MonthFiles& files, const ImportMonth& month);
  MonthReader(const MonthReader&) = delete;
  MonthReader& operator=(const MonthReader&) = delete;
  // Closes the tables, then marks them closed.
  ~MonthReader() = default;

  const dbf::Table& records() const { return records_; }
  const MonthRecordFields& fields() const { return fields_; }

  // The join of one scan to the pages: the records of one sheet follow one another, so
  // the last record's page is kept for as long as the stored bytes of the key fields (and
  // of whatever lies between them) stay the same.
  struct Join {
    std::string key_bytes;  // empty before the first record
    std::optional<uint32_t> page;
  };

  // Calls f(const CheckedRecord&) for every live care record, in stored order.
  template <class F>
  void scan(F&& f) const {
    Join join;
    records_.scan([&](const dbf::Row& row) { f(check(row, join)); });
  }

  // Calls f(part, const CheckedRecord&) for every live care record of rows [first, first
  // + count), split into `parts` consecutive parts (xbase::part_begin()) that run at once, each
  // on its own thread; within a part in stored order. `f` may be called on several threads
  // at once, with different parts. REQUIRES: first + count <= records().record_count().
  template <class F>
  void scan_parts(uint32_t first, uint32_t count, size_t parts, F&& f) const {
    const std::string_view rows = records_.rows_bytes(first, count);
    const size_t length = records_.record_length();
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
  MonthMarker marker_;  // first: switched open before the tables open, closed after they close
  dbf::Table pages_;
  dbf::Table records_;
  MonthRecordFields fields_;
  PageIndex page_index_;
  std::string_view page_rows_;     // the page table's rows, read on any thread
  dbf::Field plaza_, cod_servsa_;  // of the page table
  int year_, month_;
  size_t key_begin_ = 0, key_end_ = 0;  // the span of a record a Join compares
};

}  // namespace vok::talvero
