#pragma once
// The rows of one age-group set of Datos\etareo.dbf ("901" to "909"), read for the
// age-group editor and for the reports that count by age group alike. Bounds are on the
// encoded-age scale: days 1-29, months 51-61, years 101-199.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/xbase/work_area.h"

namespace vok::talvero {

// One row of a set, as stored (texts decoded to UTF-8, trailing blanks removed).
struct AgeGroupRow {
  uint32_t recno = 0;
  int eta_cod = 0;
  std::string eta_desc;
  std::string eta_abrev;
  int eta_ed_ini = 0;  // blank reads as 0
  int eta_ed_fin = 0;
};

// The undeleted rows of `etareo` whose reporte is `reporte` (compared exactly), in stored
// order. Throws dbf::TableError, naming the table and the field, when etareo lacks
// reporte, eta_cod, eta_desc, eta_abrev, eta_ed_ini or eta_ed_fin.
std::vector<AgeGroupRow> read_age_group_set(const dbf::Table& etareo, std::string_view reporte);

// The same in the order of the area that holds etareo (opendbf's: ascending eta_cod); the
// area's cursor ends at EOF. REQUIRES: etareo.is_open().
std::vector<AgeGroupRow> read_age_group_set(xbase::WorkArea& etareo, std::string_view reporte);

}  // namespace vok::talvero
