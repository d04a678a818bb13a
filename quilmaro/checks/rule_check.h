#pragma once
// The frame of the family-planning and eye-health checks: every record of the working
// record table that holds a code of the check's code table is judged, code by code, with
// the rule procedures of its kind (ssr_validacion.h), and every error found becomes one row
// of the check's error table in the month's result folder.

#include <span>
#include <string_view>
#include <vector>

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
// a field the check reads.
void run_rule_check(Session& session, const RuleCheckPlan& plan);

}  // namespace vok::quilmaro
