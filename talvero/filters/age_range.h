#pragma once
// The age-range dialog `hedad` without a screen: a lower and an upper age, each a number
// and a unit ("A", "M", "D"), handed back in encoded age (days 1-29, months 51-61, years
// 101-199) as "lll;uuu", each bound right-aligned in three characters ("  1;199").

#include <optional>
#include <string>
#include <string_view>

namespace vok::talvero {

inline constexpr std::string_view kAgeUnitMissingDesde = "Falta definir El Tipo de Edad 'DESDE'";
inline constexpr std::string_view kAgeUnitMissingHasta = "Falta definir El Tipo de Edad 'HASTA'";
inline constexpr std::string_view kAgeOutOfUnit = "La Edad no coincide con el Tipo de la Edad";

// The age-range result of two encoded bounds: "{:>3};{:>3}".
std::string age_range_text(int lower, int upper);

// The dialog's controls, under their names.
enum class AgeRangeField { txtEdadIni, cboTipoIni, txtEdadFin, cboTipoFin };

// Why "Aceptar" refused, and the control that takes the focus.
struct AgeRangeRefusal {
  std::string_view message;  // one of the three texts above
  AgeRangeField focus;
};

// What "Aceptar" gives: a refusal, or the age-range result.
struct AgeRangeOutcome {
  std::optional<AgeRangeRefusal> refusal;
  std::string result;  // empty when refused
};

// The dialog's boxes as texts: the numbers as typed (two digit places), the units as the
// lists show them (empty when none is chosen).
struct AgeRangeForm {
  std::string txtEdadIni;
  std::string cboTipoIni;
  std::string txtEdadFin;
  std::string cboTipoFin;

  // The dialog becoming active, with the bounds _vm_fm_EdadIni and _vm_fm_EdadFin: both 0
  // show 1 "D" to 99 "A"; else each bound on its own shows up to 29 as itself with "D", up
  // to 61 as the value - 50 with "M", up to 199 as the value - 100 with "A", and a larger
  // value leaves its number and unit as they were.
  void load(int edad_ini, int edad_fin);

  // "Aceptar": checks in order, stopping at the first failure:
  //   lower unit not "D", "M" or "A"      kAgeUnitMissingDesde   cboTipoIni
  //   upper unit likewise                 kAgeUnitMissingHasta   cboTipoFin
  //   lower number outside its unit's range (D 1-29, M 1-11, A 1-99)
  //                                       kAgeOutOfUnit          txtEdadIni
  //   upper number likewise               kAgeOutOfUnit          txtEdadFin
  // When all pass, the result of the two encoded bounds, a lower above the upper included.
  AgeRangeOutcome aceptar() const;
};

}  // namespace vok::talvero
