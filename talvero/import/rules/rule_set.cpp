/*
 * Loads the rule table in index order, compiles its formulas and exceptions, and finds the rules
 * of a code. load() appends the rules and keeps one range per code while it numbers the distinct
 * cells; index_codes() then places the ranges in a hash table that rules_of() probes. Both must
 * use the same hash and the same step to the next place, and both work on codes without trailing
 * blanks. One invalid rule ends the whole load with an exception.
 */
#include "talvero/import/rules/rule_set.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_map>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/index.h"
#include "platform/dbf/numeric.h"
#include "platform/expr/schema.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

struct RuleFields {
  explicit RuleFields(const dbf::Table& t)
      : codigo(t.field("codigo")),
        repo_cod(t.field("repo_cod")),
        repo_row(t.field("repo_row")),
        repo_col(t.field("repo_col")),
        formula1(t.field("formula1")),
        excepcion(t.field("excepcion")),
        n_dxs(t.field("n_dxs")),
        valor(t.field("valor")) {}
  dbf::Field codigo, repo_cod, repo_row, repo_col, formula1, excepcion, n_dxs, valor;
};

std::runtime_error rule_error(const dbf::Table& table, uint32_t row, const std::string& what) {
  return std::runtime_error(fmt::format("{}: fila {}: {}", table.path().string(), row, what));
}

// Rethrows a parse error with the table, row and field it came from. The formula is in the table's
// code page, so it is converted to UTF-8 for the message.
RuleFormula compile(const dbf::Table& table, uint32_t row, std::string_view field, std::string_view text,
                    GroupIds& ids) {
  try {
    return RuleFormula::compile(text, ids);
  } catch (const expr::ParseError& e) {
    throw rule_error(table, row, fmt::format("la fórmula {} \"{}\" no es válida: {}", field,
                                             dbf::to_utf8(dbf::trim(text), table.codepage()), e.what()));
  }
}

}  // namespace

RuleSet RuleSet::load(const fs::path& table_path, const fs::path& index_path) {
  const dbf::Table table = dbf::Table::open(table_path, dbf::Access::ReadOnly);
  const dbf::Index index = dbf::Index::load(index_path, table);
  // An index on another key could scatter the rows of one code, and the single range per code
  // built below would no longer hold.
  if (!expr::same_name(dbf::trim(index.key().text()), "codigo"))
    throw dbf::TableError(index_path, fmt::format("el índice es sobre '{}', no sobre codigo", index.key().text()));
  const RuleFields f(table);

  RuleSet set;
  std::vector<CodeRules> codes;
  std::unordered_map<std::string, uint32_t> cells;
  // Shared by all formulas and exceptions of the table, so that equal groups get equal numbers and
  // are evaluated once per record.
  GroupIds ids;
  set.rules_.reserve(index.size());
  for (const uint32_t recno : index.order()) {
    const dbf::Row row = table.row(recno);
    // The index gives row numbers from 0; messages and Rule::table_row count from 1.
    const uint32_t table_row = recno + 1;
    RuleFormula formula = compile(table, table_row, "formula1", row.text(f.formula1), ids);
    std::optional<RuleFormula> exception;
    if (!dbf::trim(row.text(f.excepcion)).empty()) exception = compile(table, table_row, "excepcion", row.text(f.excepcion), ids);
    const double valor = row.number(f.valor);
    // Checked before the cast to int, which would turn 1.5 into 1.
    if (valor != 0 && valor != 1 && valor != 2)
      throw rule_error(table, table_row, fmt::format("valor {} no es 0, 1 ni 2", valor));
    Rule rule{.table_row = table_row,
              .repo_cod = std::string(row.text(f.repo_cod)),
              .repo_row = static_cast<int>(row.integer(f.repo_row)),
              .repo_col = static_cast<int>(row.integer(f.repo_col)),
              .cell = 0,
              .formula = std::move(formula),
              .exception = std::move(exception),
              .every_time = row.number(f.n_dxs) == 1,
              .valor = static_cast<int>(valor)};
    // The fixed width keeps keys apart: row 1, column 12 gives " 112" and row 11, column 2 gives
    // "11 2", where unpadded digits would both read "112".
    const std::string key = rule.repo_cod + dbf::str(rule.repo_row, 2) + dbf::str(rule.repo_col, 2);
    // A known key keeps its number and a new one gets the count so far, so numbers stay below
    // cell_count() and can index an array.
    rule.cell = cells.try_emplace(key, static_cast<uint32_t>(cells.size())).first->second;

    // The index keeps equal codes together, so each code's rules are one range.
    const std::string_view code = dbf::trim_right(row.text(f.codigo));
    // A change of code opens a new range at the position this rule is about to take, so this must
    // come before the push_back.
    if (codes.empty() || codes.back().code != code) codes.push_back({std::string(code), set.rules_.size(), 0});
    ++codes.back().count;
    set.rules_.push_back(std::move(rule));
  }
  set.cell_count_ = cells.size();
  set.index_codes(codes);
  return set;
}

size_t RuleSet::hash(std::string_view code) {
  uint64_t h = 14695981039346656037ull;
  // The cast keeps the hash the same whether char is signed or not.
  for (const char c : code) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<size_t>(h);
}

void RuleSet::index_codes(const std::vector<CodeRules>& codes) {
  // The smallest power of two that is at least twice the number of codes: 3 codes give 8 places,
  // no codes give 1. At least one place is thus free, which is what ends a search.
  size_t size = 1;
  while (size < 2 * codes.size()) size *= 2;
  by_code_.assign(size, CodeRules{});
  for (const CodeRules& c : codes) {
    // With a power of two the mask acts as a remainder, and a taken last place leads on to place
    // 0.
    size_t i = hash(c.code) & (size - 1);
    while (by_code_[i].count != 0) i = (i + 1) & (size - 1);
    by_code_[i] = c;
  }
}

std::span<const Rule> RuleSet::rules_of(std::string_view code) const {
  // A set that was not loaded has no places; the mask below would wrap around to the largest
  // size_t.
  if (by_code_.empty()) return {};
  code = dbf::trim_right(code);
  const size_t mask = by_code_.size() - 1;
  for (size_t i = hash(code) & mask;; i = (i + 1) & mask) {
    const CodeRules& c = by_code_[i];
    // Places are never freed, so a free one on the path proves that the code was not stored.
    if (c.count == 0) return {};
    if (c.code == code) return std::span<const Rule>(rules_).subspan(c.first, c.count);
  }
}

}  // namespace vok::talvero
