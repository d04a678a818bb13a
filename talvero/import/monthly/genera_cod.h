#pragma once
// The diagnosis pass of the import: the definitive diagnoses of the month's care records
// replace the month in the year's diagnosis table cod_<yyyy>.

#include "talvero/import/import_month.h"
#include "talvero/import/monthly/genera_vok.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Replaces the month's rows of cod_<yyyy> (created from Datos\cod_xxxx.dbf when missing)
// with the diagnosis rows of the rows `rows` of the care table `care` that lie in the
// month: the rows that GeneraVok has just written, read before `transaction` commits. A care record with edad 0, or with a sexo other than "F" or "M", gives
// none; slot k gives a row (cod_posi k) when its type is "D" and its code is not blank,
// unless its type, code and lab value together repeat those of an earlier slot.
// Shows "Preparando los archivos de trabajo", "Procesando los archivos de origen",
// "Generando el Cod" and after every 2,000th care record "- Procesando COD3: " + count
// (8 wide) + ". de " + month.lregistros (8 wide) + " registros.".
// The diagnosis table changes within `transaction`, when it commits; keep the result
// until then. Throws dbf::TableError naming the table that can't be read or written.
MonthReplacement GeneraCod(Session& session, const ImportMonth& month, const dbf::Table& care,
                           const ImportedRows& rows, dbf::Transaction& transaction);

}  // namespace vok::talvero
