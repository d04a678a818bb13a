#pragma once
// The programs' one error box, `ControlErrores`: what went wrong, where, and on which
// table, with the choice to quit, try again or give up the command. Each program names
// in its last line whom the user reports the error to.

#include <string>
#include <string_view>

#include "platform/ui/user_interface.h"

namespace vok::ui {

// The six things the box reports, in the order of its lines.
struct ErrorReport {
  std::string cprograma;  // module or procedure in which the error arose
  int nnerror = 0;        // error number
  std::string cmerror;    // error message
  std::string clinea;     // text of the failing statement; empty when unknown
  int nnlinea = 0;        // its line number; 0 when unknown
  std::string cdbf;       // full path of the table in the current work area, or empty
};

// The box's ten lines, joined by "\n" (no line break after the last); the last line is
// `report_to`, the program's office to report the error to ("a la ... - TEKAR").
std::string error_box_text(const ErrorReport& report, std::string_view report_to);

// Shows error_box_text(report, report_to) with the stop icon and the buttons Abort, Retry
// and Ignore, and returns the button chosen. The caller carries out the choice.
Answer ControlErrores(UserInterface& user, const ErrorReport& report, std::string_view report_to);

}  // namespace vok::ui
