#pragma once
// The settings file talvero.mem: every `_vm` setting with its name, type and value, one
// line each, in a text a person can read:
//
//     # talvero settings: name type value
//     _vmpathvokdat text "C:\\VOK\\VOKV4\\VOKDAT\\"
//     _vmnivel number 1
//     _vmfechaini date 2018-01-01
//     _vmgrupomedicos logical false
//
// Types are text, number, date and logical. A text is quoted; inside the quotes `\"` is a
// quote, `\\` a backslash and `\xHH` any byte outside printable ASCII, so every byte comes
// back as it was. Dates are YYYY-MM-DD ("empty" for the empty date). Blank lines and lines
// that begin with '#' are skipped; a line may end in CR LF.

#include <filesystem>
#include <string_view>

#include "talvero/state/state.h"

namespace vok::talvero {

inline constexpr std::string_view kSettingsFileName = "talvero.mem";

// The settings of a first start: the defaults of Settings, with the period 1 January to
// 31 December of `current_year`.
Settings default_settings(int current_year);

// The settings held in `file` (found without regard to case), each setting that the file
// lacks, holds with another type or holds in a form that can't be read taking its value
// from default_settings(current_year). A missing, unreadable or damaged file is no error:
// what can't be read takes its default. Names the program doesn't know are ignored; when a
// name is given twice the last line counts. Judged in pairs: when `_vmnivel` (a number
// from 1 to 11) or `_vmentorno` takes its default, both do; likewise `_vmfechaini` and
// `_vmfechafin`, where an empty date counts as unreadable. Never throws for the file's content.
Settings restore_settings(const std::filesystem::path& file, int current_year);

// Sets the saved setting `name` from a value as typed: text as it stands, a number, a date
// as day-month-year ("01-03-2019"), a logical as true/false or .T./.F. False, changing
// nothing, for a name that is no setting or a value of the wrong form.
bool set_setting(Settings& settings, std::string_view name, std::string_view value);
// Writes every setting to `file` (found without regard to case), replacing it. The text is
// written beside it and renamed over it, so a failure leaves the old file as it was.
// Throws dbf::TableError naming the file when it can't be written.
void save_settings(const std::filesystem::path& file, const Settings& settings);

}  // namespace vok::talvero
