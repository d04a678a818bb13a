/*
 * Checks a month's care records and lets the user decide whether to import without the invalid
 * ones. validate() counts in parallel parts and then writes the invalid rows to a temporary table;
 * EvaluarTablas() shows that table, offers its export and turns the answer into the number of
 * records to import, where 0 makes the import stop.
 */
#include "talvero/import/monthly/evaluar_tablas.h"

#include <vector>

#include "platform/files/file_ops.h"
#include "talvero/framework/temp_names.h"
#include "talvero/import/monthly/month_reader.h"
#include "talvero/import/monthly/observados_export.h"
#include "talvero/import/monthly/observed_records.h"
#include "talvero/import/monthly/validation_counts.h"
#include "platform/xbase/parallel_parts.h"

namespace vok::talvero {
namespace {

// Reads the month, counting, and writes its invalid records to `observed`. The records
// are checked in parts at once; the invalid ones are then written in stored order.
ValidationCounts validate(const ImportMonth& month, const MonthFiles& files, const std::filesystem::path& observed,
                          reg::MarkerJournal& markers) {
  MonthReader reader(files, month, markers);
  ObservedRecords records(observed, reader.fields(), reader.records().codepage());
  struct Part {
    ValidationCounts counts;
    std::vector<uint32_t> invalid;  // row numbers
  };
  std::vector<xbase::PartState<Part>> parts(xbase::worker_count());
  // Each part changes only its own counts and row numbers, so the callback needs no lock.
  reader.scan_parts(0, reader.records().record_count(), parts.size(), [&](size_t part, const CheckedRecord& record) {
    Part& p = parts[part].state;
    p.counts.add(record);
    if (!record.valid()) p.invalid.push_back(record.row.recno());
  });
  ValidationCounts counts;
  MonthReader::Join join;
  for (const xbase::PartState<Part>& part : parts) {
    counts.add(part.state.counts);
    // The scan kept row numbers only, so each invalid row is checked again here, on one thread and
    // with this loop's own Join, to get the full record for the table.
    for (const uint32_t recno : part.state.invalid) records.add(reader.check(reader.records().row(recno), join));
  }
  if (counts.discarded > 0) records.finish();
  return counts;
}

}  // namespace

uint32_t EvaluarTablas(Session& session, const ImportMonth& month, const MonthFiles& files) {
  session.ui.status("Evaluando la validez de los registros");
  // Has to stay alive until the browsing and the export below are over, since both read the table
  // by its path.
  const TemporaryFile observed(NomArchTmp(session.state));
  files::make_folder(observed.path().parent_path());
  const ValidationCounts counts = validate(month, files, observed.path(), session.markers);
  if (counts.discarded == 0) return counts.read;

  const ui::Answer go_on = session.ui.message(observed_records_text(counts), "Existen Registros Observados",
                                              ui::Icon::Exclamation, ui::Buttons::YesNoDefaultNo);
  session.ui.browse_table(observed.path(), "Registros Observados");
  if (session.ui.message("¿Desea exportar los Registros Observados a MS Excel?", "", ui::Icon::Question,
                         ui::Buttons::YesNoDefaultNo) == ui::Answer::Yes) {
    export_observados(session, observed.path());
  }
  // With 100 records read and 3 discarded, Yes gives 97 and No gives 0. Yes also gives 0 when all
  // were discarded.
  return go_on == ui::Answer::Yes ? counts.valid() : 0;
}

}  // namespace vok::talvero
