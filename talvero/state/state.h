#pragma once
// The program-wide values of talvero: folders, saved settings (every `_vm` value, saved to
// talvero.mem), current scope codes, report texts and flags. One object, passed by
// reference to whatever needs it; names keep the program's own spelling.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dbf/date.h"

namespace vok::talvero {

// The all values of the filters: what a filter setting holds when it restricts nothing.
inline constexpr std::string_view kAllServicio = "000000";
inline constexpr std::string_view kAllPersonal = "00000000000";
inline constexpr std::string_view kAllCode = "00";  // professional group, financer, ethnic group, ethnicity

// The saved settings, with the defaults a first start uses (the dates take the current
// year at start).
struct Settings {
  std::string _vmpathvokdat = "C:\\VOK\\VOKV4\\VOKDAT\\";  // the register's data folder
  int _vmnivel = 1;                                          // scope level 1-11
  std::string _vmentorno;                                    // scope chain, ";"-joined pairs
  std::string _vmtipoestablecimiento = "0";
  std::string _vmservicio{kAllServicio};
  std::string _vmambitoeess = "0";  // the sector: always "0" at start and at exit
  dbf::Date _vmfechaini;
  dbf::Date _vmfechafin;
  std::string _vmgrupoetareo = "901";
  // Names of the age-group sets "901" to "909"; index 0 is _vmgrupoetareo1.
  std::array<std::string, 9> _vmgrupoetareoN = {"ETAPAS DE VIDA"};
  std::string _vmgrupoprofesional{kAllCode};
  std::string _vmpersonal{kAllPersonal};
  bool _vmgrupomedicos = false;
  std::string _vmfinanciador{kAllCode};
  std::string _vmgrupoetnico{kAllCode};
  std::string _vmetnia{kAllCode};

  bool operator==(const Settings&) const = default;
};

struct State {
  // Folders (host paths, ending with the folder itself).
  std::filesystem::path _pathraiz;   // program folder: the working folder at start
  std::filesystem::path _pathdatos;  // _pathraiz / "Datos"
  std::filesystem::path _pathanno;   // _pathraiz / <yyyy> of the period start

  Settings settings;

  // Current scope codes and the entity name printed on every report.
  std::string _cnivelactual = "A";  // "A" administrative, "G" geographic
  std::string _cdisa, _cred, _cmred, _ccodestab, _cdpto, _cprov, _cdist;
  std::string _centinombre;
  std::string _cperiodo;  // period text
  // Trimmed names of the scope chain; a name the current level does not reach keeps its value.
  std::string nom_disa, nom_red, nom_mred, nom_estab, nom_dpto, nom_prov, nom_dist, nom_mes;

  std::string argmensaje;       // values handed back by the age-group editor
  std::string form_lanzador = "F";  // "T" once brenvale has been started
  std::string arch_xls;             // the template file (name and extension) of the template report running
};

}  // namespace vok::talvero
