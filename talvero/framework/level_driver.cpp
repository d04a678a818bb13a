/*
 * Runs a report several times for one scope, from the user's level towards finer presentation
 * levels. The scope level selects a list of passes, and each pass may change the level and codes
 * in the shared state before the report is called.
 */
#include "talvero/framework/level_driver.h"

#include <span>
#include <vector>

namespace vok::talvero {
namespace {

// One pass: its presentation level, and the level and codes its scope filter takes when
// they differ from the user's.
struct Pass {
  int cpresenta;
  int nivel = 0;         // 0: the user's _vmnivel
  bool no_red = false;   // _cred "00"
  bool no_mred = false;  // _cmred "00"
};

std::vector<Pass> passes(int nivel) {
  switch (nivel) {
    case 1: return {{1}, {2}};
    case 2: return {{2}, {3}, {4, 3, true}, {5, 4, true, true}};
    case 3: return {{3}, {4}, {5, 4, false, true}};
    case 4: return {{4}, {5}};
    case 5: return {{5}};
    case 6: return {{6}, {7}};
    case 7: return {{7}, {8}};
    case 8: return {{8}, {5}};
    case 9: return {{9}, {10}};
    case 10: return {{10}, {11}};
    case 11: return {{11}, {5}};
    // An unknown level gives no passes, so no report runs.
    default: return {};
  }
}

constexpr int kDisaKey[] = {kCodDisa};
constexpr int kRedKey[] = {kCodDisa, kCodRed};
constexpr int kMicroredKey[] = {kCodDisa, kCodRed, kCodMic};
constexpr int kEstabKey[] = {kCodEstab};
constexpr int kDptoKey[] = {kCodDpto};
constexpr int kProvKey[] = {kCodDpto, kCodProv};
constexpr int kDistKey[] = {kCodDpto, kCodProv, kCodDist};

}  // namespace

std::span<const int> level_key_fields(int cpresenta) {
  switch (cpresenta) {
    case 2: return kDisaKey;
    case 3: return kRedKey;
    case 4: return kMicroredKey;
    case 5: return kEstabKey;
    case 6: return kDptoKey;
    case 7: return kProvKey;
    case 8: return kDistKey;
    // Levels 1 and 9 to 11 have no key and give an empty span, which callers must expect.
    default: return {};
  }
}

void ProcesosPorNivel(Session& session, GeneralReport& report) {
  State& state = session.state;
  const ScopeKeeper keep(state);
  // The list is built once, so changing _vmnivel inside the loop does not alter it. Changes carry
  // over to later passes, so passes that use the user's own scope must come first.
  for (const Pass& pass : passes(state.settings._vmnivel)) {
    if (pass.nivel != 0) state.settings._vmnivel = pass.nivel;
    if (pass.no_red) state._cred = "00";
    if (pass.no_mred) state._cmred = "00";
    report.p_ReportesX(pass.cpresenta);
  }
}

}  // namespace vok::talvero
