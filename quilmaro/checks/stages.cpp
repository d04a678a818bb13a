#include "quilmaro/checks/stages.h"

#include "quilmaro/checks/integralidad.h"

namespace vok::quilmaro {

std::vector<PipelineStage> pipeline_stages() {
  return {
      {"Ejecutar_Integralidad",
       [](Session& s) {
         const State& v = s.state;
         Ejecutar_Integralidad(s, v.rutacarpetaanios, v.rutacalidad, v.rutatemporal, v.rutaestablecimientos,
                               v.rutaexportados, v.rutavoktemp);
       }},
  };
}

}  // namespace vok::quilmaro
