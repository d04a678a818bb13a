#pragma once
// The skeleton that the general reports run on: the main part (the year table, the
// criteria line, the level driver, the workbook shown at the end) and the counts of each
// pass, which a pass over a set of establishments takes from an earlier scan of the run
// under the same period, filters and age groups.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/sheet.h"
#include "talvero/framework/level_driver.h"
#include "talvero/framework/record_selection.h"
#include "talvero/framework/record_terms.h"
#include "talvero/framework/report_context.h"
#include "talvero/reports/general/general_counts.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The counts of the passes of one run.
class RunCounts {
 public:
  // The counts of the current pass (count_records with `counter`, `width` counters per row
  // and codes of `code_width` bytes, or numbered ones for 0). A pass whose scope is a set
  // of establishments reuses the first such scan of the run whose period, filters and
  // `groups` were the same and which left no status texts, showing the pass's progress
  // texts again; such a scan counts the records of every establishment.
  // The result lasts until the next call.
  template <class Counter>
  const EstablishmentCounts& of_pass(Session& session, const RecordSelection& selection, const Counter& counter,
                                     const std::vector<AgeGroup>& groups, size_t width, size_t code_width,
                                     std::string_view of) {
    CountKey key = key_of(session, selection, groups);
    const bool by_establishment = selection.scope_by_establishment();
    if (by_establishment && shared_ && shared_->key == key) {
      show_reused(session, selection, of);
      return shared_->counts;
    }
    EstablishmentCounts counts = count_records(session, selection, counter, width, code_width, of, by_establishment);
    // A status text was shown within this pass's visits; a later pass shows its own.
    if (by_establishment && !counts.left_texts()) {
      shared_.emplace(SharedCounts{std::move(key), std::move(counts)});
      return shared_->counts;
    }
    last_.emplace(std::move(counts));
    return *last_;
  }

 private:
  // What decides the counts apart from the scope: the period, the filters of f_Validado
  // and the age groups; the establishments are numbered by establec's rows.
  struct CountKey {
    std::vector<RecordTerm> terms;
    std::vector<AgeGroup> groups;
    uint32_t establishments = 0;
    bool operator==(const CountKey&) const = default;
  };
  struct SharedCounts {
    CountKey key;
    EstablishmentCounts counts;
  };

  static CountKey key_of(Session& session, const RecordSelection& selection, const std::vector<AgeGroup>& groups);
  void show_reused(Session& session, const RecordSelection& selection, std::string_view of) const;

  std::optional<SharedCounts> shared_;
  std::optional<EstablishmentCounts> last_;
};

// The start of a pass that f_Validado tests records in: SetFilterX, then tabetnia and
// mstrpers opened and related from ladata, which is left selected.
void open_pass_catalogs(Session& session);

// The end of such a pass: mstrpers, establec and tabetnia closed, ladata selected.
void close_pass_catalogs(Session& session);

// Row 7 of a sheet that counts attended people, attendances at the service and activities:
// "TOTAL" over D7:E7, "ACUDEN AL SERVICIO" over F7:H7, "ACTIVIDADES" from I7 to column
// `last_activity_column` (1 for A).
void attended_service_activity_captions(workbook::Sheet& sheet, uint32_t last_activity_column);

// A general report's run: its context and the main part around the level driver.
class GeneralReportRun : public GeneralReport {
 public:
  // `year_table`: the year table the report counts, by its opener name ("VOK", "COD").
  GeneralReportRun(Session& session, std::string_view creporte, std::string_view year_table = "VOK");

  // The main part: opens the year table (a year never imported ends it with opendbf's
  // text), sets the criteria line, runs ProcesosPorNivel, closes every table and shows the
  // workbook.
  void run();

 protected:
  // Sets the titles of `variant` (titulo1, titulo2) and the pass's level; false, and
  // nothing set, when the report's letter named no variant: the pass writes no sheet.
  template <class Variant>
  bool begin_pass(const Variant* variant, int cpresenta) {
    if (variant == nullptr) return false;
    context_.ctitulo1 = std::string(variant->titulo1);
    context_.ctitulo2 = std::string(variant->titulo2);
    context_.cpresenta = cpresenta;
    return true;
  }

  Session& session_;
  ReportContext context_;
  RunCounts counts_;

 private:
  std::string_view year_table_;
};

}  // namespace vok::talvero
