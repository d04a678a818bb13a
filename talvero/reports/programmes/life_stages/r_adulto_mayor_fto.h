#pragma once
// The older-adult report: 64 combinations of codes and labs of the records of people aged 60
// and over, by three age bands and sex, written into the template "Reporte_Adulto_Mayor_2016",
// sheet "Reporte".

#include <cstdint>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace older_adult {

constexpr size_t kRows = 64;
constexpr size_t kColumns = 6;
// The youngest encoded age the report reads (60 years).
constexpr int64_t kFirstAge = 160;

// The record's column (1 to 6: 60-69 men, 60-69 women, 70-79 men ... 80 and over women), 0 for
// a record in no age band or of a sex other than "M" or "F".
size_t column(int64_t edad, char sexo);

// A block of array rows `first` to `last` on the sheet rows from `sheet_row` on.
struct RowBlock {
  uint32_t first, last, sheet_row;
};
std::span<const RowBlock> row_map();
// Array column j stands in sheet column F + j - 1.
constexpr uint32_t kFirstSheetColumn = 6;

}  // namespace older_adult

// The rule table's text, for its tests.
std::string_view r_adulto_mayor_fto_rules();

void r_adulto_mayor_fto(Session& session);

}  // namespace vok::talvero
