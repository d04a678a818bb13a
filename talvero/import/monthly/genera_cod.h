#pragma once
// The diagnosis pass of the import: the definitive diagnoses of the month's care records
// replace the month in the year's diagnosis table cod_<yyyy>.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "register/care_record.h"
#include "talvero/import/import_month.h"
#include "talvero/import/monthly/genera_vok.h"
#include "talvero/import/rules/number_bytes.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The diagnosis rows of the care records of one care table, in the layout of one
// diagnosis table. A care record with edad 0, or with a sexo other than "F" or "M", gives
// none; slot k gives a row (cod_posi k) when its type is "D" and its code is not blank,
// unless its type, code and lab value together repeat those of an earlier slot.
class DiagnosisRows {
 public:
  // Throws dbf::TableError when a field every diagnosis row carries differs between them.
  DiagnosisRows(const dbf::Table& care, const dbf::Table& cod);
  // Appends to `rows`, end to end, the diagnosis rows of `care_row`, each laid out in
  // `out`, a record of the diagnosis table's layout. Safe on several threads at once,
  // each with its own `out` and `rows`.
  void add(const dbf::Row& care_row, dbf::RecordBuffer& out, std::string& rows) const;

 private:
  struct Copy {
    dbf::Field from, to;
  };
  std::vector<Copy> copied_;  // the care record's fields every diagnosis row carries
  reg::SlotFields slots_;
  dbf::Field edad_, sexo_;                           // of the care table
  dbf::Field diagnost_, codigo_, labconf_, cod_posi_;  // of the diagnosis table
  NumberBytes positions_;                            // cod_posi 1 to 6
};

// The diagnosis pass's statuses: "Preparando los archivos de trabajo", "Procesando los
// archivos de origen" and "Generando el Cod".
void say_diagnosis_pass(Session& session);
// Its progress from `done` to `done_now` care records of the month: after every 2,000th,
// "- Procesando COD3: " + count (8 wide) + ". de " + month.lregistros (8 wide) +
// " registros.".
void say_diagnosis_progress(Session& session, const ImportMonth& month, uint32_t done, uint32_t done_now);

// Replaces the month's rows of cod_<yyyy> (created from Datos\cod_xxxx.dbf when missing)
// with the diagnosis rows of the rows `rows` of the care table `care` that lie in the
// month, read before `transaction` commits. Shows the pass's statuses and progress.
// The diagnosis table changes within `transaction`, when it commits; keep the result
// until then. Throws dbf::TableError naming the table that can't be read or written.
MonthReplacement GeneraCod(Session& session, const ImportMonth& month, const dbf::Table& care,
                           const ImportedRows& rows, dbf::Transaction& transaction);

}  // namespace vok::talvero
