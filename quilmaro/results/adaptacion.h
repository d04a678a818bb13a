#pragma once
// The library of adaptations, which nothing in the program calls: a copy of a table with the
// names and codes of its establishment's administrative units from backup.dbf (Tablas
// Establecimientos\), joined by the table's cod_2000 = backup's cod_estab. Rows without a
// backup row have no value (null) in the unit fields.
//
// All take the folder of the table `rutacal`, the folder of backup `rutaestab`, the folder
// that receives the copy `rutatemp` (Windows form, ending with a backslash) and the table's
// name `tabla` (".dbf" is added when it has no extension). The copy rutatemp + tabla is a
// FoxPro table written beside and renamed into place. A field both tables carry keeps its
// name for the table's field; backup's takes the suffix "_b" (its name cut to eight
// characters first: cod_disa_b, cod_esta_b). Throws MissingFile without the table or backup.

#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// backup's cod_disa, desc_disa, cod_red, desc_red, cod_mic, desc_micro, cod_estab and
// desc_estab, then every field of the table; mes (N 2) and ano (N 4) added where the copy
// lacks them and set to `mes1` and `anio` on every row; valormes and valoranio take them;
// the .bak files of rutatemp deleted. rutatemp must exist.
void adaptarTablasLogicas(Session& session, std::string_view rutacal, std::string_view rutaestab,
                          std::string_view rutatemp, std::string_view tabla, int mes1, int anio);
// Every field of the table, then backup's eight unit fields as above. rutatemp must exist.
void adaptarTablasDNI(Session& session, std::string_view rutacal, std::string_view rutaestab, std::string_view rutatemp,
                      std::string_view tabla);
// backup's disa and the eight unit fields, then every field of the table; rutatemp made when
// missing.
void adaptarTablasIniciales(Session& session, std::string_view rutacal, std::string_view rutaestab,
                            std::string_view rutatemp, std::string_view tabla);
// The status text "Adaptando tablas del VOK... ", then every field of the table and
// backup's cod_disa, cod_red and cod_mic; rutatemp made when missing.
void adaptarTablasVOK(Session& session, std::string_view rutacal, std::string_view rutaestab, std::string_view rutatemp,
                      std::string_view tabla);

}  // namespace vok::quilmaro
