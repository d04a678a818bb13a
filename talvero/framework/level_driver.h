#pragma once
// The level driver of the general reports: which presentation levels a run at the current
// scope needs, in which order, and the level keys each pass writes into its work table.
//
//   _vmnivel  passes (presentation levels)
//   1         1, 2
//   2         2, 3, then 4 with _vmnivel 3 and _cred "00", then 5 with _vmnivel 4 and _cmred "00"
//   3         3, 4, then 5 with _vmnivel 4 and _cmred "00"
//   4         4, 5        5   5        6   6, 7      7   7, 8      8   8, 5
//   9         9, 10       10  10, 11   11  11, 5
// The "00" passes take the establishments that belong to no Red, or to no Microred: each
// pass builds its scope filter at its start, after the driver has set level and codes.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "talvero/state/session.h"

namespace vok::talvero {

// What the level driver and the list-sheet writer call in the running general report.
class GeneralReport {
 public:
  virtual ~GeneralReport() = default;
  // One pass: counts the records for presentation level `cpresenta` and writes its sheets.
  virtual void p_ReportesX(int cpresenta) = 0;
  // Writes the group captions of row 7 into the sheet being written.
  virtual void ExcelHead_Adicionales() = 0;
};

// The level key fields of a work table, in table order, with their widths.
struct LevelField {
  std::string_view name;
  int width;
};
inline constexpr std::array<LevelField, 7> kLevelFields = {{{"cod_disa", 2},
                                                           {"cod_red", 2},
                                                           {"cod_mic", 2},
                                                           {"cod_estab", 9},
                                                           {"cod_dpto", 2},
                                                           {"cod_prov", 2},
                                                           {"cod_dist", 2}}};
enum LevelFieldIndex { kCodDisa, kCodRed, kCodMic, kCodEstab, kCodDpto, kCodProv, kCodDist };

// The level key fields that presentation level `cpresenta` writes, as indexes into
// kLevelFields in key order: 2 cod_disa; 3 + cod_red; 4 + cod_mic; 5 cod_estab;
// 6 cod_dpto; 7 + cod_prov; 8 + cod_dist; none for 1 and 9 to 11 (and any other level).
std::span<const int> level_key_fields(int cpresenta);

// Puts the scope values a pass may lower (_vmnivel, _cred, _cmred) back as they were when
// it was made, however the run ends.
class ScopeKeeper {
 public:
  explicit ScopeKeeper(State& state)
      : state_(state), nivel_(state.settings._vmnivel), cred_(state._cred), cmred_(state._cmred) {}
  ScopeKeeper(const ScopeKeeper&) = delete;
  ScopeKeeper& operator=(const ScopeKeeper&) = delete;
  ~ScopeKeeper() {
    state_.settings._vmnivel = nivel_;
    state_._cred = cred_;
    state_._cmred = cmred_;
  }

 private:
  State& state_;
  int nivel_;
  std::string cred_;
  std::string cmred_;
};

// Runs report.p_ReportesX for each pass of the current _vmnivel, in order. _vmnivel, _cred
// and _cmred are put back when it ends, an error in a pass included (the error goes on).
void ProcesosPorNivel(Session& session, GeneralReport& report);

}  // namespace vok::talvero
