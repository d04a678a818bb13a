#pragma once
// The rules applied to the care records of a month, one record at a time, each rule that
// holds appending one rule cell; the cells are gathered for the month's new rows of
// for_<yyyy>.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/date.h"
#include "platform/dbf/table.h"
#include "talvero/import/rules/care_fields.h"
#include "talvero/import/rules/formula_variables.h"
#include "talvero/import/rules/number_bytes.h"
#include "talvero/import/rules/rule_set.h"

namespace vok::talvero {

// Handles of the rule-cell table's fields.
struct RuleCellFields {
  // Throws dbf::TableError naming the table and the field when one is missing.
  explicit RuleCellFields(const dbf::Table& for_table);
  FilterFields filter;
  dbf::Field repo_cod, repo_row, repo_col, repo_valor;
};

// The stored bytes of the rule-cell fields' usual numbers, formatted once.
struct RuleCellNumbers {
  RuleCellNumbers(const dbf::Table& for_table, const RuleCellFields& f);
  NumberBytes repo_row, repo_col, repo_valor;
};

class RulePass {
 public:
  // REQUIRES: `rules`, `care` and `cell_table` outlive the pass; `care` has the
  // care-table fields and `cell_table` the rule-cell fields (else dbf::TableError). The
  // cells are gathered in the pass, in cell_table's layout, until the caller takes them.
  // One pass per thread: passes over one RuleSet may run at once.
  RulePass(const RuleSet& rules, const dbf::Table& care, const dbf::Table& cell_table);
  RulePass(const RulePass&) = delete;
  RulePass& operator=(const RulePass&) = delete;

  // The rule cells of one care record: empties the counted cells and runs GrabarItm3 for
  // slots 1 to 6 in this order; the formula variables are set from the record when a
  // first code of it has rules. Allocates nothing once the buffers have grown.
  void process(const dbf::Row& care_row);

  // Applies the rules of `code` (slot `slot`'s code as stored, slot from 1 to 6) to the
  // current record, in their order: a rule counted once per record (n_dxs not 1) whose
  // cell is among the counted cells is passed over; otherwise it registers when its
  // formula holds and its exception, if any, does not. A blank code does nothing.
  void GrabarItm3(std::string_view code, int slot);

  // Appends the rule cell of `rule` for the current record with the rule's value: 1 for
  // valor 0; the lab value of slot `slot` for valor 1, of the next slot for valor 2 (0
  // after slot 6), read by reg::lab_decimal(). A rule counted once per record then counts its
  // cell as counted.
  void RegistraItm3(const Rule& rule, int slot);

  // The rule cells appended since the last take_cells(), rows end to end in the
  // rule-cell table's layout, in the order they were appended.
  std::string_view gathered() const { return gathered_; }
  void take_cells() { gathered_.clear(); }
  // Rule cells appended so far, taken or not.
  uint64_t cells() const { return cells_; }

 private:
  // A care field carried into the rule cell: its bytes when both fields have the same
  // type and width, else its value.
  struct Carried {
    dbf::Field from, to;
    void copy(const dbf::Row& row, dbf::RecordBuffer& out) const;
  };

  const RuleSet& rules_;
  const CareFields care_fields_;
  const RuleCellFields cell_fields_;
  const RuleCellNumbers cell_numbers_;
  std::string gathered_;
  std::vector<Carried> carried_;
  FormulaVariables variables_;
  dbf::Row row_{nullptr, 0};     // the current care record
  bool loaded_ = false;          // variables_ hold row_'s values
  bool carried_now_ = false;     // cell_ holds row_'s filter fields
  dbf::RecordBuffer cell_;       // the current record's rule cell, its rule part rewritten per cell
  std::vector<uint64_t> counted_;  // per cell key: the record serial that counted it
  uint64_t serial_ = 0;
  uint64_t cells_ = 0;
};

// Appends to the open rule-cell table `for_table` one rule cell with exactly these values
// (its other fields blank). Throws dbf::TableError when a field is missing or the write
// fails.
void GrabarPosX(dbf::Table& for_table, std::string_view repo_cod, int repo_row, int repo_col, double repo_valor,
                dbf::Date fecha, std::string_view cod_estab);

}  // namespace vok::talvero
