#pragma once
// Zoonoses (format 401): urban and wild rabies, rabies pre-exposure prophylaxis, plague and
// venomous animals. From 2014 the records of the period and scope are counted into the
// arrays zoo_rabia, zoo_rabia_silv, peste_act and PONZOÑOSOS_ACT by the rules of the
// period's format (2014-2017 or 2018 on) and written into the template
// "401_Zoonosis_Fto2014_Rabia" or "401_Zoonosis_Fto2018_Rabia" (".XLTX", then ".XLT");
// before 2014 the form report of group "401" runs instead.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

void r_zoonosis_rabia(Session& session);

// The counting rules of the rabies rows of each format, and those of plague and venomous
// animals, the same in both (embedded .rules tables).
std::string_view zoo_rabia_2014_rules();
std::string_view zoo_rabia_2018_rules();
std::string_view peste_ponzonosos_rules();

}  // namespace vok::talvero
