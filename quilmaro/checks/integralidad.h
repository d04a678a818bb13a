#pragma once
// Stage 1 of the check pipeline: the month's record table joined with its page table
// (vok_inner, vok_right, vok_left), the register's establishments with their DISA
// (Establec), the chosen DISA's records with their page and establishment (vok_inic), and
// the duplicate care lines of the whole month (Duplicados, duplicados.h).
//
// The month's live tables are only read: the columns the search adds and removes, its
// orders and its scratch tables live in memory, so nothing of the register is written, not
// even the marker byte.

#include <string>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// The status text the stage shows, followed by its progress.
inline constexpr std::string_view kIntegralidadStatus =
    "Revisando la integralidad del VOK....Por favor, dejar que termine el proceso.";

// Reads nombrevoka, nombrevok1 and valordisa of the state, the month's tables in
// `carpeta_anios`, Establec.dbf and Disa.dbf of rutabase, and backup.dbf of
// `establecimientos`; writes vok_inner, vok_right, vok_left, Establec, vok_inic (the
// engine's FoxPro layout) and Duplicados (dBASE III) into `calidad`, each replaced whole.
// `temporal`, `exportados` and `voktemp` are not written: the scratch tables are held in
// memory. Throws MissingFile, before anything is written, when one of the tables is missing,
// and RefusedTable when a month table is laid out otherwise (require_month_layout).
void Ejecutar_Integralidad(Session& session, const std::string& carpeta_anios, const std::string& calidad,
                           const std::string& temporal, const std::string& establecimientos,
                           const std::string& exportados, const std::string& voktemp);

}  // namespace vok::quilmaro
