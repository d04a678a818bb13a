#pragma once
// The frame of the family-planning and eye-health checks: every record of the working
// record table that holds a code of the check's code table is judged, code by code, with
// the rule procedures of its kind (ssr_validacion.h), and every error found becomes one row
// of the check's error table in the month's result folder.

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "quilmaro/checks/ssr_validacion.h"
#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// One rule table of rutadiagnosticos, the fields the check reads of it and the procedures
// run with it, in their order.
struct RuleStep {
  std::string_view table;
  std::vector<std::string_view> fields_read;
  std::vector<RuleProcedure> procedures;
};

// The rules a code of one `tabla` value meets.
struct RuleKind {
  int64_t tabla;
  bool needs_eye_care;  // judged only in a record that holds an eye-care code
  std::vector<RuleStep> steps;
};

struct RuleCheckPlan {
  std::string_view code_table;    // in rutadiagnosticos: id, cod_ant, tabla
  std::string_view result_table;  // in rutacalidad
  std::vector<RuleKind> kinds;    // a tabla value not among them runs no rules
};

// A code of the code table as the slots hold it (six characters, blank-padded), and its tabla.
struct RuleCodeEntry {
  std::string code;
  int64_t tabla;
  bool operator==(const RuleCodeEntry&) const = default;
};

// One code to judge in one record: by entry, then record, as the rows are written.
struct RuleJob {
  uint32_t entry;  // in the code table's entries
  uint32_t recno;
  uint8_t slot;  // the code's first slot in the record, 1 to 6
};

// The walk that finds the jobs of code entries in the working table, for several lists of
// entries at once (each slot code is looked up once for all) and for a pass that serves
// other checks too: consecutive parts of the rows at once, each with jobs of its own.
// Throws dbf::TableError for a slot field the working table lacks.
class RuleJobScan {
 public:
  RuleJobScan(const dbf::Table& working, const std::vector<const std::vector<RuleCodeEntry>*>& lists);
  // Meets each row of a part that is not deleted, in record order; jobs[i] gathers the
  // jobs of lists[i]. A list may be null: it has no jobs. `codes` is the part's own memo().
  void meet(std::span<std::vector<RuleJob>> jobs, const dbf::Row& row, xbase::FixedKeyMemo& codes) const;
  // The index of the codes whose numbers the other meet() takes; none when the slots' codes
  // are not all six characters wide, and only the meet() above serves.
  const xbase::FixedKeyIndex* slot_codes() const { return six_wide_slots_ ? &codes_ : nullptr; }
  // meet() for a row whose slot codes were looked up in slot_codes() already: numbers[k - 1]
  // is slot k's. REQUIRES: slot_codes().
  void meet(std::span<std::vector<RuleJob>> jobs, const dbf::Row& row, const std::array<uint32_t, 6>& numbers) const;
  // A memo of the codes for one part of the scan.
  xbase::FixedKeyMemo memo() const { return xbase::FixedKeyMemo(codes_); }
  // The parts' jobs of one list by entry, then record.
  static std::vector<RuleJob> join(const std::vector<xbase::PartState<std::vector<RuleJob>>>& parts);

 private:
  struct ListEntry {
    uint32_t list, entry;
  };
  xbase::FixedKeyIndex codes_;
  std::array<bool, 256> code_start_{};  // the first characters of the codes: most slots start otherwise
  std::vector<std::vector<ListEntry>> entries_of_code_;
  std::array<dbf::Field, 6> slots_;
  bool six_wide_slots_ = false;
};

// The entries of a code table of rutadiagnosticos as run_rule_check takes them, read without
// telling anything; none when the table is missing or can't be read.
std::optional<std::vector<RuleCodeEntry>> read_rule_codes_quietly(const Session& session, std::string_view code_table);

// The rule tables of a plan, by table name.
using RuleTables = std::map<std::string_view, RuleTable>;

// The rule tables of `plan` as run_rule_check reads them, read without telling anything;
// none when one is missing or can't be read.
std::optional<RuleTables> read_rule_tables_quietly(const Session& session, const RuleCheckPlan& plan);

// Jobs found beforehand, with the entries they were found for.
struct FoundRuleJobs {
  std::vector<RuleCodeEntry> entries;
  std::vector<RuleJob> jobs;
  const dbf::Table* working = nullptr;  // the working table as the stage holds it open
  std::optional<RuleTables> rule_tables;  // read beforehand, for write_found_rule_errors
  bool written = false;  // the error table already holds the jobs' errors under rule_tables
};

// Judges found.jobs under found.rule_tables (when read) and writes the plan's error table
// from `working` as run_rule_check writes it for the same entries and rules, reading the
// session only, so that a stage writes it beside its other tables; marks `found` written.
// A failure leaves it unwritten (the table beside removed), for run_rule_check to judge
// and tell in its turn; that writes it again only when its code or rule tables no longer
// read the same.
void write_found_rule_errors(const Session& session, const RuleCheckPlan& plan, const dbf::Table& working,
                             FoundRuleJobs& found);

// The error table's fields beside those of the working table: tip_error C(55), n_codigo
// N(1), num_error N(2).
std::vector<dbf::FieldDef> rule_error_fields();

// Writes plan.result_table + ".dbf" (plain dBASE, 48 fields: the 40 of the monthly record,
// plaza, disa, cod_disa, cod_red, cod_mic, then rule_error_fields()) from the working record
// table, which is only read. The code table's rows are taken by ascending id, the first row
// of each distinct id; ids that are not 1 to the row count without gaps are told, naming the
// table. For each code, each record that holds it, judged at its first slot: one row per
// error, by code, then record, then procedure, with the record's values as stored. Throws
// MissingFile for a missing working, code or rule table, dbf::TableError for one that lacks
// a field the check reads. With `found` for the entries the code table holds now, its jobs
// are judged and the working table is not searched again.
void run_rule_check(Session& session, const RuleCheckPlan& plan, const FoundRuleJobs* found = nullptr);

}  // namespace vok::quilmaro
