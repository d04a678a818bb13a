#include "quilmaro/checks/stages.h"

#include "quilmaro/checks/consistencia.h"
#include "quilmaro/checks/logica.h"

namespace vok::quilmaro {

std::vector<PipelineStage> pipeline_stages() {
  return {
      {"Ejecutar_Consistencia", Ejecutar_Consistencia},
      {"Ejecutar_logica", Ejecutar_logica},
  };
}

}  // namespace vok::quilmaro
