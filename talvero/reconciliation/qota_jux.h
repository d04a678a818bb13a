#pragma once
// The reconciliation's work folder QOTA_JUX\ in Datos\: its thirteen folders, its master
// tables, and the layout of every table in it, fields in their order. The dose extract
// makes the folders and fills infovalidado; the comparison reads the rest.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field.h"
#include "talvero/state/state.h"

namespace vok::talvero::qota_jux {

// The folders under Datos\, parents first: the order in which a run makes them.
inline constexpr std::array<std::string_view, 13> kFolders = {
    "QOTA_JUX",
    "QOTA_JUX/dbfgenerado",
    "QOTA_JUX/dbfgenerado/qota_jux",
    "QOTA_JUX/dbfgenerado/jux",
    "QOTA_JUX/dbfgenerado/ultimo",
    "QOTA_JUX/dbfmaestra",
    "QOTA_JUX/dbfprocesar",
    "QOTA_JUX/dbfprocesar/qota",
    "QOTA_JUX/dbfprocesar/jux",
    "QOTA_JUX/excelgenerado",
    "QOTA_JUX/excelgenerado/detalle_qotajux",
    "QOTA_JUX/excelplantilla",
    "QOTA_JUX/prg",
};

// The master tables placed in Datos\ from outside and moved into dbfmaestra\, in the order
// a run moves them.
inline constexpr std::array<std::string_view, 4> kMasterTables = {"dbfqotaigualar.dbf", "dbfmedesta.dbf",
                                                                   "grupodiresa.dbf", "medicamento.dbf"};

// Datos\ + `relative` (one of kFolders, or a file below one of them).
std::filesystem::path path(const State& state, std::string_view relative);

inline constexpr std::string_view kMasterFolder = "QOTA_JUX/dbfmaestra";
inline constexpr std::string_view kInfovalidado = "QOTA_JUX/dbfprocesar/qota/infovalidado.dbf";
inline constexpr std::string_view kConsumption = "QOTA_JUX/dbfprocesar/jux/detalle_consumo_jux.DBF";
inline constexpr std::string_view kConsumptionSummary = "QOTA_JUX/dbfgenerado/jux/dataresumen_jux.dbf";
inline constexpr std::string_view kUltimo = "QOTA_JUX/dbfgenerado/ultimo/ultimo.dbf";
inline constexpr std::string_view kMedicamento = "QOTA_JUX/dbfmaestra/medicamento.dbf";
inline constexpr std::string_view kQotaIgualar = "QOTA_JUX/dbfmaestra/dbfqotaigualar.dbf";
inline constexpr std::string_view kMedesta = "QOTA_JUX/dbfmaestra/dbfmedesta.dbf";
inline constexpr std::string_view kRenaes = "renaes.dbf";  // in Datos\ itself

// The dose counters co001 to co244 of infovalidado.
inline constexpr uint32_t kDoseCounters = 244;

// The number a text of digits reads as, blanks around it aside; none for any other text (a
// sign, a letter, more than twelve digits, nothing).
std::optional<int64_t> digits_number(std::string_view text);

// infovalidado: ano, mes, cod_2000, codigo, descrip1-descrip3, co001-co244.
std::vector<dbf::FieldDef> infovalidado_fields();
// detalle_consumo_jux: codigo_pre, tipsum, annomes, codigo_med and the eighteen outflows.
std::vector<dbf::FieldDef> consumption_fields();
// The eighteen outflow quantities whose sum is a row's consumption, in their order.
const std::array<std::string_view, 18>& outflow_fields();
// dataresumen_jux: codigo_pre, tipsum, annomes, codigo_med, ccantidad, cdofarqon.
std::vector<dbf::FieldDef> consumption_summary_fields();
// medicamento: gp_vacuna, cod_medica, gp_medicam, descripcio, factor, cpt, rendimient,
// fp_min, fp_maxi, tpres, vac_descri.
std::vector<dbf::FieldDef> medicamento_fields();
// dbfqotaigualar: codvirtual, gr_vacu.
std::vector<dbf::FieldDef> qota_igualar_fields();
// ultimo: ano, mes, ubigeo, cod_2000, desc_estab, desc_dpto, desc_red, desc_mred, nomb_disa,
// then one dose column per entry of `codvirtual` (ultimo_dose_field()), then t_dosis.
std::vector<dbf::FieldDef> ultimo_fields(const std::vector<std::string>& codvirtual);
// The dose column "fco" + codvirtual of ultimo.
dbf::FieldDef ultimo_dose_field(std::string_view codvirtual);
// dbfmedesta: cod_2000, anio, mes, ubigeo, codfarqon, des_vacu, factor, rendimient, cantqota,
// cant_jux, ren_jux, desc_estab, desc_dpto, desc_prov, desc_dist, desc_red, desc_mred, nomb_disa.
std::vector<dbf::FieldDef> medesta_fields();
// grupodiresa, which nothing reads: cod_disa, desc_disa.
std::vector<dbf::FieldDef> grupodiresa_fields();
// qota_columnas (in Datos\): desde, hasta (a range of years), codvirtual, columnas (the Form
// B columns the code's dose column of ultimo sums, "co001-co003 co057" ...).
std::vector<dbf::FieldDef> qota_columnas_fields();
inline constexpr std::string_view kQotaColumnas = "qota_columnas.dbf";  // in Datos\ itself
// renaes: cod_estab, cod_dpto, cod_prov, cod_dist, desc_estab, desc_dpto, desc_prov,
// desc_dist, desc_red, desc_mred, diris.
std::vector<dbf::FieldDef> renaes_fields();

}  // namespace vok::talvero::qota_jux
