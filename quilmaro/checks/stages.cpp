/*
 * Lists the four check stages, each a name paired with the function that runs it on the shared
 * Session; their order in the vector is the running order.
 */
#include "quilmaro/checks/stages.h"

#include "quilmaro/checks/consistencia.h"
#include "quilmaro/checks/integralidad.h"
#include "quilmaro/checks/logica.h"
#include "quilmaro/checks/nuevas_funciones.h"

namespace vok::quilmaro {

std::vector<PipelineStage> pipeline_stages() {
  return {
      {"Ejecutar_Integralidad",
       [](Session& s) {
         // The paths are read from the session state when the stage runs, not when the list is
         // built.
         const State& v = s.state;
         Ejecutar_Integralidad(s, v.rutacarpetaanios, v.rutacalidad, v.rutatemporal, v.rutaestablecimientos,
                               v.rutaexportados, v.rutavoktemp);
       }},
      {"Ejecutar_Consistencia", Ejecutar_Consistencia},
      {"Ejecutar_logica", Ejecutar_logica},
      {"Nuevas_Funciones", Nuevas_Funciones},
  };
}

}  // namespace vok::quilmaro
