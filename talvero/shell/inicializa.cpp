#include "talvero/shell/inicializa.h"

#include <ctime>

#include "platform/dbf/compare.h"
#include "talvero/shell/settings_file.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kAllGroups = "00";  // professional group, ethnic group, ethnicity

// The three staff choices exclude each other; a saved mixture (say doctors only with a
// staff code) is no choice the user made, so it starts at none.
void refresh_staff(Settings& s, ShowProcedures& shows) {
  const bool staff_set = !dbf::equal_exact(s._vmpersonal, kAllPersonal);
  const bool group_set = !dbf::equal_exact(s._vmgrupoprofesional, kAllGroups);
  if (staff_set && !s._vmgrupomedicos) {
    shows.p_Personal1();
  } else if (group_set && !staff_set && !s._vmgrupomedicos) {
    shows.p_GrupoProfesional1();
  } else if (s._vmgrupomedicos && !group_set && !staff_set) {
    shows.p_GrupoMedicos();
  } else {
    s._vmgrupoprofesional = kAllGroups;
    s._vmpersonal = kAllPersonal;
    s._vmgrupomedicos = false;
    shows.p_GrupoProfesional2();
  }
}

void refresh_ethnicity(Settings& s, ShowProcedures& shows) {
  const bool group_set = !dbf::equal_exact(s._vmgrupoetnico, kAllGroups);
  const bool ethnicity_set = !dbf::equal_exact(s._vmetnia, kAllGroups);
  if (group_set && !ethnicity_set) {
    shows.p_GrupoEtnico1();
  } else if (!group_set && ethnicity_set) {
    shows.p_Etnia1();
  } else {
    s._vmgrupoetnico = kAllGroups;
    s._vmetnia = kAllGroups;
    shows.p_GrupoEtnico2();
  }
}

}  // namespace

int current_year() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void Inicializa(State& state, ShowProcedures& shows, int current_year) {
  state.form_lanzador = "F";
  // Every default, including the pairs judged together, comes with the restore.
  state.settings = restore_settings(state._pathraiz / kSettingsFileName, current_year);
  show_settings(state, shows);
}

void show_settings(State& state, ShowProcedures& shows) {
  Settings& s = state.settings;

  s._vmambitoeess = "0";  // the sector always starts as all
  shows.p_AmbitoEESS1();

  if (state._cnivelactual.empty()) state._cnivelactual = "A";
  shows.p_Ambito1();
  shows.p_Servicio1();
  // The period comes before the ethnicity, whose catalog depends on the start year.
  shows.p_Periodo1();
  shows.p_Edad1();
  refresh_staff(s, shows);
  shows.p_Financiador1();
  refresh_ethnicity(s, shows);
}

}  // namespace vok::talvero
