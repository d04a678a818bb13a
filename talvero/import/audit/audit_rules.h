#pragma once
// The rules of Datos\reglas as the source-month audit applies them: each rule of kind "F"
// is a condition over one month record's fields (also written voka.<field>) and its
// page's fields (vok1.<field>), evaluated by the closed expression evaluator with its
// text functions, never run as program text. A record without a page reads blanks and 0.

#include <optional>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/expr/expression.h"

namespace vok::talvero {

struct AuditRule {
  expr::Expression condition;
  std::string error;  // the observation, in the bytes of the month table's code page
};

// A rule that can't be applied: its row in reglas (from 1), its text and why.
struct RuleRefusal {
  uint32_t row = 0;
  std::string text;
  std::string why;
  // "La regla de la fila <row> de reglas no se puede aplicar: <text> (<why>)"
  std::string message() const;
};

// The values of one record and its page, laid out as the rules' schema reads them.
class RuleRecord {
 public:
  RuleRecord(const dbf::Table& records, const dbf::Table& pages);
  const expr::Schema& schema() const { return schema_; }
  // Reads `record` and its page (none: blanks and 0). The views last until the next call
  // and while both rows live.
  void read(const dbf::Row& record, const dbf::Row* page);
  const std::vector<expr::Value>& values() const { return values_; }

 private:
  struct Source {
    dbf::Field field;
    size_t value;
    expr::Type type;
    bool page;
  };
  expr::Schema schema_;
  std::vector<Source> sources_;
  std::vector<expr::Value> values_;
};

// The rules of kind "F" of `reglas` (tipo, regla, error), in stored order, parsed over
// `schema`; the first that does not parse, or is no condition, refuses them all.
struct AuditRules {
  std::vector<AuditRule> rules;
  std::optional<RuleRefusal> refusal;
};
AuditRules read_audit_rules(const dbf::Table& reglas, const expr::Schema& schema, dbf::Codepage month_codepage);

}  // namespace vok::talvero
