#pragma once
// Replacing one month of a per-year table (vok_, cod_ or for_<yyyy>) within a transaction,
// so that an interruption leaves the year as it was. When the table holds rows of the
// month, the new table is written beside the old one, with the old table's rows of every
// other month followed by the month's new rows, and renamed over it at commit. When it
// holds none (a month's first import), the new rows are staged after the old ones and
// counted at commit, so the year is not copied.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/xbase/table_writer.h"
#include "talvero/import/import_month.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Whether a row's date field `fecha` lies in one month of one year.
class DatedInMonth {
 public:
  // Throws dbf::TableError when `table` has no date field fecha.
  DatedInMonth(const dbf::Table& table, int year, int month);
  // The empty date lies in no month. Allocates nothing.
  bool operator()(const dbf::Row& row) const { return holds(row.data()); }
  // The same for the stored bytes of a row of the table.
  bool holds(const char* record) const {
    uint32_t year;
    uint16_t month;
    std::memcpy(&year, record + fecha_.offset, sizeof year);
    std::memcpy(&month, record + fecha_.offset + sizeof year, sizeof month);
    return year == year_ && month == month_;
  }

 private:
  dbf::Field fecha_;
  uint32_t year_;   // the bytes "YYYY" of the stored "YYYYMMDD"
  uint16_t month_;  // the bytes "MM"
};

class MonthReplacement {
 public:
  // Opens `year_table` exclusively and prepares the month's replacement in `transaction`.
  // When the table holds rows of `month` of `year`, its new content is written beside it
  // (the transaction's replacement) with the same fields, format and code page, holding
  // every live row whose fecha lies outside the month, in their order; so too when its
  // file holds more than its rows and the end-of-file marker. Otherwise the month's rows
  // are staged after its rows. When `year_table` does not exist, the new
  // table takes the structure of `empty_template` and starts empty.
  // Throws dbf::TableError when the year table can't be opened exclusively or read, the
  // template is missing, or the table has no date field fecha.
  // REQUIRES: `transaction` outlives this object.
  MonthReplacement(const std::filesystem::path& year_table, const std::filesystem::path& empty_template, int year,
                   int month, dbf::Transaction& transaction);
  // The same for a table that has no empty template: when `year_table` does not exist,
  // the new table has `fields` in the layout `options` and starts empty.
  MonthReplacement(const std::filesystem::path& year_table, const std::vector<dbf::FieldDef>& fields,
                   const dbf::CreateOptions& options, int year, int month, dbf::Transaction& transaction);
  MonthReplacement(MonthReplacement&&) noexcept = default;
  MonthReplacement& operator=(MonthReplacement&&) noexcept = default;
  // The year table is held until then: keep the object until the transaction has committed.
  ~MonthReplacement() = default;

  // The new table: its field handles and blank record; after finish(), the table as it
  // will stand once the transaction commits, whose rows [0, rows()) rows_bytes() reads.
  const dbf::Table& table() const {
    if (reader_) return *reader_;
    return writer_ ? writer_->table() : *old_;
  }
  // Appends one of the month's rows (a record of table()'s layout).
  void append(const dbf::RecordBuffer& record);
  // Appends rows of the month laid end to end in `rows`, a whole number of records of
  // table()'s layout (else dbf::TableError, and none is appended).
  void append_rows(std::string_view rows);
  // Rows ahead of the month's new ones: the new rows start at this row number.
  uint32_t kept_rows() const { return kept_; }
  // Rows of the new table so far, kept and appended.
  uint32_t rows() const;

  // Writes every row appended and makes them durable; the transaction's commit then puts
  // them in place. Throws dbf::TableError. REQUIRES: not finished yet.
  void finish();

 private:
  void start_empty(const std::filesystem::path& year_table, const std::vector<dbf::FieldDef>& fields,
                   const dbf::CreateOptions& options, int year, int month, dbf::Transaction& transaction);
  void replace_existing(const std::filesystem::path& year_table, int year, int month, dbf::Transaction& transaction);
  void stage_batch();

  std::optional<dbf::Table> old_;  // held exclusively until the object goes
  std::unique_ptr<xbase::TableWriter> writer_;  // null when the rows are staged on old_
  std::optional<dbf::Table> reader_;            // the finished table written beside
  std::string batch_;                           // rows waiting to be staged, end to end
  uint32_t kept_ = 0;
};

// The replacement of the imported month in its year's table `kind` ("vok", "cod" or
// "for"): <year_folder>\<kind>_<yyyy>.dbf, with Datos\<kind>_xxxx.dbf as the template of a
// year's first import. File names are found without regard to case.
MonthReplacement replace_month(const Session& session, const ImportMonth& month, std::string_view kind,
                               dbf::Transaction& transaction);

}  // namespace vok::talvero
