#pragma once
// The check stages that "OK" runs in order over the confirmed month and the chosen DISA.
// The list is made by the checks (quilmaro/checks/stages.h); the shell only runs it.

#include <functional>
#include <string>
#include <vector>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

struct PipelineStage {
  std::string name;                   // the stage's procedure, as the error box names it
  std::function<void(Session&)> run;  // reads its folders and the globals from session.state
};

}  // namespace vok::quilmaro
