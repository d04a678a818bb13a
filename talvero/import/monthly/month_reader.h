#pragma once
// One pass over a month of the register: both tables opened shared inside their open
// marker, each care record joined to its page and checked as the import checks it.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dbf/table.h"
#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/import/monthly/page_index.h"

namespace vok::talvero {

// Handles of the monthly record table's fields, resolved once per pass.
struct MonthRecordFields {
  explicit MonthRecordFields(const dbf::Table& voka);
  PageIndex::KeyFields key;  // cod_2000, ano, mes, nom_lote, num_pag
  dbf::Field num_reg, dia, fichafam, cod_dpto, cod_prov, cod_dist, edad, tip_edad, sexo, establec, servicio, mt, dni, fi,
      et;
  std::array<dbf::Field, 6> diagnost, codigo, labconf;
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

  // Calls f(const CheckedRecord&) for every live care record, in stored order.
  template <class F>
  void scan(F&& f) const {
    records_.scan([&](const dbf::Row& row) { f(check(row)); });
  }

  CheckedRecord check(const dbf::Row& row) const;

 private:
  MonthMarker marker_;  // first: switched open before the tables open, closed after they close
  dbf::Table pages_;
  dbf::Table records_;
  MonthRecordFields fields_;
  PageIndex page_index_;
  dbf::Field plaza_, cod_servsa_;  // of the page table
  int year_, month_;
  // The records of one sheet follow one another: the last join is tried first. No page
  // key is all zero bytes, so the first record always looks its page up.
  mutable reg::PageKey last_key_{};
  mutable std::optional<uint32_t> last_page_;
};

}  // namespace vok::talvero
