#pragma once
// The local catalogs of Datos\: the program's own copies of the register's catalogs, each
// <name>.dbf with its single-key index file <name>.idx, and how the catalog rebuild fills
// every field from the register's table it comes from. Plain data that needs no library:
// the import's rebuild writes by it, the filters and the tests of the opener, the pickers
// and the reports read the same layouts.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field.h"

namespace vok::talvero {

// How the rebuild fills one field of a local catalog from one row of its source.
enum class Fill : uint8_t {
  Copy,              // the source field `from`: text cut to the width, a number as a number
  Joined,            // the source fields of `from` ("cod_cap+cod_gru") one after the other, cut
  FinancerCode,      // "00" followed by the trimmed text of `from`, its last two characters
  EstablishmentKey,  // the source number `from` as the nine-digit establishment key
  Digits,            // the source number `from` written in decimal
  Parent,            // the field `from` of the parent catalog's row with this row's key; blank without one
};

struct LocalField {
  std::string_view name;
  char type;  // dbf::type::Character or dbf::type::Numeric (no decimals)
  uint16_t length;
  Fill fill;
  std::string_view from;
};

struct LocalCatalog {
  std::string_view name;               // Datos\<name>.dbf with Datos\<name>.idx
  std::span<const LocalField> fields;  // in table order
  std::string_view key;                // the index key expression
  std::string_view source;             // the register's <source>.dbf in _vmpathvokdat
  // The source is read in this key's order (its fields are among the `from` fields);
  // empty: in stored order.
  std::string_view source_order = {};
  bool first_of_each_key = false;  // with source_order: only the first row (stored order) of every key
  // Where the Parent fields come from: the local catalog built before, found by its own key,
  // whose fields this catalog has under the same names.
  const LocalCatalog* parent = nullptr;
  std::span<const std::string_view> fixed_row = {};  // the fixed first row's texts in field order; empty: none
};

// The shipped tables of Datos\ whose index file the rebuild makes anew; their rows stay.
struct ShippedIndex {
  std::string_view table;  // Datos\<table>.dbf, index Datos\<table>.idx
  std::string_view key;    // fields joined by "+"
};

namespace local_fields {
inline constexpr char C = dbf::type::Character;
inline constexpr char N = dbf::type::Numeric;
using enum Fill;

// clang-format off
// name, type, width, fill, from
inline constexpr LocalField kCapitulo[] = {
    {"cod_cap",  C, 2,   Copy, "cod_cap"},
    {"desc_cap", C, 254, Copy, "desc_cap"},
};
inline constexpr LocalField kGrupo[] = {
    {"cod_gru",  C, 4,   Copy, "cod_gru"},
    {"desc_gru", C, 254, Copy, "desc_gru"},
    {"cod_cap",  C, 2,   Copy, "cod_cap"},
};
inline constexpr LocalField kCategori[] = {
    {"cod_cat",  C, 3,   Copy,   "cod_cat"},
    {"desc_cat", C, 254, Copy,   "desc_cat"},
    {"cod_cap",  C, 2,   Copy,   "cod_cap"},
    {"cod_gru",  C, 4,   Joined, "cod_cap+cod_gru"},
};
inline constexpr LocalField kTabdiag[] = {
    {"diag",    C, 6,   Copy,   "diag"},
    {"descrip", C, 100, Copy,   "descrip"},
    {"clase",   C, 1,   Copy,   "clase"},
    {"cod_cap", C, 2,   Parent, "cod_cap"},
    {"cod_gru", C, 4,   Parent, "cod_gru"},
    {"cod_cat", C, 3,   Copy,   "cod_cat"},
};
inline constexpr LocalField kDisa[] = {
    {"cod_disa",  C, 2,  Copy, "cod_disa"},
    {"desc_disa", C, 40, Copy, "desc_disa"},
};
inline constexpr LocalField kRed[] = {
    {"cod_disa",  C, 2,  Copy,   "cod_disa"},
    {"cod_red",   C, 2,  Copy,   "cod_red"},
    {"desc_disa", C, 40, Parent, "desc_disa"},
    {"desc_red",  C, 40, Copy,   "desc_red"},
};
inline constexpr LocalField kMicrored[] = {
    {"cod_disa",  C, 2,  Copy,   "cod_disa"},
    {"cod_red",   C, 2,  Copy,   "cod_red"},
    {"cod_mic",   C, 2,  Copy,   "cod_mic"},
    {"desc_disa", C, 40, Parent, "desc_disa"},
    {"desc_red",  C, 40, Parent, "desc_red"},
    {"desc_mic",  C, 40, Copy,   "desc_micro"},
};
inline constexpr LocalField kEstablec[] = {
    {"cod_estab",  C, 9,   EstablishmentKey, "cod_estab"},
    {"desc_estab", C, 100, Copy,             "desc_estab"},
    {"cod_disa",   C, 2,   Copy,             "cod_disa"},
    {"cod_red",    C, 2,   Copy,             "cod_red"},
    {"cod_mic",    C, 2,   Copy,             "cod_mred"},
    {"desc_disa",  C, 40,  Copy,             "desc_disa"},
    {"desc_red",   C, 40,  Copy,             "desc_red"},
    {"desc_mic",   C, 40,  Copy,             "desc_mred"},
    {"cod_dpto",   C, 2,   Copy,             "cod_dpto"},
    {"cod_prov",   C, 2,   Copy,             "cod_prov"},
    {"cod_dist",   C, 2,   Copy,             "cod_dist"},
    {"cod_testb",  C, 1,   Digits,           "tip_estab"},
    {"ambito",     N, 1,   Copy,             "ambito"},
    {"cat_estab",  C, 5,   Copy,             "cat_estab"},
};
inline constexpr LocalField kTablaups[] = {
    {"cod_servsa", C, 6,   Copy, "cod_servsa"},
    {"desc_servs", C, 254, Copy, "desc_servs"},
    {"clasific",   C, 1,   Copy, "clasific"},
};
inline constexpr LocalField kDpto[] = {
    {"cod_dpto",  C, 2,  Copy, "cod_dpto"},
    {"desc_dpto", C, 40, Copy, "desc_dpto"},
};
inline constexpr LocalField kProv[] = {
    {"cod_dpto",  C, 2,  Copy,   "cod_dpto"},
    {"cod_prov",  C, 2,  Copy,   "cod_prov"},
    {"desc_dpto", C, 40, Parent, "desc_dpto"},
    {"desc_prov", C, 40, Copy,   "desc_prov"},
};
inline constexpr LocalField kDist[] = {
    {"cod_dpto",  C, 2,  Copy,   "cod_dpto"},
    {"cod_prov",  C, 2,  Copy,   "cod_prov"},
    {"cod_dist",  C, 2,  Copy,   "cod_dist"},
    {"desc_dpto", C, 40, Parent, "desc_dpto"},
    {"desc_prov", C, 40, Parent, "desc_prov"},
    {"desc_dist", C, 40, Copy,   "desc_dist"},
};
inline constexpr LocalField kFinancia[] = {
    {"cod_fina",  C, 2,  FinancerCode, "cf"},
    {"desc_fina", C, 40, Copy,         "nf"},
};
inline constexpr LocalField kEtnias[] = {
    {"codgen",    C, 2,  Copy, "codgen"},
    {"pertetnia", C, 40, Copy, "etnias"},
};
inline constexpr LocalField kTabetnia[] = {
    {"cod_etni",  C, 2,  Copy, "codetni"},
    {"desc_etni", C, 55, Copy, "desetni"},
    {"codgen",    C, 2,  Copy, "codgen"},
};
inline constexpr LocalField kEtnias2018[] = {
    {"cod_etni",  C, 2,   Copy, "cod_etni"},
    {"desc_etni", C, 120, Copy, "desetni"},
    {"codgen",    C, 2,   Copy, "cod_gen"},
};
inline constexpr LocalField kProfesio[] = {
    {"cod_prof",  C, 2,  Copy, "cod_prof"},
    {"desc_prof", C, 40, Copy, "desc_prof"},
};
inline constexpr LocalField kMstrpers[] = {
    {"codpsal",  C, 11, Copy, "codpsal"},
    {"nombre",   C, 40, Copy, "nombre"},
    {"cod_prof", C, 2,  Copy, "cod_prof"},
};
inline constexpr LocalField kTabvar[] = {
    {"tabvalue", C, 10, Copy, "tabvalue"},
    {"tabdesc",  C, 40, Copy, "tabdesc"},
};
// clang-format on

// The staff and professional-group filters read these codes as "all".
inline constexpr std::string_view kProfesioFixedRow[] = {"00", "DE CODPSAL EN BLANCO"};
inline constexpr std::string_view kMstrpersFixedRow[] = {"00000000000", "CODPSAL EN BLANCO", "00"};
}  // namespace local_fields

inline constexpr LocalCatalog kCapitulo{
    .name = "capitulo", .fields = local_fields::kCapitulo, .key = "cod_cap", .source = "capitulo"};
inline constexpr LocalCatalog kGrupo{
    .name = "grupo", .fields = local_fields::kGrupo, .key = "cod_gru", .source = "grupo"};
inline constexpr LocalCatalog kCategori{
    .name = "categori", .fields = local_fields::kCategori, .key = "cod_cat", .source = "categori"};
inline constexpr LocalCatalog kTabdiag{
    .name = "tabdiag", .fields = local_fields::kTabdiag, .key = "diag", .source = "tabdiag", .parent = &kCategori};
inline constexpr LocalCatalog kDisa{.name = "disa", .fields = local_fields::kDisa, .key = "cod_disa", .source = "disa"};
inline constexpr LocalCatalog kRed{
    .name = "red", .fields = local_fields::kRed, .key = "cod_disa+cod_red", .source = "red", .parent = &kDisa};
inline constexpr LocalCatalog kMicrored{.name = "microred",
                                        .fields = local_fields::kMicrored,
                                        .key = "cod_disa+cod_red+cod_mic",
                                        .source = "microred",
                                        .parent = &kRed};
// One row per registry row, in ascending registry code: the order is kept in memory, the
// register's own index file is never written.
inline constexpr LocalCatalog kEstablec{.name = "establec",
                                        .fields = local_fields::kEstablec,
                                        .key = "cod_estab",
                                        .source = "renaes",
                                        .source_order = "str(cod_estab,10)"};
inline constexpr LocalCatalog kTablaups{
    .name = "tablaups", .fields = local_fields::kTablaups, .key = "cod_servsa", .source = "tablaups"};
inline constexpr LocalCatalog kDpto{.name = "dpto", .fields = local_fields::kDpto, .key = "cod_dpto", .source = "dpto"};
inline constexpr LocalCatalog kProv{
    .name = "prov", .fields = local_fields::kProv, .key = "cod_dpto+cod_prov", .source = "prov", .parent = &kDpto};
inline constexpr LocalCatalog kDist{.name = "dist",
                                    .fields = local_fields::kDist,
                                    .key = "cod_dpto+cod_prov+cod_dist",
                                    .source = "dist",
                                    .parent = &kProv};
inline constexpr LocalCatalog kFinancia{
    .name = "financia", .fields = local_fields::kFinancia, .key = "cod_fina", .source = "financia"};
// One row per ethnic group, in ascending group, named after the group's first source row.
inline constexpr LocalCatalog kEtnias{.name = "etnias",
                                      .fields = local_fields::kEtnias,
                                      .key = "codgen",
                                      .source = "tabetnia",
                                      .source_order = "codgen",
                                      .first_of_each_key = true};
inline constexpr LocalCatalog kTabetnia{
    .name = "tabetnia", .fields = local_fields::kTabetnia, .key = "cod_etni", .source = "tabetnia"};
inline constexpr LocalCatalog kEtnias2018{
    .name = "etnias_2018", .fields = local_fields::kEtnias2018, .key = "cod_etni", .source = "tabetnia_2018"};
inline constexpr LocalCatalog kProfesio{.name = "profesio",
                                        .fields = local_fields::kProfesio,
                                        .key = "cod_prof",
                                        .source = "profesio",
                                        .fixed_row = local_fields::kProfesioFixedRow};
inline constexpr LocalCatalog kMstrpers{.name = "mstrpers",
                                        .fields = local_fields::kMstrpers,
                                        .key = "codpsal",
                                        .source = "mstrpers",
                                        .fixed_row = local_fields::kMstrpersFixedRow};
inline constexpr LocalCatalog kTabvar{
    .name = "tabvar", .fields = local_fields::kTabvar, .key = "tabvalue", .source = "tabvar"};

inline constexpr ShippedIndex kBypassIndex{"bypass", "codigo"};
inline constexpr ShippedIndex kEtareoIndex{"etareo", "eta_cod"};
inline constexpr ShippedIndex kGrup000Index{"grup_000", "repo_cod+grup_id"};

// The table layout of a local catalog.
inline std::vector<dbf::FieldDef> field_defs(const LocalCatalog& catalog) {
  std::vector<dbf::FieldDef> defs;
  defs.reserve(catalog.fields.size());
  for (const LocalField& f : catalog.fields) defs.push_back({std::string(f.name), f.type, f.length, 0, false});
  return defs;
}

}  // namespace vok::talvero
