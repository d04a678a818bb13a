#pragma once
// The temporary table a report counts its rows into: codigo C(6), desc1 C(80), sexo C(1)
// and col01 to col18 N(10,0).

#include <filesystem>

#include "talvero/framework/report_array.h"
#include "talvero/state/state.h"

namespace vok::talvero {

inline constexpr int kReportTableColumns = 18;

// Creates the empty report table under a NomArchTmp() name and returns that name. The
// table is closed again; the caller erases it when done.
// REQUIRES: the Temp folder exists. Throws dbf::TableError when the table can't be created.
std::filesystem::path TablaRepo(const State& state);

// Appends the rows of `array` to the report table at `tabla`: codigo, the label in desc1
// (cut to 80 characters), sexo blank, the cells in col01 onwards, blank past the last.
// Throws std::invalid_argument, appending nothing, when the array has more columns than
// the table; dbf::TableError when the table can't be opened or written.
void SetInTable(const std::filesystem::path& tabla, const ReportArray& array);

}  // namespace vok::talvero
