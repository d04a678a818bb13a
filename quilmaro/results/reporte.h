#pragma once
// The report step of the results window and its procedure library: every result table of
// an evaluated month cut to the scope chosen in the window (Ejecutar_reporte), the unit
// list of an empty table at national scope (AgregarTabVacias), the general-check counts in
// Errores and the working copies lista and listado of relacion.
//
// The result tables are only read. Every table written here is written beside and renamed.

#include <array>
#include <string>
#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kProcesoCompletado = "Proceso completado";
inline constexpr std::string_view kProcesandoReporte = "  (PROCESANDO...)";

// One result table the step cuts, spelled as its scoped copy and its relacion entry are,
// and the percentage of the progress text shown after it (empty for none).
struct ReportTable {
  std::string_view name;
  std::string_view progress;
};

inline constexpr std::array<ReportTable, 36> kReportTables = {{
    {"Generales", ""},
    {"Duplicados", ""},
    {"DNI", ""},
    {"Validacion", "8%"},
    {"Maestro_personal", ""},
    {"Financiador_soat", ""},
    {"AQV_registros", ""},
    {"Reg_parto", "15%"},
    {"IVAA", ""},
    {"Codigos_P", ""},
    {"Reg_pap1", ""},
    {"Reg_pap2", ""},
    {"Reg_inactivo", "23%"},
    {"Evaluacion_Codigos_I", ""},
    {"Evaluacion_Codigos_II", ""},
    {"Evaluacion_Codigos_III", ""},
    {"Evaluacion_Codigos_IV", ""},
    {"Evaluacion_Codigos_V", "30%"},
    {"Reg_no_hc", ""},
    {"Cred_incorrecto", ""},
    {"CPN_incorrecto", ""},
    {"Anemia", "40%"},
    {"Lab_inexistente", ""},
    {"Cie_vok", ""},
    {"Cpt_vok", ""},
    {"Proced_Mnr_12", "50%"},
    {"No_varones", ""},
    {"Estimulacion", ""},
    {"Lactancia", "65%"},
    {"Maquina", ""},
    {"Codigos_no_vok", ""},
    {"Metodos", "75%"},  // no stage writes it: it never gets a copy
    {"Sup_hierro", ""},
    {"QOTA_Errores", "82%"},
    {"Errores_PF", "90%"},
    {"Errores_Ocular", "100%"},
}};

// "Preparando las tablas....Por favor, dejar que termine el proceso. (8%)" for "8%".
std::string progress_text(std::string_view percentage);

// The level and the scope choice a cut is made for.
struct ScopeChoice {
  int level = 0;
  int inddisa = 0, indred = 0, indmicrored = 0, indestab = 0;
  std::string valdisa, valred, valmicred, valestab;
};
// niveladmin (0 when unset) and the scope choice of `state`.
ScopeChoice scope_choice(const State& state);

// Cuts the result table `table_file` (such as "Generales.dbf", found in `rutacal` without
// regard to case) into its scoped copy rutainformes + `table_file`: the scope case's rows
// with all the table's columns, in the engine's FoxPro layout. At level 1 the case's status
// text comes first; at level 99 a table with rows gets its count list as rutacal's
// tabla1.dbf (after the status text), an empty one its unit list (AgregarTabVacias) and an
// empty copy. Metodos, a missing table, or a choice that is no scope case, writes nothing.
// Throws MissingFile for a catalog or backup.dbf it needs, files::FileError when
// `table_file` would put the copy outside rutainformes.
void Ejecutar_reporte(Session& session, std::string_view table_file, const std::string& rutacal,
                      const ScopeChoice& choice, const std::string& rutaestablecimientos);

// The unit list of the level-99 case `scope_case` as rutacal's tabla1.dbf: the distinct
// rows of the case's columns of backup.dbf, limited to the units whose codes equal the
// chosen ones (an empty code matches every unit). Throws MissingFile without backup.dbf.
void AgregarTabVacias(Session& session, const ScopeChoice& choice, const std::string& rutaestablecimientos,
                      const std::string& rutacal, int scope_case);

// The report step for the period `anio` and month `mes` (1 to 12) with the session's level
// and scope choice: rutacal, rutaindicadores and rutainformes set for the period; the
// indicator folder made (its resultados.dbf and workbooks deleted when resultados.dbf is
// there); the report folder made or emptied; Tablas Calidad\temp\ emptied; the 36 tables cut
// in order with their progress texts while `caption` carries kProcesandoReporte; the
// kProcesoCompletado box; lista and listado renewed; the counts in Errores. `caption` is
// given back as it was also when the step fails. Throws MissingFile for relacion.dbf or
// Errores.dbf, CommandAbandoned when a folder can't be emptied.
void btnReporte(Session& session, std::string& caption, std::string_view anio, int mes);

// Errores' num_reg of the ids 1 to 98 from rutainformes' scoped Generales: how many of its
// rows fail each check (0 for every id without a scoped Generales). Other rows keep theirs.
void count_general_errors(Session& session);

}  // namespace vok::quilmaro
