#include "quilmaro/checks/stages.h"

namespace vok::quilmaro {

std::vector<PipelineStage> pipeline_stages() { return {}; }

}  // namespace vok::quilmaro
