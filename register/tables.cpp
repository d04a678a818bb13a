/*
 * Builds the field lists of the register's dbf tables and spells their file names. Short helpers
 * make one field each, the make_ functions join them in file order, and the public accessors keep
 * each finished list in a function-local static, built on first use and handed out by reference.
 * An entry's place in a list is its place in the table, so moving or resizing one changes the
 * layout of tables made from it.
 */
#include "register/tables.h"

#include <fmt/format.h>

#include <map>
#include <stdexcept>

namespace vok::reg {
namespace {

using dbf::FieldDef;

FieldDef C(const char* name, uint16_t width) { return FieldDef::character(name, width); }
FieldDef N(const char* name, uint16_t width, uint8_t decimals = 0) { return FieldDef::numeric(name, width, decimals); }
FieldDef D(const char* name) { return FieldDef::date(name); }

// Adds 18 fields: diagnost1, codigo1, labconf1, diagnost2 and so on to labconf6. Each slot is 1 +
// 6 + 3 = 10 characters wide.
void add_monthly_slots(std::vector<FieldDef>& f) {
  for (int k = 1; k <= 6; ++k) {
    f.push_back(FieldDef::character(fmt::format("diagnost{}", k), 1));
    f.push_back(FieldDef::character(fmt::format("codigo{}", k), 6));
    f.push_back(FieldDef::character(fmt::format("labconf{}", k), 3));
  }
}

// The year tables order each slot type, lab value, code.
void add_year_slots(std::vector<FieldDef>& f) {
  // The names and widths are those of the monthly slots, but a slot can't be copied between the
  // layouts as one run of bytes: its code starts at offset 4 here and at offset 1 there.
  for (int k = 1; k <= 6; ++k) {
    f.push_back(FieldDef::character(fmt::format("diagnost{}", k), 1));
    f.push_back(FieldDef::character(fmt::format("labconf{}", k), 3));
    f.push_back(FieldDef::character(fmt::format("codigo{}", k), 6));
  }
}

// 16 leading fields, 18 slot fields and 6 closing ones make the forty: diagnost1 is the 17th,
// esta_reg the 35th, st the 40th. The widths add up to 47 + 60 + 26 = 133 bytes, and the deletion
// flag makes a record 134.
std::vector<FieldDef> make_voka() {
  std::vector<FieldDef> f = {C("cod_2000", 9), N("ano", 4),      N("mes", 2),      C("nom_lote", 3),
                             N("num_pag", 3),  N("num_reg", 2),  N("dia", 2),      C("fichafam", 10),
                             C("cod_dpto", 2), C("cod_prov", 2), C("cod_dist", 2), N("edad", 2),
                             C("tip_edad", 1), C("sexo", 1),     C("establec", 1), C("servicio", 1)};
  add_monthly_slots(f);
  for (FieldDef d : {C("esta_reg", 1), C("mt", 1), C("dni", 18), C("fi", 2), C("et", 3), C("st", 1)}) f.push_back(d);
  return f;
}

// The first five fields are the page key, with the types and widths of the first five of voka; a
// record's key is matched with its page's through them.
std::vector<FieldDef> make_vok1() {
  return {C("cod_2000", 9), N("ano", 4), N("mes", 2),       C("nom_lote", 3), N("num_pag", 3),
          C("plaza", 11),   C("cod_servsa", 6), N("tot_reg", 2), C("mt", 1),  C("st", 1),
          C("esta_pag", 1), C("codif", 1), C("flagenvio", 1)};
}

// 37 fields: 15, then the slots, then 4. One date stands in place of the monthly ano, mes and dia,
// and edad is a digit wider than there.
std::vector<FieldDef> make_vok_year() {
  std::vector<FieldDef> f = {C("cod_estab", 9), C("nom_lote", 3), N("num_pag", 3),  N("num_reg", 2),
                             C("plaza", 11),    D("fecha"),       C("fichafam", 10), C("dni", 18),
                             C("cod_dpto", 2),  C("cod_prov", 2), C("cod_dist", 2), C("sexo", 1),
                             N("edad", 3),      C("establec", 1), C("servicio", 1)};
  add_year_slots(f);
  for (FieldDef d : {C("cod_fina", 2), C("cod_etni", 2), C("cod_servsa", 6), C("cod_turno", 1)}) f.push_back(d);
  return f;
}

// Holds one unnumbered diagnost, codigo and labconf where vok_year has six numbered sets, and in
// the monthly order.
std::vector<FieldDef> make_cod_year() {
  return {C("cod_estab", 9), C("plaza", 11),     D("fecha"),        C("sexo", 1),     N("edad", 3),
          C("diagnost", 1),  C("codigo", 6),     C("labconf", 3),   C("cod_servsa", 6), C("cod_fina", 2),
          C("cod_etni", 2),  N("cod_posi", 1)};
}

// repo_valor counts the point and both decimals in its width of 10, so the largest value it holds
// is 9999999.99.
std::vector<FieldDef> make_for_year() {
  return {C("cod_estab", 9),  C("plaza", 11),   D("fecha"),       C("sexo", 1),       N("edad", 3),
          C("cod_servsa", 6), C("cod_fina", 2), C("cod_etni", 2), C("repo_cod", 6),   N("repo_row", 2),
          N("repo_col", 2),   N("repo_valor", 10, 2)};
}

// Keyed by table name. A field name shared by two catalogs need not have one shape: cod_estab is
// N(9) in renaes but C(9) in establec, and cod_gru is C(4) in grupo but C(2) in categori.
std::map<std::string, std::vector<FieldDef>> make_catalogs() {
  return {
      {"capitulo", {C("cod_cap", 2), C("desc_cap", 100)}},
      {"grupo", {C("cod_gru", 4), C("desc_gru", 100), C("cod_cap", 2)}},  // cod_gru: chapter + group
      {"categori", {C("cod_cat", 3), C("desc_cat", 100), C("cod_cap", 2), C("cod_gru", 2)}},
      {"tabdiag", {C("diag", 6), C("descrip", 150), C("clase", 1), C("cod_cat", 3), C("est", 1), C("lab", 1)}},
      {"disa", {C("cod_disa", 2), C("desc_disa", 40)}},
      {"red", {C("cod_disa", 2), C("cod_red", 2), C("desc_red", 40)}},
      {"microred", {C("cod_disa", 2), C("cod_red", 2), C("cod_mic", 2), C("desc_micro", 40)}},
      {"renaes",
       {N("cod_estab", 9), C("desc_estab", 100), C("cod_disa", 2), C("desc_disa", 40), C("cod_red", 2),
        C("desc_red", 40), C("cod_mred", 2), C("desc_mred", 40), C("cod_dpto", 2), C("cod_prov", 2),
        C("cod_dist", 2), N("tip_estab", 1), N("ambito", 1), C("cat_estab", 5)}},
      {"establec",
       {C("cod_estab", 9), C("desc_estab", 100), C("cod_disa", 2), C("cod_red", 2), C("cod_mic", 2),
        C("tipoestab", 1), C("cod_dpto", 2), C("cod_prov", 2), C("cod_dist", 2)}},
      {"tablaups", {C("cod_servsa", 6), C("desc_servs", 254), C("clasific", 1)}},
      {"dpto", {C("cod_dpto", 2), C("desc_dpto", 40)}},
      {"prov", {C("cod_dpto", 2), C("cod_prov", 2), C("desc_prov", 40)}},
      {"dist", {C("cod_dpto", 2), C("cod_prov", 2), C("cod_dist", 2), C("desc_dist", 40)}},
      {"tabdist", {C("cod_ubi", 6), C("desc_dist", 40)}},
      {"financia", {C("cf", 2), C("nf", 40)}},
      {"tabetnia", {C("codetni", 2), C("desetni", 55), C("codgen", 2), C("etnias", 40)}},
      {"tabetnia_2018", {C("cod_etni", 2), C("desetni", 120), C("cod_gen", 2)}},
      {"profesio", {C("cod_prof", 2), C("desc_prof", 40)}},
      {"mstrpers", {C("codpsal", 11), C("nombre", 40), C("cod_prof", 2)}},
      {"tabvar", {C("tabvalue", 10), C("tabdesc", 40)}},
      // Lab values of the slots; est "I" marks one no longer in use.
      {"situacio", {C("valores", 3), C("est", 1)}},
      // The code catalogs the source-month audit reads: diseases, their names, procedures.
      // Ages are a unit ("D", "M", "A") and a number; est "A" marks an active code.
      {"codienf",
       {C("codigo", 6), C("cod_cat", 3), C("cod_enf", 3), C("lab", 3), C("clase", 1), C("sexo", 1), C("min_tipo", 1),
        N("min_edad", 3), C("max_tipo", 1), N("max_edad", 3), C("est", 1)}},
      {"cie", {C("cod_cat", 3), C("cod_enf", 3), C("desc_enf", 150)}},
      {"cpt",
       {C("codigo", 6), C("cod_cpt", 6), C("desc_cpt", 150), C("sexo", 1), C("min_tipo", 1), N("min_edad", 3),
        C("max_tipo", 1), N("max_edad", 3), C("clase", 1), C("est", 1)}},
  };
}

// The map is initialised once even when several threads get here together, and isn't changed
// afterwards, so references into it stay valid.
const std::map<std::string, std::vector<FieldDef>>& catalogs() {
  static const auto all = make_catalogs();
  return all;
}

}  // namespace

const std::vector<FieldDef>& voka_fields() { static const auto f = make_voka(); return f; }
const std::vector<FieldDef>& vok1_fields() { static const auto f = make_vok1(); return f; }
const std::vector<FieldDef>& vok_year_fields() { static const auto f = make_vok_year(); return f; }
const std::vector<FieldDef>& cod_year_fields() { static const auto f = make_cod_year(); return f; }
const std::vector<FieldDef>& for_year_fields() { static const auto f = make_for_year(); return f; }

const std::vector<FieldDef>& register_catalog_fields(const std::string& name) { return catalogs().at(name); }

// The map's key order makes this list alphabetical, whatever the order in which make_catalogs()
// writes the tables.
const std::vector<std::string>& register_catalog_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& [k, v] : catalogs()) n.push_back(k);
    return n;
  }();
  return names;
}

// Only the last two digits of the year go in, so 1919 and 2019 give the same name; 2005 gives
// "05".
std::string voka_file_name(int month, int year) { return fmt::format("voka{:02}{:02}.dbf", month, year % 100); }
std::string vok1_file_name(int month, int year) { return fmt::format("vok1{:02}{:02}.dbf", month, year % 100); }
std::string year_table_file_name(const std::string& kind, int year) { return fmt::format("{}_{:04}.dbf", kind, year); }
std::string year_template_file_name(const std::string& kind) { return kind + "_xxxx.dbf"; }

}  // namespace vok::reg
