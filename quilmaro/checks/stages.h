#pragma once
// The check pipeline's stages, in the order "OK" runs them.

#include <vector>

#include "quilmaro/shell/pipeline.h"

namespace vok::quilmaro {

std::vector<PipelineStage> pipeline_stages();

}  // namespace vok::quilmaro
