#pragma once
// The nominal register's second sheet, the doses given out of schedule: per sub-unit row of
// each presentation pass (as the consolidated Form B report's, without the residence levels
// and without recoding), 69 counts of the register's own 102 rules over the period's vaccine
// records; each row labelled by the residence and establishment of the last record counted
// into it, the rows sorted on that label (blank labels last) from row 20.

#include <array>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/workbook/workbook.h"
#include "platform/xbase/block_scan.h"
#include "talvero/records/rule_table.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The sheet's 102 rules over col001-col069, checked when they load.
const RuleTable& out_of_schedule_rules();

// Writes sheet 2 of `book`, the register's workbook. A period ending before 2014 ("Reporte no
// disponible para el año <yyyy>") or the 2016 template missing from Plantillas\ leaves the
// sheet as the template has it.
void r_inmun_fto_fe(Session& session, workbook::Workbook& book);

// The same in two steps: the sheet's rows counted apart from the workbook, so that the
// register can count them while it fills its first sheet, then written into sheet 2.
class OutOfScheduleSheet {
 public:
  // The sheet's count made within another pass over the year table: made while ladata is
  // open under the filter in force, as count() opens it, and handed every block of ladata
  // on that pass's threads; count() then takes it in place of a pass of its own.
  class Ahead {
   public:
    // REQUIRES: counts_records(); ladata open as AbrirBD opens it; records() is called from
    // at most `threads` threads at once, each with its own `worker` below `threads`.
    Ahead(Session& session, size_t threads);
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    ~Ahead();
    // `without_wider` marks by row (1) the records of `block` that are deleted or hold none of
    // the Form B extract's codes (kFormBVaccineCodes, which hold every code the sheet counts)
    // in their slots.
    void records(size_t worker, const xbase::RowBlock& block, std::span<const uint8_t> without_wider);

   private:
    friend class OutOfScheduleSheet;
    struct Impl;
    std::unique_ptr<Impl> impl_;
  };
  // True when count() reads the records at all: a period ending from 2014 on, at a scope
  // with a pass below level 9 (the template aside).
  static bool counts_records(const State& state);

  // Counts the rows, with r_inmun_fto_fe's status texts and tables; no rows when the sheet
  // stays as the template has it. Uses the session alone, and nothing of a workbook. With
  // `ahead`, its records are those counted ahead (over the same table and filter).
  static OutOfScheduleSheet count(Session& session, Ahead* ahead = nullptr);
  // Writes the rows counted into sheet 2 of `book`, with the status texts that follow the count.
  void write(Session& session, workbook::Workbook& book) const;

 private:
  struct Row {
    std::array<std::string, 4> label;  // descrip, dpto, prov, distr (UTF-8, trimmed)
    std::vector<double> counts;
  };
  bool counted_ = false;  // false: the sheet stays as the template has it
  std::vector<Row> rows_;
};

}  // namespace vok::talvero
