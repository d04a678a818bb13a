#pragma once
// SSR_validacion: the rule procedures of the family-planning and eye-health checks. Each
// judges one code of one record against the rows a rule table holds for it and gives at
// most one error: number and text. The procedures are one look-up driven by a table with
// one line per procedure (rows taken, row applies, row fails, error number and text).
//
// The record is read through a RuleRecord, built once per record without allocation: its
// coded-item string, with ":-)" standing for a blank lab (in memory only: nothing written
// carries the placeholder), its encoded age and its eye-care flag.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/checks/rule_record.h"

namespace vok::quilmaro {


// What the rule procedures read of one record.
class RuleRecord {
 public:
  // The handles of the fields a RuleRecord is built from, in one table's layout.
  struct Fields {
    explicit Fields(const dbf::Table& table);
    RuleRecordFields items;
    dbf::Field sexo;
  };

  // Builds the values of `row`.
  void fill(const dbf::Row& row, const Fields& fields);

  // The coded-item string: for slot k the type (1), ";", the code (6), ";", the lab (3), the
  // slots joined by ";"; a blank lab reads ":-)".
  std::string_view lcodigost() const { return items_.text(); }
  int64_t ledad() const { return ledad_; }
  char sexo() const { return sexo_; }
  // The first slot (1 to 6) whose code is exactly the six-character `code`; 0 when none.
  int slot_of(std::string_view code) const;
  // Slot k's parts in the coded-item string, 1 <= k <= 6: type (1), code (6), lab (3).
  std::string_view type(int k) const { return part(k, 0, 1); }
  std::string_view code(int k) const { return part(k, 2, 6); }
  std::string_view lab(int k) const { return part(k, 9, 3); }
  // True when some slot's code is exactly the six-character `code`.
  bool holds(std::string_view code) const { return slot_of(code) != 0; }

 private:
  std::string_view part(int k, size_t offset, size_t length) const {
    return lcodigost().substr(13 * static_cast<size_t>(k - 1) + offset, length);
  }

  CodedItems items_;
  int64_t ledad_ = 0;
  char sexo_ = ' ';
};

// One row of a rule table as the procedures read it; texts as stored, fields the table
// lacks blank or 0.
struct RuleRow {
  std::string cod_ant, codigo, sx, td, est, comentario, lab, sig_lab;
  int64_t edad_min = 0, edad_max = 0, sw = 0;
  std::string lab_without_blanks;  // lab with every blank removed
  std::string inactive_text;       // "Inactivo." and comentario, cut to the error text's width
  std::string comment_text;        // comentario cut to the error text's width
  bool operator==(const RuleRow&) const = default;
};

// A rule table, loaded once per check and indexed by code.
class RuleTable {
 public:
  // Reads the table at `path`. Throws dbf::TableError when the table is missing or lacks
  // one of `fields_read`.
  static RuleTable load(const std::filesystem::path& path, std::span<const std::string_view> fields_read);

  // The rows whose cod_ant is `code` (both without trailing blanks), in table order.
  std::span<const uint32_t> rows_of(std::string_view code) const { return find(by_cod_ant_, code); }
  // The rows whose codigo is `code`, in table order.
  std::span<const uint32_t> rows_with_codigo(std::string_view code) const { return find(by_codigo_, code); }
  const RuleRow& row(uint32_t i) const { return rows_[i]; }
  // The same rows (the indexes follow from them).
  bool operator==(const RuleTable& other) const { return rows_ == other.rows_; }

 private:
  using Index = std::unordered_map<std::string, std::vector<uint32_t>>;
  static std::span<const uint32_t> find(const Index& index, std::string_view code);

  std::vector<RuleRow> rows_;
  Index by_cod_ant_, by_codigo_;
};

// The 21 procedures of the library, by their names.
enum class RuleProcedure {
  ESN_modulo_edad,
  ESN_modulo_sexo,
  ESN_modulo_tip_dx,
  ESN_modulo_inactivo,
  ESN_modulo_edad_1_lab,
  ESN_modulo_1_lab,
  ESN_modulo_mixto_1_lab,
  ESN_modulo_2_lab_p1_Lab2,
  ESN_modulo_2_lab_p2_Lab1,
  ESN_modulo_2_lab_p3_Lab1_Lab2,
  ESN_modulo_2_lab_p4_Edad_Lab1_Lab2,
  ESN_modulo_2_lab_p5_Edad,
  ESN_modulo_2_lab_p6_Edad_Lab2,
  ESN_modulo_2_lab_p7_Edad_Lab1,
  ESN_modulo_SW_codigo_unico1,
  ESN_modulo_SW_codigo_unico1_1,
  ESN_modulo_SW_codigo_unico2,
  ESN_modulo_SW_Reemplazar_lab,
  ESN_modulo_SW_Codigo_antiguo,
  MP_Codigo_Unico,  // in the library; no check calls it
  SO_Lab1_Numerico,
};

// The error a procedure found: num_error 0 when none. tip_error is CP1252, at most 55
// characters, and lives as long as the rule table.
struct RuleError {
  int num_error = 0;
  std::string_view tip_error;
  explicit operator bool() const { return num_error != 0; }
};

// The procedure's name as the library spells it.
std::string_view rule_procedure_name(RuleProcedure procedure);
// The error number the procedure gives.
int rule_error_number(RuleProcedure procedure);

// Runs `procedure` for the six-character `code` at `slot` (1 to 6, its first occurrence in
// `record`) against `table`: takes the code's rows, skips those that don't apply; the first
// passing row ends the look-up without error; when rows applied and none passed, the error,
// its text from the last failing row where the text depends on the row. No rows, no error.
RuleError run_rule(RuleProcedure procedure, const RuleTable& table, std::string_view code, const RuleRecord& record,
                   int slot);

}  // namespace vok::quilmaro
