#pragma once
// The duplicate search of stage 1: the care lines of the whole month that occur two or
// more times, written to the result table Duplicados.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/xbase/repeated_keys.h"
#include "quilmaro/checks/month_join.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Writes the result table Duplicados at `dest` (dBASE III, replaced whole): every non-exempt record
// of the month in a group of two or more records with the same line key, in line-key order,
// with the month's page of its page key (the first page in file order when the key is
// repeated), `disa` = `disa`, `dup` 1 for the first record of its group and 0 for the
// others, and cod_disa, cod_red, cod_mic of the row of `backup` with its establishment.
// Returns the listed records grouped by line. Touches no session: it may run on a thread of
// its own while other threads read the month and `backup`.
xbase::RepeatedKeys Duplicados(const MonthJoin& month, int64_t disa, const dbf::Table& backup,
                               const std::filesystem::path& dest);

// Shows the search's running counts as status texts: of the repeated pages of the month,
// then of the repeated lines among `listed` (what Duplicados returned).
void show_duplicate_counts(Session& session, const MonthJoin& month, const xbase::RepeatedKeys& listed);

// True for a record the search leaves out: an activity sheet (fichafam, without leading and
// trailing blanks, begins with "APP", "AMS" or "AAA", case counting), or a placeholder family
// number (without any blank, "SN", "S/H", "S/N", "SF", "SH" in any case) with a blank or
// placeholder dni.
bool exempt_from_duplicates(std::string_view fichafam, std::string_view dni);

}  // namespace vok::quilmaro
