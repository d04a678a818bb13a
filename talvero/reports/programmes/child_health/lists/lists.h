#pragma once
// The per-child growth-and-development follow-up lists, which no menu entry reaches: each
// lists every child of the period-start year's care table with the date of each check,
// screening, supplement and assessment of its age (child_list.h).
//
//   r_ninno0  under one year        r_ninno   the same, laid out wider, every dni shown
//   r_ninno1  one year              r_ninno2  two years
//   r_ninno3  three years           r_ninno4  four years
//   r_ninno5  five to eleven years

#include "talvero/reports/programmes/child_health/lists/child_list.h"
#include "talvero/state/session.h"

namespace vok::talvero {

namespace child_lists {
// What each list gives the frame.
const ChildList& r_ninno0_list();
const ChildList& r_ninno_list();
const ChildList& r_ninno1_list();
const ChildList& r_ninno2_list();
const ChildList& r_ninno3_list();
const ChildList& r_ninno4_list();
const ChildList& r_ninno5_list();
}  // namespace child_lists

void r_ninno0(Session& session);
void r_ninno(Session& session);
void r_ninno1(Session& session);
void r_ninno2(Session& session);
void r_ninno3(Session& session);
void r_ninno4(Session& session);
void r_ninno5(Session& session);

}  // namespace vok::talvero
