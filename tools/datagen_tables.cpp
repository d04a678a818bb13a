#include "tools/datagen_tables.h"

#include "talvero/reconciliation/qota_jux.h"

namespace vok::datagen {
namespace {

using dbf::FieldDef;

FieldDef C(const char* name, uint16_t width) { return FieldDef::character(name, width); }
FieldDef N(const char* name, uint16_t width) { return FieldDef::numeric(name, width); }

std::vector<ShippedTable> make_tables() {
  return {
      {"bypass.txt", "ByPass.dbf",
       {C("codigo", 6), C("repo_cod", 6), N("repo_row", 2), N("repo_col", 2), C("formula1", 254),
        C("excepcion", 254), N("n_dxs", 1), N("valor", 1)},
       "bypass.idx", "codigo"},
      {"etareo.txt", "etareo.dbf",
       {C("reporte", 3), N("eta_cod", 2), C("eta_desc", 25), C("eta_abrev", 11), N("eta_ed_ini", 3),
        N("eta_ed_fin", 3)},
       "etareo.idx", "eta_cod"},
      {"reporte.txt", "reporte.dbf", {C("repo_cod", 6), C("repo_desc", 80), C("repo_flags", 30)}, "", ""},
      // grup_id: three characters open a column, five a sub-column; seven leave room for a level below.
      {"grup_000.txt", "grup_000.dbf", {C("repo_cod", 6), C("grup_id", 7), C("descrip", 40)}, "grup_000.idx",
       "repo_cod+grup_id"},
      {"item_000.txt", "item_000.dbf", {C("repo_cod", 6), C("descrip", 100)}, "", ""},
      // Read whole, row by row, so it has no index file.
      {"transm.txt", "transm.dbf", {C("codigo", 2), C("descrip", 100)}, "", ""},
      {"equivale2013.txt", "equivale2013.dbf", {C("codigo_a", 6), C("codigo_n", 6)}, "", ""},
      // Read whole, in stored order, by the source-month audit.
      {"reglas.txt", "reglas.dbf", {C("tipo", 1), C("regla", 254), C("error", 90)}, "", ""},
      // The diagnosis classes of the morbidity tally, read whole into memory: no index file.
      {"diag_clase.txt", "diag_clase.dbf", {C("diag", 6), N("tipo", 1)}, "", ""},
      // The vaccine names of the verification listing, read whole in stored order: no index file.
      {"tabvac.txt", "tabvac.dbf", {C("codigo", 6), C("vacuna", 30)}, "", ""},
      // The Form B columns each dose column of the reconciliation sums, read whole.
      {"qota_columnas.txt", "qota_columnas.dbf", talvero::qota_jux::qota_columnas_fields(), "", ""},
  };
}

std::vector<ShippedTable> make_qota_jux_masters() {
  namespace q = talvero::qota_jux;
  return {
      {"medicamento.txt", "medicamento.dbf", q::medicamento_fields(), "", ""},
      {"dbfqotaigualar.txt", "dbfqotaigualar.dbf", q::qota_igualar_fields(), "", ""},
      {"grupodiresa.txt", "grupodiresa.dbf", q::grupodiresa_fields(), "", ""},
      {"dbfmedesta.txt", "dbfmedesta.dbf", q::medesta_fields(), "", ""},
  };
}

std::vector<ShippedTable> make_ubigeo_tiempo_tables() {
  return {
      {"parafecha.txt", "parafecha.dbf", {N("ano", 4), N("mes", 2), N("dia", 2)}, "", ""},
      {"paraedad.txt", "PARAEDAD.dbf", {N("edad", 2), C("tip_edad", 1)}, "", ""},
  };
}

std::vector<ShippedTable> make_diagnosticos_servicios_tables() {
  std::vector<ShippedTable> tables;
  for (const auto& [source, file] : {std::pair{"codigos_d.txt", "Codigos_D.dbf"}, {"codigos_dr.txt", "Codigos_DR.dbf"},
                                     {"observados.txt", "Observados.dbf"}, {"codigos_dp.txt", "Codigos_DP.dbf"},
                                     {"codigos_dpr.txt", "Codigos_DPR.dbf"},
                                     {"proced_nomenor12anos.txt", "Proced_NoMenor12anos.dbf"},
                                     {"solo_mujeres.txt", "solo_mujeres.dbf"}, {"no_vok.txt", "no_vok.dbf"}})
    tables.push_back({source, file, {C("codigo", 6)}, "", ""});
  tables.push_back({"validacion.txt", "validacion.dbf",
                    {N("id", 2), C("codigo", 6), C("vacuna", 13), N("tipo", 1), N("min", 3), N("max", 3), C("lab", 30)},
                    "", "", true});
  // The family-planning and eye-health checks: their code tables list each code once, in
  // the slot-code form; their rule tables share one layout.
  const std::vector<FieldDef> codes = {N("id", 3), C("cod_ant", 6), N("tabla", 1), C("descrip", 60)};
  const std::vector<FieldDef> rules = {C("cod_ant", 6), C("codigo", 6),  C("sx", 2),       C("td", 1),
                                       C("est", 1),     N("sw", 1),      N("edad_min", 3), N("edad_max", 3),
                                       C("lab", 60),    C("sig_lab", 60), C("comentario", 100)};
  const ShippedTable rule_check_tables[] = {
      {"pf_codigos.txt", "pf_codigos.dbf", codes, "", ""},
      {"ssr_no_lab.txt", "SSR_no_lab.dbf", rules, "", ""},
      {"ssr_1_lab.txt", "SSR_1_lab.dbf", rules, "", ""},
      {"ssr_2_lab.txt", "SSR_2_lab.dbf", rules, "", ""},
      {"ssr_sw_2.txt", "ssr_sw_2.dbf", rules, "", ""},
      {"so_codigos.txt", "SO_codigos.dbf", codes, "", ""},
      {"so_no_lab.txt", "SO_no_lab.dbf", rules, "", ""},
      {"so_1_lab.txt", "SO_1_lab.dbf", rules, "", ""},
      {"so_2_lab.txt", "SO_2_lab.dbf", rules, "", ""},
      {"so_lab1_numerico.txt", "SO_Lab1_numerico.dbf", rules, "", ""},
  };
  tables.insert(tables.end(), std::begin(rule_check_tables), std::end(rule_check_tables));
  // The catalogues of the results window: the general checks and the result tables.
  tables.push_back({"errores.txt", "Errores.dbf", {C("id", 2), C("tip_error", 120), N("num_reg", 8)}, "", ""});
  tables.push_back({"relacion.txt", "relacion.dbf",
                    {C("categoria", 40), C("nom_tabla", 30), C("variable", 40), C("desc_tabla", 160)}, "", ""});
  return tables;
}

}  // namespace

const std::vector<ShippedTable>& diagnosticos_servicios_tables() {
  static const std::vector<ShippedTable> tables = make_diagnosticos_servicios_tables();
  return tables;
}

const std::vector<ShippedTable>& ubigeo_tiempo_tables() {
  static const std::vector<ShippedTable> tables = make_ubigeo_tiempo_tables();
  return tables;
}

const std::vector<ShippedTable>& qota_jux_masters() {
  static const std::vector<ShippedTable> tables = make_qota_jux_masters();
  return tables;
}

const std::vector<ShippedTable>& shipped_tables() {
  static const std::vector<ShippedTable> tables = make_tables();
  return tables;
}

}  // namespace vok::datagen
