#include "quilmaro/checks/eye_health_check.h"

namespace vok::quilmaro {

// Stand-in until the check lands: it writes nothing.
void eye_health_check(Session&) {}

}  // namespace vok::quilmaro
