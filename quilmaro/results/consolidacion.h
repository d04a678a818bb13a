#pragma once
// The library of consolidations, which nothing in the program calls: the same kind of
// table of two or three months' result folders joined into one consolidated table.
//
// The consolidated table is written beside its name and renamed into place once complete;
// the month result folders are only read, and nothing else of the consolidation folder is
// touched.

#include <string>
#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

inline constexpr std::string_view kConsolidadaYaExiste = "La tabla consolidada ya existe.";

// Writes raniocons + "Consolidado_Bimestre_" + ind + ".dbf" (plain dBASE III): the rows of
// rcalmatriz + cmes1 + tab1, then those of rcalmatriz + cmes2 + tab2, with the first table's
// fields (a row of the second fills the fields whose names it shares; others stay blank).
// Folders are Windows form; cmes1 and cmes2 are trimmed. While the target exists, asks
// Retry/Cancel with kConsolidadaYaExiste; Cancel ends with nothing written. A missing table
// is told and nothing is written. Success is told with the target's path, and raniocons
// becomes the current folder.
void ConsolidacionBim(Session& session, std::string_view cmes1, std::string_view cmes2, std::string_view tab1,
                      std::string_view tab2, std::string_view rcalmatriz, std::string_view raniocons, int ind);

// The same for three months, as raniocons + "Consolidado_Trimestre_" + ind + ".dbf".
void ConsolidacionTrim(Session& session, std::string_view cmes1, std::string_view cmes2, std::string_view cmes3,
                       std::string_view tab1, std::string_view tab2, std::string_view tab3,
                       std::string_view rcalmatriz, std::string_view raniocons, int ind);

}  // namespace vok::quilmaro
