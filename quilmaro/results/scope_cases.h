#pragma once
// The scope cases of the report step: the level and the four scope options of the results
// window coded into one case, and what each case selects and writes. One table, read line
// by line: case, level, options, rows selected, status text, count-list and unit-list
// columns and what limits the unit list.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vok::quilmaro {

// The options a case takes for one level of the scope, as a set: bit v stands for option v.
enum OptionSet : uint8_t { k0 = 1, k1 = 2, k2 = 4, k02 = k0 | k2, kAny = k0 | k1 | k2 };

// The rows of a result table a case takes; codes compare as far as the shorter text reaches.
enum class ScopeRows {
  All,              // every row
  Disa,             // cod_disa equals valdisa
  DisaRed,          // and cod_red equals valred
  DisaRedMicrored,  // and cod_mic equals valmicred
  Establishment,    // cod_2000 equals valestab, whatever unit codes the row carries
};

struct ScopeCase {
  int number = 0;  // the level followed by one digit per option it tells apart
  int level = 0;   // 1 (DISA mode) or 99 (administrator mode)
  // The options of the DISA, Red, Microred and establishment levels the case takes; level 1
  // takes any DISA option (it is not consulted).
  std::array<uint8_t, 4> options{};
  ScopeRows rows = ScopeRows::All;
  std::string_view status;  // shown before the cut, ending with one blank
  // Level 99 only: the grouping columns of the count list (`registros` follows them), the
  // columns of the unit list and how many of cod_disa, cod_red, cod_mic, cod_estab limit it.
  std::vector<std::string_view> count_columns;
  std::vector<std::string_view> unit_columns;
  int unit_limits = 0;
};

// The 21 cases: 10 of level 1, then 11 of level 99.
const std::vector<ScopeCase>& scope_cases();

// The one case of `level` and the options; nullopt when the combination is no case.
std::optional<ScopeCase> find_scope_case(int level, int inddisa, int indred, int indmicrored, int indestab);

}  // namespace vok::quilmaro
