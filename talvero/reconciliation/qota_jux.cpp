/*
 * Defines the layouts of the comparison's tables, the place of its files and the reading of
 * numbers kept as text. The functions hold no changing state and touch no file: writers build
 * tables from these lists, and readers look up the same field names. A renamed or resized field
 * therefore has to be followed through its readers and through the tables that receive its value.
 */
#include "talvero/reconciliation/qota_jux.h"

#include <fmt/format.h>

namespace vok::talvero::qota_jux {
namespace {

using F = dbf::FieldDef;

// The widths the tables' own writers leave open, chosen once here.
constexpr uint16_t kNameWidth = 100;     // establishment and medicine names
constexpr uint16_t kPlaceWidth = 50;     // department, province, district, Red, Microred, DISA names
// Matches the nine digits to which aggregate_doses pads the number: 1234 becomes "000001234".
constexpr uint16_t kEstabWidth = 9;      // cod_2000: nine digits with leading zeros
constexpr uint16_t kFarqonEstab = 11;    // codigo_pre of the supply system
constexpr uint16_t kMedicineWidth = 7;   // codigo_med, cod_medica, gp_medicam, codfarqon
constexpr uint16_t kGroupWidth = 3;      // gp_vacuna, gr_vacu
constexpr uint16_t kVirtualWidth = 7;    // codvirtual: "fco" + it is a field name
// The width counts the point and the decimals, which leaves eleven places before the point, sign
// included.
constexpr uint16_t kQuantity = 14;       // quantities, with 2 decimals
constexpr uint16_t kDoses = 12;          // whole doses

}  // namespace

// `relative` must not begin with a slash, as an absolute right side would replace _pathdatos.
// Nothing is checked on disk here.
std::filesystem::path path(const State& state, std::string_view relative) { return state._pathdatos / relative; }

// Strips spaces only, then accepts nothing but digits: " 007 " gives 7, while "-5", "1.5" and
// blank text give none.
std::optional<int64_t> digits_number(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Twelve digits at most, 999999999999, keep the sum below far from overflowing int64_t. The
  // length is taken after stripping, and leading zeros count.
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<dbf::FieldDef> infovalidado_fields() {
  // mes is text here but numeric in ultimo, so aggregate_doses converts it on the way.
  std::vector<F> f = {F::numeric("ano", 4), F::character("mes", 2), F::character("cod_2000", kEstabWidth),
                      F::character("codigo", 20), F::character("descrip1", 50), F::character("descrip2", 50),
                      F::character("descrip3", 50)};
  // aggregate_doses builds the counter names with the same pattern, so a change here must be made
  // there too.
  for (uint32_t c = 1; c <= kDoseCounters; ++c) f.push_back(F::numeric(fmt::format("co{:03}", c), 10));
  return f;
}

const std::array<std::string_view, 18>& outflow_fields() {
  // The order of the names is the order of the quantity columns in the consumption table. The
  // array is static, so the returned reference stays good.
  static const std::array<std::string_view, 18> names = {
      "venta", "sis",    "intersan", "fac_perd", "defnac", "exo",       "soat",    "credhosp",  "otr_conv",
      "devol", "vencido", "merma",   "distri",   "transf", "ventainst", "dev_ven", "dev_merma", "otras_sal"};
  return names;
}

// Also the list of fields that ProcInmuni::ubicar demands of a chosen table, so a field added here
// makes it refuse files without that field.
std::vector<dbf::FieldDef> consumption_fields() {
  std::vector<F> f = {F::character("codigo_pre", kFarqonEstab), F::character("tipsum", 1), F::character("annomes", 6),
                      F::character("codigo_med", kMedicineWidth)};
  for (const std::string_view name : outflow_fields()) f.push_back(F::numeric(std::string(name), kQuantity, 2));
  return f;
}

std::vector<dbf::FieldDef> consumption_summary_fields() {
  // Keeps the four key fields of the consumption table at the same widths, with a single quantity
  // in place of the eighteen outflows.
  return {F::character("codigo_pre", kFarqonEstab), F::character("tipsum", 1), F::character("annomes", 6),
          F::character("codigo_med", kMedicineWidth), F::numeric("ccantidad", kQuantity, 2),
          F::character("cdofarqon", 9)};  // "SINCODIGO" fits
}

std::vector<dbf::FieldDef> medicamento_fields() {
  // varicella_row sets each of these fields by name, so a renamed one must change there as well.
  return {F::character("gp_vacuna", kGroupWidth),   F::character("cod_medica", kMedicineWidth),
          F::character("gp_medicam", kMedicineWidth), F::character("descripcio", kNameWidth),
          F::numeric("factor", 10, 2),              F::character("cpt", 6),
          F::numeric("rendimient", 6),              F::numeric("fp_min", 10, 2),
          F::numeric("fp_maxi", 10, 2),             F::character("tpres", 20),
          F::character("vac_descri", kPlaceWidth)};
}

std::vector<dbf::FieldDef> qota_igualar_fields() {
  // dose_groups reads both fields; gr_vacu has the width of gp_vacuna because the two are
  // compared.
  return {F::character("codvirtual", kVirtualWidth), F::character("gr_vacu", kGroupWidth)};
}

dbf::FieldDef ultimo_dose_field(std::string_view codvirtual) {
  // Code "123" gives the field fco123. write_ultimo takes the name from here, which keeps writer
  // and layout in step.
  return F::numeric(fmt::format("fco{}", codvirtual), kDoses);
}

std::vector<dbf::FieldDef> ultimo_fields(const std::vector<std::string>& codvirtual) {
  std::vector<F> f = {F::numeric("ano", 4),
                      F::numeric("mes", 2),
                      F::character("ubigeo", 6),
                      F::character("cod_2000", kEstabWidth),
                      F::character("desc_estab", kNameWidth),
                      F::character("desc_dpto", kPlaceWidth),
                      F::character("desc_red", kPlaceWidth),
                      F::character("desc_mred", kPlaceWidth),
                      F::character("nomb_disa", kPlaceWidth)};
  // The codes must be distinct, or two columns would bear one name; dose_codes sees to that. The
  // columns follow the order of the list.
  for (const std::string& code : codvirtual) f.push_back(ultimo_dose_field(code));
  f.push_back(F::numeric("t_dosis", kDoses));
  return f;
}

std::vector<dbf::FieldDef> medesta_fields() {
  // The year field is anio in this table, not ano as in ultimo. Doses are whole numbers, while the
  // two consumption quantities keep two decimals.
  return {F::character("cod_2000", kEstabWidth),
          F::numeric("anio", 4),
          F::numeric("mes", 2),
          F::character("ubigeo", 6),
          F::character("codfarqon", kMedicineWidth),
          F::character("des_vacu", kPlaceWidth),
          F::numeric("factor", 10, 2),
          F::numeric("rendimient", 6),
          F::numeric("cantqota", kDoses),
          F::numeric("cant_jux", kQuantity, 2),
          F::numeric("ren_jux", kQuantity, 2),
          F::character("desc_estab", kNameWidth),
          F::character("desc_dpto", kPlaceWidth),
          F::character("desc_prov", kPlaceWidth),
          F::character("desc_dist", kPlaceWidth),
          F::character("desc_red", kPlaceWidth),
          F::character("desc_mred", kPlaceWidth),
          F::character("nomb_disa", kPlaceWidth)};
}

std::vector<dbf::FieldDef> grupodiresa_fields() {
  return {F::character("cod_disa", 2), F::character("desc_disa", kPlaceWidth)};
}

std::vector<dbf::FieldDef> qota_columnas_fields() {
  // 254 is the widest text field of the classic DBF format, so ranges save room: "co001-co003"
  // takes 11 characters where naming the three columns takes 17.
  return {F::numeric("desde", 4), F::numeric("hasta", 4), F::character("codvirtual", kVirtualWidth),
          F::character("columnas", 254)};
}

std::vector<dbf::FieldDef> renaes_fields() {
  // The establishment code is numeric here and text elsewhere, so Registry matches by number and
  // leading zeros don't matter. The three two-character parts fill the six of ubigeo.
  return {F::numeric("cod_estab", kEstabWidth),    F::character("cod_dpto", 2),
          F::character("cod_prov", 2),             F::character("cod_dist", 2),
          F::character("desc_estab", kNameWidth),  F::character("desc_dpto", kPlaceWidth),
          F::character("desc_prov", kPlaceWidth),  F::character("desc_dist", kPlaceWidth),
          F::character("desc_red", kPlaceWidth),   F::character("desc_mred", kPlaceWidth),
          F::character("diris", kPlaceWidth)};
}

}  // namespace vok::talvero::qota_jux
