#pragma once
// The eye-health report: eye-health activities, diagnoses and procedures of the period's
// records in 97 counting rows by eight age columns, written into the template
// "213_Reporte_Ocular_Fto2014", sheet "Hoja1".

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

namespace eye_health {

constexpr size_t kRows = 97;
constexpr size_t kAgeColumns = 8;

// The age column (1 to 8) of an encoded age; none for 0 and below.
std::optional<size_t> age_column(int64_t edad);

// Where array rows go on the sheet: a block of array rows `first` to `last` on the sheet rows
// from `sheet_row` on, in the order the blocks stand on the sheet.
struct RowBlock {
  uint32_t first, last, sheet_row;
};
std::span<const RowBlock> row_map();
// The sheet row of array row `row` (1 to 97).
uint32_t sheet_row(uint32_t row);
// Array column c (1 to 8) stands in sheet column c + 2 (C to J).
constexpr uint32_t kFirstSheetColumn = 3;

}  // namespace eye_health

// The rule table's text, for its tests.
std::string_view r_ocular_fto_rules();

void r_ocular_fto(Session& session);

}  // namespace vok::talvero
