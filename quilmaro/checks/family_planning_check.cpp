#include "quilmaro/checks/family_planning_check.h"

namespace vok::quilmaro {

// Stand-in until the check lands: it writes nothing.
void family_planning_check(Session&) {}

}  // namespace vok::quilmaro
