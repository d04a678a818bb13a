#pragma once
// The alternative-medicine report: the records of the complementary-medicine care units
// (301902-301906) and therapies counted into the template "Reporte_Medicina_Alternativa"
// ("Reporte1"): attended persons and attentions by life stage, sex and the staff member's
// college, the therapies by life stage and sex, and the diagnoses by therapy.

#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// The rule table's text, for its tests.
std::string_view r_medicina_alternativa_rules();

void r_medicina_alternativa(Session& session);

}  // namespace vok::talvero
