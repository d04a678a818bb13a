#pragma once
// The folders and month that the check stages read, as a run confirming September 2019 on
// drive C sets them: the register's folder, the root's tables and the month's result folder.

#include "quilmaro/shell/state.h"

namespace vok::quilmaro::testing {

inline void set_september_2019_folders(State& s) {
  s.rutabase = "C:\\VOK\\VOKV4\\VOKDAT\\";
  s.rutacarpetaanios = s.rutabase;
  s.rutaubigeo = "C:\\vok_\\Tablas Ubigeo_tiempo\\";
  s.rutaestablecimientos = "C:\\vok_\\Tablas Establecimientos\\";
  s.rutacalidadmatriz = "C:\\vok_\\Tablas Calidad\\";
  s.rutacalidad = "C:\\vok_\\Tablas Calidad\\Septiembre2019\\";
  s.nombrevoka = "voka0919";
  s.nombrevok1 = "vok10919";
  s.valordisa = "34";
}

}  // namespace vok::quilmaro::testing
