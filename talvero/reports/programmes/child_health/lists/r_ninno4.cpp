// r_ninno4: the follow-up list of children of four years: the three-year list's rules and
// header block over the records of encoded age 104.

#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {

const ChildList& r_ninno4_list() {
  static const ChildList list = [] {
    ChildList l = r_ninno3_list();
    l.module = "r_ninno4";
    l.ctitulo1 = "CRED: CUATRO AÑOS";
    l.ages = std::pair<int64_t, int64_t>{104, 104};
    return l;
  }();
  return list;
}

}  // namespace child_lists

void r_ninno4(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno4_list()); }

}  // namespace vok::talvero
