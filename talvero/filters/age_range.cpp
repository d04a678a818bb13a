#include "talvero/filters/age_range.h"

#include <fmt/format.h>

#include <utility>

#include "talvero/filters/age_groups.h"

namespace vok::talvero {
namespace {

bool known_unit(std::string_view unit) { return unit == "D" || unit == "M" || unit == "A"; }

// Shows encoded age `age` in a bound's number box and unit list; beyond 99 years the
// bound is left as it was.
void show_bound(int age, std::string& number, std::string& unit) {
  if (age > 199) return;
  const auto [shown, shown_unit] = age <= 29 ? std::pair{age, "D"} : age <= 61 ? std::pair{age - 50, "M"}
                                                                               : std::pair{age - 100, "A"};
  number = std::to_string(shown);
  unit = shown_unit;
}

}  // namespace

std::string age_range_text(int lower, int upper) { return fmt::format("{:>3};{:>3}", lower, upper); }

void AgeRangeForm::load(int edad_ini, int edad_fin) {
  if (edad_ini == 0 && edad_fin == 0) {
    txtEdadIni = "1";
    cboTipoIni = "D";
    txtEdadFin = "99";
    cboTipoFin = "A";
    return;
  }
  show_bound(edad_ini, txtEdadIni, cboTipoIni);
  show_bound(edad_fin, txtEdadFin, cboTipoFin);
}

AgeRangeOutcome AgeRangeForm::aceptar() const {
  if (!known_unit(cboTipoIni)) return {AgeRangeRefusal{kAgeUnitMissingDesde, AgeRangeField::cboTipoIni}, {}};
  if (!known_unit(cboTipoFin)) return {AgeRangeRefusal{kAgeUnitMissingHasta, AgeRangeField::cboTipoFin}, {}};
  // The number and its unit read as one typed bound, "11" and "M" as "11M".
  const std::optional<int> lower = parse_age_bound(txtEdadIni + cboTipoIni);
  if (!lower) return {AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadIni}, {}};
  const std::optional<int> upper = parse_age_bound(txtEdadFin + cboTipoFin);
  if (!upper) return {AgeRangeRefusal{kAgeOutOfUnit, AgeRangeField::txtEdadFin}, {}};
  return {std::nullopt, age_range_text(*lower, *upper)};
}

}  // namespace vok::talvero
