#include "quilmaro/checks/vaccine_check.h"

namespace vok::quilmaro {

// Stand-in until the check lands: it writes nothing.
void vaccine_check(Session&) {}

}  // namespace vok::quilmaro
