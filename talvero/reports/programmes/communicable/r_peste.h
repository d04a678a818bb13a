#pragma once
// The plague report: the records of the period and scope counted by the zoonosis report's
// plague rules into peste_act, written into the sheet "PESTE" of the template
// "401_Zoonosis_Fto2014_Rabia" (".XLT", then ".XLTX") for every period from 2012 on; the
// other sheets keep what the template holds. No menu entry reaches it.

#include "talvero/state/session.h"

namespace vok::talvero {

void r_peste(Session& session);

}  // namespace vok::talvero
