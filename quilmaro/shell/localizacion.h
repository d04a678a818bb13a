#pragma once
// "OK" of the main window: the DISA chosen in ComboDisa for the confirmed month is checked
// against the month's records, and the check stages evaluate the month into its result
// folder Tablas Calidad\<Mes><Año>\. The month's live tables are only read.

#include <array>
#include <string_view>
#include <vector>

#include "quilmaro/shell/pipeline.h"
#include "quilmaro/shell/principal.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kProcesando = " (PROCESANDO...) ";
inline constexpr std::string_view kLocalizacionIncorrecta =
    "Su localización no corresponde con los datos que dispone. Proceda a verificar";
inline constexpr std::string_view kPasamosAReportes = "A continuación pasaremos al modulo de reportes.";
inline constexpr std::string_view kSeRealizaEvaluacion =
    "No se encuentran todas las tablas necesarias. Se procede a realizar la evaluación.";
inline constexpr std::string_view kRevisionConcluida = "El proceso de revisión de la información ha concluido con éxito.";

// The tables a complete evaluation leaves in the month's result folder, the working record
// table (named like the month's record table) aside.
inline constexpr std::array<std::string_view, 40> kResultTables = {
    "vok_inner", "vok_right", "vok_left", "Establec", "vok_inic", "Duplicados", "DNI", "Validacion",
    "Financiador_soat", "Reg_inactivo", "Evaluacion_Codigos_I", "Evaluacion_Codigos_II", "Evaluacion_Codigos_III",
    "Evaluacion_Codigos_IV", "Evaluacion_Codigos_V", "Reg_no_hc", "Anemia", "lab_inexistente", "Cie_vok", "Cpt_vok",
    "Proced_Mnr_12", "No_varones", "Maquina", "Codigos_no_vok", "Maestro_personal", "Cred_incorrecto", "Sup_hierro",
    "Estimulacion", "Lactancia", "Reg_parto", "Reg_pap1", "Reg_pap2", "CPN_incorrecto", "IVAA", "Codigos_P",
    "AQV_registros", "QOTA_Errores", "Errores_PF", "Errores_Ocular", "Generales"};

// The month's result folder is skipped only when it holds exactly this many files.
inline constexpr size_t kSkipFileCount = 42;

// ComboDisa's choice of the entry with code `cod_disa`: the combo's value and valordisa.
void ComboDisa_changed(State& state, std::string_view cod_disa);

// "OK": cie10.dbf rebuilt; the scratch folders emptied; the month's result and export
// folders set and made; with no DISA chosen, stops there. A DISA none of whose
// establishments has a record in the month is told and can be chosen again. An accepted
// DISA disables the DISA group and sets the DISA mode; unless the result folder holds
// exactly kSkipFileCount files, among them every table of a complete evaluation, the folder
// is emptied and `stages` run in order, each under session.run_step, then the success
// message, Generales and VOK_TEMP emptied. Last the root becomes the default folder and
// `desktop` opens the results window.
// The `_original` copies that "Confirmar" made stay as they are, in both ways.
// Throws RefusedTable, before anything is done, when a month table is laid out otherwise
// than quilmaro reads it (require_month_layout); MissingFile for a catalog or table it
// needs, CommandAbandoned when a stage failed.
void btnLocalizacion(Session& session, PrincipalDesktop& desktop, const std::vector<PipelineStage>& stages);

// Generales.dbf of the month's result folder from its working record table
// (nombrevoka): the rows whose sw is 1, with all of that table's fields in its order, in
// the engine's FoxPro layout. Writes nothing when there is no working table.
void write_generales(Session& session);

}  // namespace vok::quilmaro
