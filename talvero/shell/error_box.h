#pragma once
// The program's one error box, `ControlErrores`: what went wrong, where, and on which
// table, with the choice to quit, try again or give up the command.

#include <string>

#include "platform/ui/user_interface.h"

namespace vok::talvero {

// The six things the box reports, in the order of its lines.
struct ErrorReport {
  std::string cprograma;  // module or procedure in which the error arose
  int nnerror = 0;        // error number
  std::string cmerror;    // error message
  std::string clinea;     // text of the failing statement; empty when unknown
  int nnlinea = 0;        // its line number; 0 when unknown
  std::string cdbf;       // full path of the table in the current work area, or empty
};

// The box's ten lines, joined by "\n" (no line break after the last).
std::string error_box_text(const ErrorReport& report);

// Shows error_box_text(report) with the stop icon and the buttons Abort, Retry and Ignore,
// and returns the button chosen. The caller carries out the choice.
ui::Answer ControlErrores(ui::UserInterface& user, const ErrorReport& report);

}  // namespace vok::talvero
