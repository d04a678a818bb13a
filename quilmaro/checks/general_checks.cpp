/*
 * Judges one care record against the checks 1 to 98, each a condition that returns true when the
 * record breaks the rule. A CheckedRecord works out the kind of sheet and the catalog properties
 * of the six codes once; the conditions read those, the row's fields and the catalogs. kRules ties
 * conditions to flags, fields and messages, and expand_rules unfolds its slot families into one
 * list sorted by flag, where general_check finds flag n at index n - 1. Checks 89 to 92 read the
 * outcome of 88, so 88 must be judged before them.
 */
#include "quilmaro/checks/general_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/dbf/compare.h"
#include "register/care_record.h"

namespace vok::quilmaro {
namespace {

using dbf::is_blank;
using dbf::remove_blanks;
using dbf::trim;
using dbf::trim_right;

// Each prefix's first byte is tested first: most texts begin with none of them.
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) {
    return p.empty() || (!text.empty() && text[0] == p[0] && text.starts_with(p));
  });
}

// A one-character field holding exactly `c`.
bool is(std::string_view field, char c) { return !field.empty() && field[0] == c && is_blank(field.substr(1)); }
// The same for one of `letters`, case counting: "D" followed by blanks passes for "DMA", while
// "DM" and a blank field don't.
bool is_one_of(std::string_view field, std::string_view letters) {
  return !field.empty() && field[0] != ' ' && letters.find(field[0]) != std::string_view::npos &&
         is_blank(field.substr(1));
}

// Compares by byte, both ends included. This gives the order of codes or numbers only for texts as
// long as the bounds, so callers cut the text first.
bool in_range(std::string_view text, std::string_view low, std::string_view high) { return text >= low && text <= high; }

std::string_view first(std::string_view text, size_t n) { return text.substr(0, std::min(n, text.size())); }

// --- slots ---

std::string_view type_of(const CheckedRecord& r, int slot) { return r.text(r.f.diagnost[static_cast<size_t>(slot - 1)]); }
// Slots count from 1 to 6 and the field arrays from 0. A slot of 0, which the single checks are
// given, must not reach these functions.
std::string_view code_of(const CheckedRecord& r, int slot) { return r.text(r.f.codigo[static_cast<size_t>(slot - 1)]); }
std::string_view lab_of(const CheckedRecord& r, int slot) { return r.text(r.f.labconf[static_cast<size_t>(slot - 1)]); }
bool slot_blank(const CheckedRecord& r, int slot) {
  return is_blank(type_of(r, slot)) && is_blank(code_of(r, slot)) && is_blank(lab_of(r, slot));
}
bool slots_blank_from(const CheckedRecord& r, int slot) {
  for (int k = slot; k <= 6; ++k)
    if (!slot_blank(r, k)) return false;
  return true;
}
bool code_has(const CheckedRecord& r, int slot, uint8_t property) {
  return (r.code_properties(slot) & property) != 0;
}

// --- checks 001-040 ---

bool establishment_not_in_copy(const CheckedRecord& r, int) {
  // The code is cut to the catalog's width first, since the set is searched for the key as a whole
  // and its keys must be laid out the same way.
  char key[kEstablishmentKeySize];
  const std::string_view k = establishment_key(first(r.text(r.f.cod_2000), r.catalogs.estab_width),
                                               r.text(r.f.cod_disa), r.number(r.f.disa), key);
  return !r.catalogs.establishments.contains(k);
}

bool date_not_in_calendar(const CheckedRecord& r, int) {
  const int64_t ano = r.number(r.f.ano), mes = r.number(r.f.mes), dia = r.number(r.f.dia);
  // Parts outside these limits would spill into the next one and could form another day's number:
  // year 2022, month 101, day 5 would give 20230105. Within them the largest number is 99999999,
  // which fits int32_t.
  if (ano < 0 || ano > 9999 || mes < 0 || mes > 99 || dia < 0 || dia > 99) return true;
  return !r.catalogs.dates.contains(static_cast<int32_t>(ano * 10000 + mes * 100 + dia));
}

bool line_key_incomplete(const CheckedRecord& r, int) {
  return is_blank(r.text(r.f.nom_lote)) || r.number(r.f.num_pag) == 0 || r.number(r.f.num_reg) == 0;
}

bool family_number_blank_or_ams(const CheckedRecord& r, int) {
  char buffer[16];
  const std::string_view t = remove_blanks(r.text(r.f.fichafam), buffer);
  return t.empty() || t.starts_with("AMS") || t == "0000000000";
}

bool ubigeo_not_in_tabdist(const CheckedRecord& r, int) {
  // The three codes are joined at full width, without trimming: two-byte codes 15, 01 and 22 give
  // "150122". The room left in key limits each copy, so wide fields are cut and can't overrun it.
  char key[16];
  size_t n = 0;
  for (const dbf::Field& f : {r.f.cod_dpto, r.f.cod_prov, r.f.cod_dist}) {
    const std::string_view part = first(r.text(f), sizeof key - n);
    std::memcpy(key + n, part.data(), part.size());
    n += part.size();
  }
  return !r.catalogs.ubigeos.contains(first(std::string_view(key, n), r.catalogs.ubigeo_width));
}

bool person_age_incoherent(const CheckedRecord& r, int) {
  if (r.query_activity) return false;
  const std::string_view unit = r.text(r.f.tip_edad);
  if (!is_one_of(unit, "DMA")) return true;
  const int64_t edad = r.number(r.f.edad);
  // Age and unit share one number, the unit's byte in the low eight bits, so an age can't run into
  // a unit: 30 with 'A' (65) is 30 * 256 + 65 = 7745. The test above has made sure that unit[0]
  // exists.
  return !r.catalogs.ages.contains(static_cast<int32_t>(edad * 256 + static_cast<unsigned char>(unit[0])));
}

bool activity_age_not_blank(const CheckedRecord& r, int) {
  return r.trimmed_activity && !(r.number(r.f.edad) == 0 && is_blank(r.text(r.f.tip_edad)));
}

// The checks on sex, establec, servicio, financer and ethnicity come in pairs split by
// trimmed_activity: one demands a coherent value from persons, the other a blank from activity
// sheets, so at most one of a pair breaks.
bool person_sex_incoherent(const CheckedRecord& r, int) { return !r.trimmed_activity && !is_one_of(r.text(r.f.sexo), "FM"); }
bool activity_sex_filled(const CheckedRecord& r, int) { return r.trimmed_activity && !is_blank(r.text(r.f.sexo)); }

bool person_establec_incoherent(const CheckedRecord& r, int) {
  return !r.trimmed_activity && !is_one_of(r.text(r.f.establec), "NRC");
}
bool activity_establec_filled(const CheckedRecord& r, int) { return r.trimmed_activity && !is_blank(r.text(r.f.establec)); }
bool person_servicio_incoherent(const CheckedRecord& r, int) {
  return !r.trimmed_activity && !is_one_of(r.text(r.f.servicio), "NRC");
}
bool activity_servicio_filled(const CheckedRecord& r, int) { return r.trimmed_activity && !is_blank(r.text(r.f.servicio)); }

bool person_conditions_forbidden_pair(const CheckedRecord& r, int) {
  if (r.trimmed_activity) return false;
  const std::string_view e = r.text(r.f.establec), s = r.text(r.f.servicio);
  // The pair is ordered, establec first: N with C is forbidden, C with N is not.
  return (is(e, 'N') && is(s, 'C')) || (is(e, 'N') && is(s, 'R')) || (is(e, 'R') && is(s, 'C'));
}

bool slot_type_invalid(const CheckedRecord& r, int slot) {
  // A blank code is left to first_slot_empty and slot_half_filled, so it isn't reported here as
  // well for its type.
  return !is_blank(code_of(r, slot)) && !is_one_of(type_of(r, slot), "DPR");
}
bool first_slot_empty(const CheckedRecord& r, int) { return is_blank(code_of(r, 1)) || is_blank(type_of(r, 1)); }
bool slot_code_not_active(const CheckedRecord& r, int slot) {
  // A code absent from the catalog has no properties and so breaks the check; a blank one has none
  // either, hence the test before it.
  return !is_blank(code_of(r, slot)) && !code_has(r, slot, kCodeActive);
}
bool slot_half_filled(const CheckedRecord& r, int slot) { return is_blank(code_of(r, slot)) != is_blank(type_of(r, slot)); }

bool shift_incoherent(const CheckedRecord& r, int) { return !is_one_of(r.text(r.f.mt), "MT"); }

bool identity_invalid(std::string_view dni) {
  // The number is the eight characters after "PER1", and what follows is ignored. "00000000" and
  // "99999999" fall outside the range anyway, but "11111111" lies within it and needs its own
  // test. The text must have at least four characters, or substr throws.
  const std::string_view number = dni.substr(4, 8);
  return is_blank(number) || number == "00000000" || number == "99999999" || number == "11111111" ||
         !in_range(number, "00001000", "99999998") || dni.substr(0, 4) != "PER1";
}
bool person_dni_invalid(const CheckedRecord& r, int) {
  // The sheet is tested untrimmed here: " APP" with a leading blank is judged as a person's record
  // by this check, though the trimmed checks treat it as an activity sheet.
  return !r.untrimmed_activity && identity_invalid(r.text(r.f.dni));
}
bool activity_dni_filled(const CheckedRecord& r, int) { return r.untrimmed_activity && !is_blank(r.text(r.f.dni)); }

// The list "1" to "11", each compared as far as it reaches with the financer without blanks,
// comes to a first digit 1 to 9.
bool person_financer_incoherent(const CheckedRecord& r, int) {
  if (r.trimmed_activity) return false;
  char buffer[4];
  const std::string_view t = remove_blanks(r.text(r.f.fi), buffer);
  return t.empty() || t[0] < '1' || t[0] > '9';
}
bool activity_financer_filled(const CheckedRecord& r, int) { return r.trimmed_activity && !is_blank(r.text(r.f.fi)); }

bool person_ethnicity_incoherent(const CheckedRecord& r, int) {
  if (r.trimmed_activity) return false;
  char buffer[32];
  const std::string_view t = remove_blanks(r.text(r.f.et), buffer);
  if (t.empty()) return true;
  // A leading zero with a digit 1 to 9 passes by its form, as its value would lie below 10: "05"
  // passes here, while "84" fails on the range 10 to 83.
  const bool zero_led = t.size() >= 2 && t[0] == '0' && t[1] >= '1' && t[1] <= '9';
  const int64_t value = reg::lab_whole_number(t);
  return !zero_led && (value < 10 || value > 83);
}
bool activity_ethnicity_filled(const CheckedRecord& r, int) { return r.trimmed_activity && !is_blank(r.text(r.f.et)); }

bool care_unit_not_in_tablaups(const CheckedRecord& r, int) {
  return !r.catalogs.care_units.contains(first(r.text(r.f.cod_servsa), r.catalogs.unit_width));
}

// --- checks 041-092 ---

bool class4_not_definitive(const CheckedRecord& r, int slot) {
  return code_has(r, slot, kCodeClase4) && !is(type_of(r, slot), 'D');
}
bool code_inactive(const CheckedRecord& r, int slot) { return code_has(r, slot, kCodeInactive); }

bool listed_code_begins(const CheckedRecord& r, int slot, std::initializer_list<std::string_view> prefixes) {
  return code_has(r, slot, kCodeListed) && starts_with_any(code_of(r, slot), prefixes);
}
bool eradicated_not_presumptive(const CheckedRecord& r, int slot) {
  return listed_code_begins(r, slot, {"A00", "A80", "B03", "B04", "B05", "B06", "M014", "P350"}) &&
         !is(type_of(r, slot), 'P');
}
bool haemorrhagic_not_presumptive(const CheckedRecord& r, int slot) {
  // "B04X" also begins with the "B04" of the check before, so such a code without type P breaks
  // both.
  return listed_code_begins(r, slot, {"A820", "A829", "A980", "A984", "A985", "B04X"}) && !is(type_of(r, slot), 'P');
}

bool men_only_code_not_male(const CheckedRecord& r, int slot) {
  // The range is taken on the first three characters: "N459" is judged as "N45" and falls within
  // it. A blank sex breaks the check too.
  return code_has(r, slot, kCodeListed) && in_range(first(code_of(r, slot), 3), "N40", "N51") &&
         !is(r.text(r.f.sexo), 'M');
}
bool women_only_code_not_female(const CheckedRecord& r, int slot) {
  if (!code_has(r, slot, kCodeListed)) return false;
  const std::string_view code = code_of(r, slot), c3 = first(code, 3);
  // N78 and N79 lie between the ranges and are not included, and of Z39 only Z390 and Z392 are.
  const bool women_only = in_range(c3, "N70", "N77") || in_range(c3, "N80", "N98") || in_range(c3, "Z34", "Z36") ||
                          starts_with_any(code, {"Z390", "Z392"});
  return women_only && !is(r.text(r.f.sexo), 'F');
}

bool one_lab_missing(const CheckedRecord& r, int slot) {
  return code_has(r, slot, kCodeOneLab) && is_blank(lab_of(r, slot));
}
bool two_labs_missing(const CheckedRecord& r, int slot) {
  // The second value stands in the next slot's lab, whether or not that slot has a code. The rule
  // table therefore ends this family at slot 5, since slot 6 has no next.
  return code_has(r, slot, kCodeTwoLabs) && (is_blank(lab_of(r, slot)) || is_blank(lab_of(r, slot + 1)));
}

// Two definitive codes, the first a "U1171", without lab values.
bool app_shape_two_codes(const CheckedRecord& r) {
  return code_of(r, 1).starts_with("U1171") && is(type_of(r, 1), 'D') && is_blank(lab_of(r, 1)) &&
         !is_blank(code_of(r, 2)) && is(type_of(r, 2), 'D') && is_blank(lab_of(r, 2)) && slots_blank_from(r, 3);
}
// An "APP100" sheet: a definitive "U4152" and its counts in lab values 1 and 2.
bool app_shape_app100(const CheckedRecord& r) {
  // The second count stands in slot 2, whose code and type must be blank. The sheet must have
  // "APP100" at its first byte and in capitals, which is stricter than the test behind r.app.
  const std::string_view lab1 = lab_of(r, 1), lab2 = lab_of(r, 2);
  return r.text(r.f.fichafam).starts_with("APP100") && code_of(r, 1).starts_with("U4152") && is(type_of(r, 1), 'D') &&
         !is_blank(lab1) && reg::lab_whole_number(lab1) >= 1 && is_blank(code_of(r, 2)) && is_blank(type_of(r, 2)) &&
         !is_blank(lab2) && reg::lab_whole_number(lab2) >= 1 && slots_blank_from(r, 3);
}
// Two definitive codes, the first with a lab value; slot 3 without code and type.
bool app_shape_labelled(const CheckedRecord& r) {
  // The lab values of slots 2 and 3 are left open, so a value there doesn't spoil the shape.
  return !is_blank(code_of(r, 1)) && is(type_of(r, 1), 'D') && !is_blank(lab_of(r, 1)) && !is_blank(code_of(r, 2)) &&
         is(type_of(r, 2), 'D') && is_blank(code_of(r, 3)) && is_blank(type_of(r, 3)) && slots_blank_from(r, 4);
}
bool app_sheet_out_of_shape(const CheckedRecord& r, int) {
  return r.app && !app_shape_two_codes(r) && !app_shape_app100(r) && !app_shape_labelled(r);
}
// Judged only when check 88 has already been marked on this record, so 88 must run first; a sheet
// in one of the three shapes is spared.
bool app_slot_not_empty(const CheckedRecord& r, int slot) { return r.flag(88) && !slot_blank(r, slot); }

// --- checks 093-098 ---

bool lab_inactive(const CheckedRecord& r, int slot) {
  return r.catalogs.inactive_labs.contains(first(lab_of(r, slot), r.catalogs.lab_width));
}

// One row of the check table: a single check (slots 0) or a family over slots first..last,
// whose flags step by `step`; "<k>" in fields and message stands for the slot.
struct Rule {
  int flag;
  // 3 where three families interleave: slot 2 has flags 18, 19 and 20, slot 3 has 21, 22 and 23. 0
  // for a single check.
  int step;
  int first_slot, last_slot;
  const char* fields;
  CheckCondition condition;
  const char* message;
};

// Unfolded, the flags run from 1 to 98 without gap or repeat, and a new rule must keep that, since
// general_check uses the flag as an index. The family at 19 starts with slot 2 because
// first_slot_empty covers slot 1.
constexpr Rule kRules[] = {
    {1, 0, 0, 0, "cod_2000,cod_disa,disa", establishment_not_in_copy,
     "* Codigo del Establecimiento (cod_2000) no figura en tabla Establec."},
    {2, 0, 0, 0, "ano,mes,dia", date_not_in_calendar, "* Fecha ingresada no es coherente."},
    {3, 0, 0, 0, "nom_lote,num_pag,num_reg", line_key_incomplete,
     "* Error en campos que definen un registro (nom_lote,num_pag,num_reg)."},
    {4, 0, 0, 0, "fichafam", family_number_blank_or_ams, "* Campo Fichafam vacío o ingresado con prefijo AMS."},
    {5, 0, 0, 0, "cod_dpto,cod_prov,cod_dist", ubigeo_not_in_tabdist,
     "* Codigo de ubigeo ingresado no figura en tabla TABDIST."},
    {6, 0, 0, 0, "edad,tip_edad", person_age_incoherent,
     "* Edad y tipo de edad ingresados no son coherentes en registros que no son APP."},
    {7, 0, 0, 0, "edad,tip_edad", activity_age_not_blank,
     "* Edad y tipo de edad ingresados no son coherentes en registros que sí son APP."},
    {8, 0, 0, 0, "sexo", person_sex_incoherent, "* Sexo ingresado no es coherente en registros que no son APP."},
    {9, 0, 0, 0, "sexo", activity_sex_filled, "* Sexo ingresado no es coherente en registros que sí son APP."},
    {10, 0, 0, 0, "establec", person_establec_incoherent,
     "* Campo Establec ingresado no es coherente en registros que no son APP."},
    {11, 0, 0, 0, "establec", activity_establec_filled,
     "* Campo Establec ingresado no es coherente en registros que sí son APP."},
    {12, 0, 0, 0, "servicio", person_servicio_incoherent,
     "* Campo Servicio ingresado no es coherente en registros que no son APP."},
    {13, 0, 0, 0, "servicio", activity_servicio_filled,
     "* Campo Servicio ingresado no es coherente en registros que sí son APP."},
    {14, 0, 0, 0, "establec,servicio", person_conditions_forbidden_pair,
     "* No debe existir relación N-C , N-R , R-C en campos Establec y Servicio."},
    {15, 3, 1, 6, "diagnost<k>,codigo<k>", slot_type_invalid, "* Campo Diagnost<k> es diferente de D, P o R."},
    {16, 0, 0, 0, "diagnost1,codigo1", first_slot_empty, "* Campos Diagnost1 o codigo1, o ambos, no contienen datos."},
    {17, 3, 1, 6, "codigo<k>", slot_code_not_active, "* Valor del campo codigo<k> no existe en la tabla TABDIAG."},
    {19, 3, 2, 6, "diagnost<k>,codigo<k>", slot_half_filled, "* Campos Diagnost<k> o codigo<k>, no contienen datos."},
    {33, 0, 0, 0, "mt", shift_incoherent, "* Ingreso de Turno (mt) incoherente."},
    {34, 0, 0, 0, "dni", person_dni_invalid, "* Ingreso de DNI inválidos en registros que no son APP."},
    {35, 0, 0, 0, "dni", activity_dni_filled, "* Ingreso de datos en campo DNI en registros que sí son APP."},
    {36, 0, 0, 0, "fi", person_financer_incoherent,
     "* Ingreso de Financiador (fi) incoherente en registros que no son APP."},
    {37, 0, 0, 0, "fi", activity_financer_filled,
     "* Ingreso de datos en campo Financiador (fi) en registros que sí son APP."},
    {38, 0, 0, 0, "et", person_ethnicity_incoherent, "* Ingreso de Etnia (et) incoherente en registros que no son APP."},
    {39, 0, 0, 0, "et", activity_ethnicity_filled, "* Ingreso de datos en campo Etnia (et) en registros que sí son APP."},
    {40, 0, 0, 0, "cod_servsa", care_unit_not_in_tablaups, "* Ingreso de UPS (cod_servsa) inválido."},
    {41, 1, 1, 6, "codigo<k>,diagnost<k>", class4_not_definitive,
     "* Codigo<k> de clase 4 deben tener Diagnóstico tipo D."},
    {47, 1, 1, 6, "codigo<k>", code_inactive, "* Codigo<k> ingresado es inactivo según tabla TABDIAG."},
    {53, 1, 1, 6, "codigo<k>,diagnost<k>", eradicated_not_presumptive,
     "* Codigo<k> ingresado (Polio,Colera,Viruela o Sarampión) debe tener diagnóstico Presuntivo (P)."},
    {59, 1, 1, 6, "codigo<k>,diagnost<k>", haemorrhagic_not_presumptive,
     "* Codigo<k> ingresado (Rabia,Fiebre Hemorrágica,Viruela de los monos) debe tener diagnóstico Presuntivo (P)."},
    {65, 1, 1, 6, "codigo<k>,sexo", men_only_code_not_male, "* Codigo<k> ingresado es aplicable solamente para Varones."},
    {71, 1, 1, 6, "codigo<k>,sexo", women_only_code_not_female,
     "* Codigo<k> ingresado es aplicable solamente para Mujeres."},
    {77, 1, 1, 6, "codigo<k>,labconf<k>", one_lab_missing, "* Codigo<k> ingresado sí o sí debe tener 1 lab ingresado."},
    {83, 1, 1, 5, "codigo<k>,labconf<k>", two_labs_missing,
     "* Codigo<k> ingresado sí o sí debe tener 2 lab ingresados."},
    {88, 0, 0, 0, "fichafam,codigo1,diagnost1,labconf1,codigo2,diagnost2,labconf2", app_sheet_out_of_shape,
     "* Evaluar APP y los campos codigos, diagnosticos y labconf."},
    {89, 1, 3, 6, "codigo<k>,diagnost<k>,labconf<k>", app_slot_not_empty,
     "* Evaluar APP y que el grupo de codigo<k>,diagnost<k> y labconf<k> deben estar vacíos."},
    {93, 1, 1, 6, "labconf<k>", lab_inactive, "* Valor ingresado en labconf<k> es inactivo según la tabla SITUACIO."},
};

std::string with_slot(std::string_view text, int slot) {
  std::string out(text);
  // Each round removes one "<k>" and puts in digits, so the loop ends. Slot 3 turns
  // "codigo<k>,sexo" into "codigo3,sexo".
  for (size_t at; (at = out.find("<k>")) != std::string::npos;) out.replace(at, 3, std::to_string(slot));
  return out;
}

std::vector<std::string> split_fields(const std::string& list) {
  std::vector<std::string> fields;
  for (size_t start = 0; start <= list.size();) {
    // Without a further comma the end of the list stands in, and start then passes the size and
    // ends the loop: for "edad,tip_edad" start is 0, 5 and finally 14.
    const size_t comma = std::min(list.find(',', start), list.size());
    fields.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return fields;
}

std::vector<GeneralCheck> expand_rules() {
  std::vector<GeneralCheck> checks;
  for (const Rule& rule : kRules) {
    for (int slot = rule.first_slot; slot <= rule.last_slot; ++slot) {
      // Slot 4 of the family that begins at 19 with slot 2 gets 19 + 3 * (4 - 2) = 25. A single
      // check passes once, with slot 0.
      const int flag = rule.flag + rule.step * (slot - rule.first_slot);
      checks.push_back({flag, split_fields(with_slot(rule.fields, slot)), rule.condition, slot,
                        with_slot(rule.message, slot)});
    }
  }
  // The table lists whole families, so the flags come out as 15, 18, 21 and so on before 16 until
  // they are sorted.
  std::sort(checks.begin(), checks.end(), [](const GeneralCheck& a, const GeneralCheck& b) { return a.flag < b.flag; });
  return checks;
}

}  // namespace

CheckFields CheckFields::of(const dbf::Table& t) {
  // The list is positional: its order must be the order of the members of CheckFields. The three
  // empty arrays at the end are filled by resolve_slot_fields.
  CheckFields f{t.field("cod_2000"), t.field("ano"),      t.field("mes"),      t.field("nom_lote"),
                t.field("num_pag"),  t.field("num_reg"),  t.field("dia"),      t.field("fichafam"),
                t.field("cod_dpto"), t.field("cod_prov"), t.field("cod_dist"), t.field("edad"),
                t.field("tip_edad"), t.field("sexo"),     t.field("establec"), t.field("servicio"),
                t.field("mt"),       t.field("dni"),      t.field("fi"),       t.field("et"),
                t.field("cod_servsa"), t.field("disa"),   t.field("cod_disa"), {}, {}, {}};
  resolve_slot_fields(t, f.diagnost, f.codigo, f.labconf);
  return f;
}

void resolve_slot_fields(const dbf::Table& t, std::array<dbf::Field, 6>& diagnost, std::array<dbf::Field, 6>& codigo,
                         std::array<dbf::Field, 6>& labconf) {
  for (size_t k = 0; k < 6; ++k) {
    const std::string n = std::to_string(k + 1);
    diagnost[k] = t.field("diagnost" + n);
    codigo[k] = t.field("codigo" + n);
    labconf[k] = t.field("labconf" + n);
  }
}

uint8_t CheckCatalogs::code_properties(std::string_view codigo) const {
  // The code is cut to the catalog's width before the search. An unknown code gives 0, so it fails
  // the active test but meets none of the other property checks.
  const auto it = codes.find(first(codigo, code_width));
  return it == codes.end() ? 0 : it->second;
}

bool trimmed_activity_sheet(std::string_view fichafam) {
  return starts_with_any(trim(fichafam), {"AAA", "APP", "AMS04"});
}

// Adds the blank sheet and the shorter beginnings of AMS04, matched whole: "AMS" counts, "AMS1"
// does not. Among the checks, only 6 uses this wider test.
bool query_activity_sheet(std::string_view fichafam) {
  const std::string_view t = trim(fichafam);
  return trimmed_activity_sheet(fichafam) || t.empty() || t == "A" || t == "AM" || t == "AMS" || t == "AMS0";
}

bool untrimmed_activity_sheet(std::string_view fichafam) { return starts_with_any(fichafam, {"AAA", "APP", "AMS04"}); }

// Blanks anywhere and case are ignored, so " a pp1" is an APP sheet. Only the first three
// characters left matter, hence the small buffer.
bool app_sheet(std::string_view fichafam) {
  char buffer[4];
  const std::string_view t = remove_blanks(fichafam, buffer);
  if (t.size() < 3) return false;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return upper(t[0]) == 'A' && upper(t[1]) == 'P' && upper(t[2]) == 'P';
}

CheckedRecord::CheckedRecord(const char* row, const CheckFields& fields, const CheckCatalogs& sets)
    : data(row), f(fields), catalogs(sets) {
  const std::string_view fichafam = text(f.fichafam);
  trimmed_activity = trimmed_activity_sheet(fichafam);
  query_activity = query_activity_sheet(fichafam);
  untrimmed_activity = untrimmed_activity_sheet(fichafam);
  app = app_sheet(fichafam);
  for (size_t k = 0; k < codes.size(); ++k) {
    const std::string_view code = text(f.codigo[k]);
    codes[k] = is_blank(code) ? 0 : catalogs.code_properties(code);
  }
}

const std::vector<GeneralCheck>& general_checks() {
  // Expanded on the first call and kept for the rest of the run, so references and message views
  // taken from it stay valid.
  static const std::vector<GeneralCheck> checks = expand_rules();
  return checks;
}

const GeneralCheck& general_check(int flag) {
  const auto& checks = general_checks();
  // The last test compares the stored flag and so catches a table whose flags have a gap or
  // repeat, which would shift the index.
  if (flag < 1 || flag > static_cast<int>(checks.size()) || checks[static_cast<size_t>(flag - 1)].flag != flag)
    throw std::out_of_range(fmt::format("no general check {:03}", flag));
  return checks[static_cast<size_t>(flag - 1)];
}

std::string_view general_check_message(int flag) { return general_check(flag).message; }

// The code and cod_disa are copied without trimming or a separator between them, so keys to be
// compared must be made at the same widths. Code "1234", cod_disa "05" and disa 5 give "123405|5".
// The result points into `out`, which must outlive it.
std::string_view establishment_key(std::string_view cod_estab, std::string_view cod_disa, int64_t disa,
                                   char (&out)[kEstablishmentKeySize]) {
  // Laid out by hand, as "{}{}|{}" would: it is made for every record.
  char* at = std::copy_n(cod_estab.data(), std::min<size_t>(cod_estab.size(), 16), out);
  at = std::copy_n(cod_disa.data(), std::min<size_t>(cod_disa.size(), 8), at);
  *at++ = '|';
  at = std::to_chars(at, out + sizeof out, disa).ptr;  // 25 bytes before it leave room for any number
  return {out, static_cast<size_t>(at - out)};
}

std::string flag_field_name(int flag) { return fmt::format("t_error{:03}", flag); }

}  // namespace vok::quilmaro
