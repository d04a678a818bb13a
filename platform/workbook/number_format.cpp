/*
 * Gives the format code of a built-in id by table lookup, and tells date formats from others by
 * scanning the code once. The scan skips literal text and notes which kinds of date and time
 * letters it meets; the verdict comes at the end, because an "m" can't be told as month or minutes
 * until the whole code is seen.
 */
#include "platform/workbook/number_format.h"

#include <array>

namespace vok::workbook {
namespace {

constexpr std::array<const char*, 50> kBuiltinFormats = {
    "", "0", "0.00", "#,##0", "#,##0.00",                                             // 0-4
    "\"$\"#,##0_);(\"$\"#,##0)", "\"$\"#,##0_);[Red](\"$\"#,##0)",                    // 5-6
    "\"$\"#,##0.00_);(\"$\"#,##0.00)", "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",        // 7-8
    "0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/??",                                   // 9-13
    "dd/mm/yyyy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM",       // 14-19
    "h:mm", "h:mm:ss", "dd/mm/yyyy h:mm",                                             // 20-22
    "", "", "", "", "", "", "", "", "", "", "", "", "", "",                           // 23-36
    "#,##0_);(#,##0)", "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)",               // 37-39
    "#,##0.00_);[Red](#,##0.00)",                                                     // 40
    "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",                                  // 41
    "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",                   // 42
    "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",                          // 43
    "_(\"$\"* #,##0.00_)_(\"$\"* \\(#,##0.00\\)_(\"$\"* \"-\"??_)_(@_)",              // 44
    "mm:ss", "[h]:mm:ss", "mmss.0", "##0.0E+0", "@",                                  // 45-49
};

}  // namespace

std::string builtin_number_format(uint32_t id) {
  return id < kBuiltinFormats.size() ? kBuiltinFormats[id] : "";
}

bool is_date_format(std::string_view code) {
  bool day_or_year = false, month = false, hours_or_seconds = false;
  for (size_t i = 0; i < code.size(); ++i) {
    switch (code[i]) {
      case '"':
        i = code.find('"', i + 1);
        // An unclosed quote makes the rest literal, so what was seen before it decides.
        if (i == std::string_view::npos) return day_or_year || (month && !hours_or_seconds);
        break;
      case '\\':
      case '_':
      case '*':
        ++i;  // an escaped character, a space as wide as one, a fill character
        break;
      case '[': {
        const size_t end = code.find(']', i);
        const std::string_view inside = code.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
        // Other sections are skipped whole, so the "d" of "[Red]" does not make a date.
        if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 's' || inside[0] == 'S'))
          hours_or_seconds = true;  // [h]: elapsed time
        if (end == std::string_view::npos) return day_or_year || (month && !hours_or_seconds);
        i = end;
        break;
      }
      case 'd': case 'D': case 'y': case 'Y':
        day_or_year = true;
        break;
      case 'm': case 'M':
        month = true;
        break;
      case 'h': case 'H': case 's': case 'S':
        hours_or_seconds = true;
        break;
      default:
        break;
    }
  }
  // "mmmm" is a date; "[h]:mm" and "h:mm AM/PM" are not, since their hours turn each "m" into
  // minutes or part of a marker.
  return day_or_year || (month && !hours_or_seconds);
}

}  // namespace vok::workbook
