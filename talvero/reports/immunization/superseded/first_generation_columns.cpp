#include "talvero/reports/immunization/superseded/first_generation_columns.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/workbook/cell_reference.h"
#include "rule_tables/first_generation.h"
#include "talvero/reports/immunization/superseded/superseded_form.h"

namespace vok::talvero {

workbook::CellRange heading_range(std::string_view range) {
  const size_t colon = range.find(':');
  const auto first = workbook::parse_cell_reference(range.substr(0, colon));
  const auto last = colon == std::string_view::npos ? first : workbook::parse_cell_reference(range.substr(colon + 1));
  if (!first || !last) throw std::invalid_argument(fmt::format("no range: {}", range));
  return {first->row, first->column, last->row, last->column};
}

void write_first_generation_heading(workbook::Sheet& sheet) {
  for (const HeadingCaption& caption : kFirstGenerationCaptions) {
    const workbook::CellRange r = heading_range(caption.range);
    sheet.set_text(r.first_row, r.first_column, caption.text);
    if (r.first_row != r.last_row || r.first_column != r.last_column) sheet.merge(r);
  }
  for (const FirstGenerationColumn& c : kFirstGenerationColumns)
    sheet.set_text(9, heading_range(fmt::format("{}9", c.column)).first_column, c.dose);
}

const RulePlan& first_generation_plan() {
  static const RulePlan plan =
      superseded_plan(rule_tables::first_generation_name, rule_tables::first_generation, kFirstGenerationColumns.size());
  return plan;
}

}  // namespace vok::talvero
