#pragma once
// The mapping table qota_columnas of Datos\: for a range of years and a vaccine group's code
// codvirtual, the Form B columns of infovalidado that the group's dose column fco<codvirtual>
// of ultimo sums. Checked when it loads, so that a mistake names its row before any table of
// the comparison is rewritten.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/state/state.h"

namespace vok::talvero {

// A mistake in the mapping table: the message names the row (or the code and the year).
class QotaColumnsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The columns text of a row whose era's form counts no dose of the group's vaccine: the
// group's dose column then holds 0 in those years.
inline constexpr std::string_view kNotCounted = "ninguna";

struct QotaColumnsRow {
  uint32_t row = 0;  // 1 for the table's first row
  int desde = 0, hasta = 0;
  std::string codvirtual;          // trimmed
  std::vector<uint32_t> columns;   // 1 for co001, in the order written; none for kNotCounted
};

class QotaColumns {
 public:
  // Checks the rows: each codvirtual one to seven letters, digits or "_"; each range of years
  // inside one era of the Form B forms (to 2013, 2014-2016, 2017, from 2018) and each column
  // within that era's counters (135, 191, 235, 244); the ranges of one codvirtual apart.
  // Throws QotaColumnsError naming the first row at fault.
  explicit QotaColumns(std::vector<QotaColumnsRow> rows);
  // Datos\qota_columnas.dbf. Throws QotaColumnsError as above, dbf::TableError when the table
  // can't be read.
  static QotaColumns read(const State& state);
  // "co001-co003 co057": the columns a row's text names; none for kNotCounted alone. Throws
  // QotaColumnsError naming `row` when the text names no column otherwise.
  static std::vector<uint32_t> parse_columns(std::string_view text, uint32_t row);

  // The columns `codvirtual` sums in `year` (empty when its row says kNotCounted). Throws
  // QotaColumnsError naming the code and the year when no row holds them.
  const std::vector<uint32_t>& columns(std::string_view codvirtual, int year) const;

  const std::vector<QotaColumnsRow>& rows() const { return rows_; }

 private:
  std::vector<QotaColumnsRow> rows_;
};

}  // namespace vok::talvero
