/*
 * Turns each care record into the rule cells that its codes call for. process() resets the
 * per-record state and passes each slot's code to GrabarItm3(), which tests the rules and lets
 * RegistraItm3() fill one reused cell buffer and append its bytes to the gathered rows. The serial
 * and two flags tie the cached values to the current record, so both steps need process() to have
 * set it. GrabarPosX() stands apart and writes a single cell straight to a table.
 */
#include "talvero/import/rules/rule_pass.h"

#include "platform/dbf/compare.h"
#include "register/care_record.h"

namespace vok::talvero {

RuleCellFields::RuleCellFields(const dbf::Table& t)
    : filter(t),
      repo_cod(t.field("repo_cod")),
      repo_row(t.field("repo_row")),
      repo_col(t.field("repo_col")),
      repo_valor(t.field("repo_valor")) {}

// Rows and columns of a sub-form have two digits; most cells add 1 or a small lab value.
RuleCellNumbers::RuleCellNumbers(const dbf::Table& t, const RuleCellFields& f)
    : repo_row(t, f.repo_row, 0, 99), repo_col(t, f.repo_col, 0, 99), repo_valor(t, f.repo_valor, 0, 999) {}

void RulePass::Carried::copy(const dbf::Row& row, dbf::RecordBuffer& out) const {
  // Bytes fit unchanged only when type and width agree; a text field 5 wide going into one 6 wide
  // is carried by value instead.
  if (from.type == to.type && from.length == to.length) {
    out.set_raw(to, row.raw(from));
    return;
  }
  switch (to.type) {
    case dbf::type::Date: out.set_date(to, row.date(from)); break;
    case dbf::type::Character: out.set_text(to, row.text(from)); break;
    default: out.set_number(to, row.number(from)); break;
  }
}

// Members are built in the order of their declaration: cell_numbers_ reads cell_fields_ and
// variables_ reads care_fields_, so the field handles must stay declared before them.
RulePass::RulePass(const RuleSet& rules, const dbf::Table& care, const dbf::Table& cell_table)
    : rules_(rules),
      care_fields_(care),
      cell_fields_(cell_table),
      cell_numbers_(cell_table, cell_fields_),
      variables_(care_fields_),
      cell_(cell_table.blank_record()),
      counted_(rules.cell_count(), 0) {
  // The two lists are paired by position, so all() must give the filter fields in the same order
  // for both tables.
  const auto from = care_fields_.filter.all();
  const auto to = cell_fields_.filter.all();
  for (size_t i = 0; i < FilterFields::kCount; ++i) carried_.push_back({from[i], to[i]});
}

void RulePass::process(const dbf::Row& care_row) {
  row_ = care_row;
  // A new serial empties the counted cells at once, without a pass over counted_: entries hold
  // older serials and no longer match. The first record gets 1, which differs from the initial 0.
  ++serial_;
  loaded_ = false;
  carried_now_ = false;
  for (int slot = 1; slot <= static_cast<int>(reg::kSlots); ++slot) GrabarItm3(care_row.text(care_fields_.slots[slot - 1].codigo), slot);
}

void RulePass::GrabarItm3(std::string_view code, int slot) {
  if (dbf::is_blank(code)) return;
  const std::span<const Rule> rules = rules_.rules_of(code);
  if (rules.empty()) return;
  // Most records hold no code with rules: their variables are never read.
  if (!loaded_) {
    variables_.load(row_);
    loaded_ = true;
  }
  for (const Rule& rule : rules) {
    // If two once-per-record rules share cell 3 and the first registers in slot 1, the second is
    // skipped, and so are both in later slots. A rule with every_time neither looks at the mark
    // nor sets it.
    if (!rule.every_time && counted_[rule.cell] == serial_) continue;
    if (!RecordValido(rule.formula, variables_)) continue;
    if (rule.exception && RecordValido(*rule.exception, variables_)) continue;
    RegistraItm3(rule, slot);
  }
}

void RulePass::RegistraItm3(const Rule& rule, int slot) {
  double value = 1;
  if (rule.valor == 1) value = reg::lab_decimal(row_.text(care_fields_.slots[slot - 1].labconf));
  // Slots count from 1 and the array from 0, so slots[slot] is the next slot: for slot 2 it reads
  // the third entry. The last slot has no next one and gives 0.
  if (rule.valor == 2)
    value = slot < static_cast<int>(reg::kSlots) ? reg::lab_decimal(row_.text(care_fields_.slots[slot].labconf)) : 0;
  const RuleCellFields& f = cell_fields_;
  // The filter fields are copied once per record, when its first cell is registered; the four rule
  // fields below are rewritten for each cell, so nothing of the previous rule remains.
  if (!carried_now_) {
    for (const Carried& c : carried_) c.copy(row_, cell_);
    carried_now_ = true;
  }
  cell_.set_text(f.repo_cod, rule.repo_cod);
  cell_numbers_.repo_row.set(cell_, rule.repo_row);
  cell_numbers_.repo_col.set(cell_, rule.repo_col);
  cell_numbers_.repo_valor.set(cell_, value);
  gathered_ += cell_.bytes();
  ++cells_;
  if (!rule.every_time) counted_[rule.cell] = serial_;
}

void GrabarPosX(dbf::Table& for_table, std::string_view repo_cod, int repo_row, int repo_col, double repo_valor,
                dbf::Date fecha, std::string_view cod_estab) {
  const RuleCellFields f(for_table);
  dbf::RecordBuffer cell = for_table.blank_record();
  cell.set_text(f.repo_cod, repo_cod);
  cell.set_integer(f.repo_row, repo_row);
  cell.set_integer(f.repo_col, repo_col);
  cell.set_number(f.repo_valor, repo_valor);
  cell.set_date(f.filter.fecha, fecha);
  cell.set_text(f.filter.cod_estab, cod_estab);
  for_table.append(cell);
}

}  // namespace vok::talvero
