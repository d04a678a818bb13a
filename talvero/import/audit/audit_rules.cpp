/*
 * Turns the rows of reglas into parsed conditions and supplies the values they are evaluated on.
 * RuleRecord lays out the fields of both month tables as a schema, and read_audit_rules() parses
 * the rule texts over that schema, so the RuleRecord has to exist first. After that, a read()
 * fills the values for one record and its page, at the positions the schema gave out.
 */
#include "talvero/import/audit/audit_rules.h"

#include <fmt/format.h>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"

namespace vok::talvero {
namespace {

expr::Type value_type(char field_type) {
  switch (field_type) {
    case dbf::type::Numeric:
    case dbf::type::Float: return expr::Type::Number;
    case dbf::type::Logical: return expr::Type::Logical;
    default: return expr::Type::Text;
  }
}

}  // namespace

std::string RuleRefusal::message() const {
  return fmt::format("La regla de la fila {} de reglas no se puede aplicar: {} ({})", row, text, why);
}

RuleRecord::RuleRecord(const dbf::Table& records, const dbf::Table& pages) {
  schema_.offer_text_functions();
  for (const auto& [table, alias, page] : {std::tuple(&records, "voka", false), std::tuple(&pages, "vok1", true)}) {
    for (size_t i = 0; i < table->fields().size(); ++i) {
      const dbf::Field f = table->field(i);
      const std::string name = dbf::to_utf8(table->fields()[i].name, dbf::Codepage::CP1252);
      const expr::Type type = value_type(f.type);
      const size_t index = schema_.add(fmt::format("{}.{}", alias, name), type);
      // Only the record's fields get a bare name as well, so a name that both tables have, written
      // without an alias, means the record's field.
      if (!page) schema_.add_name(name, index);
      sources_.push_back({f, index, type, page});
    }
  }
  values_.resize(schema_.size());
}

void RuleRecord::read(const dbf::Row& record, const dbf::Row* page) {
  for (const Source& s : sources_) {
    expr::Value& v = values_[s.value];
    if (s.page && page == nullptr) {
      // Clears what the previous record's page left here, since values_ is reused from one call to
      // the next.
      v = {};
      continue;
    }
    const dbf::Row& row = s.page ? *page : record;
    const std::string_view raw = row.raw(s.field);
    switch (s.type) {
      case expr::Type::Text: v = expr::Value::of_text(raw); break;
      case expr::Type::Number: v = expr::Value::of_number(dbf::is_blank(raw) ? 0 : dbf::parse_number(raw)); break;
      case expr::Type::Logical: v = expr::Value::of_logical(row.logical(s.field)); break;
    }
  }
}

AuditRules read_audit_rules(const dbf::Table& reglas, const expr::Schema& schema, dbf::Codepage month_codepage) {
  AuditRules out;
  const dbf::Field tipo = reglas.field("tipo"), regla = reglas.field("regla"), error = reglas.field("error");
  uint32_t row_number = 0;
  reglas.scan([&](const dbf::Row& row) {
    ++row_number;
    // Rules parsed before a refusal stay in out.rules, so a caller has to look at out.refusal
    // first. The row number is raised before this test and so counts rows of other kinds too.
    if (out.refusal || dbf::trim(row.raw(tipo)) != "F") return;
    const std::string text = dbf::to_utf8(dbf::trim(row.raw(regla)), reglas.codepage());
    try {
      expr::Expression condition = expr::Expression::parse(text, schema);
      if (condition.type() != expr::Type::Logical) {
        out.refusal = RuleRefusal{row_number, text, "no es una condición"};
        return;
      }
      const std::string observation = dbf::to_utf8(dbf::trim_right(row.raw(error)), reglas.codepage());
      // Converted once here, so that the observation table can take the bytes as they are.
      out.rules.push_back({std::move(condition), dbf::from_utf8(observation, month_codepage)});
    } catch (const expr::ParseError& e) {
      out.refusal = RuleRefusal{row_number, text, e.what()};
    }
  });
  return out;
}

}  // namespace vok::talvero
