#pragma once
// What the tests of the block reports (non-communicable diseases, mental health, disability)
// share: a copy of the report's template with its named sheets, one record through a rule
// table, and a sheet's cells against their expected values.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/xlsx_writer.h"
#include "tests/support/register_builder.h"
#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {

// The totals that are not 0 of `rules` over one record.
inline fixtures::RuleTotals counted(std::string_view rules, const std::string& fields,
                                    const std::vector<std::string>& slots) {
  return fixtures::nonzero(fixtures::run_rules(rules, {fixtures::rec(fields, slots)}));
}

// Each cell of `sheet` reads as its value ("" for a cell the report doesn't write).
inline void expect_cells(const SheetListing& sheet, const std::map<std::string, std::string>& cells) {
  for (const auto& [cell, value] : cells) EXPECT_EQ(sheet.value(cell), value) << sheet.name << "!" << cell;
}

class BlockReportTest : public ReportTest {
 protected:
  // Plantillas\`file`: a workbook of the named empty sheets.
  void write_template(std::string_view file, std::initializer_list<const char*> sheets) {
    workbook::Workbook model;
    for (const char* name : sheets) model.add_sheet(name);
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / file, model);
  }
};

}  // namespace vok::talvero::testing
