#pragma once
// Number formats as a workbook file names them: built-in ids and what a format code shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::workbook {

// The format code of built-in number format `id` as the workbook model keeps it: "" for
// General (id 0) and for the ids whose code the standard leaves to East Asian locales
// (27-36, 50-81) or leaves undefined. Ids 14 and 22, the system's short date, are the
// register's "dd/mm/yyyy" and "dd/mm/yyyy h:mm".
std::string builtin_number_format(uint32_t id);

// Whether format `code` shows a day, month or year: it has a "d" or a "y" outside quoted
// texts, escapes and [...] sections, or an "m" in a format without hours or seconds
// (an "m" next to them is minutes).
bool is_date_format(std::string_view code);

}  // namespace vok::workbook
