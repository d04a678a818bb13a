#pragma once
// The care pass of the import: the month's valid care records replace the month in the
// year's care table vok_<yyyy>.

#include <cstdint>

#include "talvero/import/import_month.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// Replaces the month's rows of vok_<yyyy> (created from Datos\vok_xxxx.dbf when missing)
// with one year care record per valid care record of the month, in stored order, checked
// as EvaluarTablas checks them. Shows "Preparando los archivos de trabajo", "Procesando
// los archivos de origen", "Generando VOK3" and after every 100th record read
// "- Procesando VOK3: " + count (8 wide) + "  de " + month.lregistros (8 wide) + " registros.".
// The monthly tables are only read, inside their open marker. The care table changes
// within `transaction`, when it commits: the result holds its new content for the passes
// after this one and must be kept until then. Throws dbf::TableError naming the table
// that can't be read or written.
MonthReplacement GeneraVok(Session& session, const ImportMonth& month, const MonthFiles& files,
                           dbf::Transaction& transaction);

// A pass that works on each care record as the care pass lays it out, in the part of the
// block that laid it out, so that the month's care records are read once.
class CareFollower {
 public:
  virtual ~CareFollower() = default;
  // Before the first block: the number of parts a block is split into.
  virtual void begin(size_t parts) = 0;
  // Each care record of part `part` of a block, in stored order, on that part's thread.
  virtual void follow(size_t part, const dbf::Row& care_row) = 0;
  // After each block, on the care pass's thread, once its care records are handed over.
  virtual void hand_over() = 0;
};

// The care pass into `vok`, a replacement prepared in the caller's transaction (the
// status "Preparando los archivos de trabajo" shown before it was), with `follower`
// given each care record as it is laid out. Shows the rest of GeneraVok's statuses.
void GeneraVok(Session& session, const ImportMonth& month, const MonthFiles& files, MonthReplacement& vok,
               CareFollower* follower);

// Where the month's rows stand in the care table that `care` is making.
ImportedRows imported_rows(const MonthReplacement& care);

}  // namespace vok::talvero
