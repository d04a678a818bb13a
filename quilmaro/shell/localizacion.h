#pragma once

#include <vector>

#include "quilmaro/shell/pipeline.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

void btnLocalizacion(Session& session, const std::vector<PipelineStage>& stages);

}  // namespace vok::quilmaro
