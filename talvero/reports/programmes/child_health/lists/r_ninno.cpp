// r_ninno: the under-one list of r_ninno0 laid out wider: every row shows its dni, columns
// A, B and D are not centred, the title and the period run across the list (A3:BA3,
// A4:BA4), and C and D are 70 and 10 wide.

#include "talvero/reports/programmes/child_health/lists/lists.h"

namespace vok::talvero {
namespace child_lists {

const ChildList& r_ninno_list() {
  static const ChildList list = [] {
    ChildList l = r_ninno0_list();
    l.module = "r_ninno";
    l.variant = true;
    return l;
  }();
  return list;
}

}  // namespace child_lists

void r_ninno(Session& session) { child_lists::run_child_list(session, child_lists::r_ninno_list()); }

}  // namespace vok::talvero
