/*
 * Turns the level and the four scope options of a report into one row of a fixed table that says
 * which result rows to take, what status to show and which columns to list. The shared column
 * lists come first, make_cases() copies them into the rows, and find_scope_case() walks the
 * finished table. Level 1 rows leave the column lists empty, so those serve level 99 alone.
 */
#include "quilmaro/results/scope_cases.h"

namespace vok::quilmaro {
namespace {

using Cols = std::vector<std::string_view>;

const Cols kDisa = {"disa", "cod_disa", "desc_disa", "ano", "mes"};
const Cols kRed = {"disa", "cod_disa", "desc_disa", "cod_red", "desc_red", "ano", "mes"};
const Cols kMicroreds = {"disa", "cod_disa", "cod_red", "cod_mic", "desc_disa", "desc_red", "desc_micro", "ano", "mes"};
const Cols kMicrored = {"disa", "cod_disa", "desc_disa", "cod_red", "desc_red", "cod_mic", "desc_micro", "ano", "mes"};
// Establishments are grouped here by cod_2000, while kUnitEstabs names the same position
// cod_estab; the other count lists are their unit list followed by ano and mes.
const Cols kEstabs = {"disa",      "cod_disa", "cod_red",    "cod_mic",    "cod_2000", "desc_disa",
                      "desc_red",  "desc_micro", "desc_estab", "ano",      "mes"};

const Cols kUnitDisa = {"disa", "cod_disa", "desc_disa"};
const Cols kUnitRed = {"disa", "cod_disa", "desc_disa", "cod_red", "desc_red"};
const Cols kUnitMicroreds = {"disa", "cod_disa", "cod_red", "cod_mic", "desc_disa", "desc_red", "desc_micro"};
// Holds the same columns as kUnitMicroreds in another order, so swapping the two changes the
// column order of the list, not its content.
const Cols kUnitMicrored = {"disa", "cod_disa", "desc_disa", "cod_red", "desc_red", "cod_mic", "desc_micro"};
const Cols kUnitEstabs = {"disa",     "cod_disa", "cod_red",    "cod_mic",   "cod_estab",
                          "desc_disa", "desc_red", "desc_micro", "desc_estab"};

using R = ScopeRows;

// Within a level no two rows accept the same four options, so the order of rows does not affect
// the lookup. A new row must keep this, or the earlier row hides the later one.
std::vector<ScopeCase> make_cases() {
  return {
      // case    level  DISA  Red  Micro  EESS   rows                 status text
      {1000, 1, {kAny, k0, kAny, kAny}, R::All, "Evaluando a nivel de DIRESA/DISA ... "},
      {1100, 1, {kAny, k1, k0, kAny}, R::Disa, "Evaluando todas las redes bajo su supervisión ... "},
      {1110, 1, {kAny, k1, k1, k0}, R::Disa, "Evaluando todas las microredes bajo su supervisión ... "},
      {1111, 1, {kAny, k1, k1, k1}, R::Disa, "Evaluando todos los EESS bajo su supervisión ... "},
      {1200, 1, {kAny, k2, k0, kAny}, R::DisaRed, "Evaluando a nivel de la red ... "},
      {1210, 1, {kAny, k2, k1, k02}, R::DisaRed, "Evaluando todas las microredes bajo su supervisión ... "},
      {1211, 1, {kAny, k2, k1, k1}, R::DisaRed, "Evaluando todos los EESS bajo su supervisión ... "},
      {1220, 1, {kAny, k2, k2, k0}, R::DisaRedMicrored, "Evaluando a nivel de la microred ... "},
      {1221, 1, {kAny, k2, k2, k1}, R::DisaRedMicrored, "Evaluando todos los EESS bajo su supervisión ... "},
      {1222, 1, {kAny, k2, k2, k2}, R::Establishment, "Evaluando el EESS ... "},
      // case    level  DISA  Red  Micro  EESS   rows   status text   count list   unit list   limits
      {991000, 99, {k1, k0, kAny, kAny}, R::All, "Evaluando a nivel de país ... ", kDisa, kUnitDisa, 0},
      {991100, 99, {k1, k1, k0, kAny}, R::All, "Evaluando todas las redes ... ", kRed, kUnitRed, 0},
      {991110, 99, {k1, k1, k1, k0}, R::All, "Evaluando todas las microredes ... ", kMicroreds, kUnitMicroreds, 0},
      {991111, 99, {k1, k1, k1, k1}, R::All, "Evaluando todos los EESS ... ", kEstabs, kUnitEstabs, 0},
      {992000, 99, {k2, k0, kAny, kAny}, R::Disa, "Evaluando a nivel de DIRESA/DISA ... ", kDisa, kUnitDisa, 1},
      {992100, 99, {k2, k1, kAny, kAny}, R::Disa, "Evaluando las redes bajo su supervisión ... ", kRed, kUnitRed, 1},
      {992200, 99, {k2, k2, k0, kAny}, R::DisaRed, "Evaluando a nivel de la Red... ", kRed, kUnitRed, 2},
      {992210, 99, {k2, k2, k1, kAny}, R::DisaRed, "Evaluando las microredes bajo su supervisión... ", kMicroreds,
       kUnitMicroreds, 2},
      {992220, 99, {k2, k2, k2, k0}, R::DisaRedMicrored, "Evaluando a nivel de Microred... ", kMicrored,
       kUnitMicrored, 3},
      {992221, 99, {k2, k2, k2, k1}, R::DisaRedMicrored, "Evaluando todos los EESS bajo su supervisión... ",
       kEstabs, kUnitEstabs, 3},
      {992222, 99, {k2, k2, k2, k2}, R::Establishment, "Evaluando el EESS ... ", kEstabs, kUnitEstabs, 4},
  };
}

// The range test comes before the shift, since shifting by a negative or too large count is
// undefined. With k02 = 5, option 2 tests 5 & 4 and is taken, option 1 tests 5 & 2 and is not.
bool takes(uint8_t set, int option) { return option >= 0 && option <= 2 && (set & (1u << option)) != 0; }

}  // namespace

const std::vector<ScopeCase>& scope_cases() {
  // Built on the first call and then shared. That call must come after the column lists above are
  // constructed, so not from another file's static initializer.
  static const std::vector<ScopeCase> cases = make_cases();
  return cases;
}

// Level 1 with options 0, 2, 1, 2 gives case 1210, whose last set is k02. Even where a set is kAny
// the option must lie in 0 to 2: a -1 there matches no row.
std::optional<ScopeCase> find_scope_case(int level, int inddisa, int indred, int indmicrored, int indestab) {
  for (const ScopeCase& c : scope_cases()) {
    if (c.level != level) continue;
    if (takes(c.options[0], inddisa) && takes(c.options[1], indred) && takes(c.options[2], indmicrored) &&
        takes(c.options[3], indestab))
      return c;
  }
  // Reached for example by level 99 with inddisa 0, or by level 1 with indred 1 and indmicrored 2.
  return std::nullopt;
}

}  // namespace vok::quilmaro
