// The family-planning module's sheet from the rule-cell table: its header cells and sheet
// counter, and the eight cells it reads from the grid of the sub-forms of group 205.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/workbook/xlsx_writer.h"
#include "talvero/reports/programmes/sexual_reproductive/r_planif_fto.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using dbf::FieldDef;

std::string rule_cell(std::string_view code, int row, int column, double value) {
  std::ostringstream s;
  s << "cod_estab=000000001 fecha=2019-03-02 repo_cod=" << code << " repo_row=" << row << " repo_col=" << column
    << " repo_valor=" << value;
  return s.str();
}

class FamilyPlanningArraySheetTest : public ReportTest {
 protected:
  // Sub-form 20501 of three items and `columns` columns (label column included), then
  // 20502 of one item and nine columns; 2050 and 205011 are no sub-forms of the group.
  void write_definition(int columns) {
    fixtures::write_table(folder.datos() / "reporte.dbf",
                          {FieldDef::character("repo_cod", 6), FieldDef::character("repo_desc", 80),
                           FieldDef::character("repo_flags", 30)},
                          {"2|estrategias|", "205|Planificacion familiar|", "20501|METODOS|", "2050|OTRO|",
                           "205011|OTRO|", "20502|OTROS|", "21201|METALES|"});
    std::vector<std::string> groups = {"20501|000|ITEM"}, items = {"20501|uno", "20501|dos", "20501|tres"};
    for (int c = 2; c <= columns; ++c) groups.push_back("20501|" + fmt_id(c) + "|C" + std::to_string(c));
    groups.push_back("20502|000|ITEM");
    for (int c = 2; c <= 9; ++c) groups.push_back("20502|" + fmt_id(c) + "|C" + std::to_string(c));
    items.push_back("20502|cuatro");
    write_indexed(folder.datos() / "grup_000.dbf",
                  {FieldDef::character("repo_cod", 6), FieldDef::character("grup_id", 7),
                   FieldDef::character("descrip", 40)},
                  groups, "repo_cod+grup_id");
    fixtures::write_table(folder.datos() / "item_000.dbf",
                          {FieldDef::character("repo_cod", 6), FieldDef::character("descrip", 100)}, items);
    workbook::Workbook model;
    model.add_sheet("Reporte1").set_text(17, 2, "METODOS");
    std::filesystem::create_directories(folder.root() / "Plantillas");
    workbook::write_xlsx(folder.root() / "Plantillas" / "205_Reporte_Planificacion_Familiar.XLS", model);
  }
  static std::string fmt_id(int c) { return (c < 10 ? "00" : "0") + std::to_string(c); }
  void write_rule_cells(const std::vector<std::string>& rows) {
    std::vector<fixtures::Line> lines;
    for (const std::string& r : rows) lines.push_back(fixtures::rec(r));
    fixtures::write_year_table(folder.year_folder(2019), "for", 2019, lines);
  }
  // The sheet's cells, as the reader lists them, after one call.
  SheetListing call(FamilyPlanningState& state) {
    workbook::write_xlsx(out(), ArraySendExcelX(folder.session, state, "RED VILLA", "CRITERIOS"));
    return written().front();
  }
  static std::vector<std::string> eight(const SheetListing& s) {
    std::vector<std::string> v;
    for (const char* c : {"G18", "H18", "J18", "L18", "G19", "H19", "J19", "L19"}) v.push_back(s.value(c));
    return v;
  }
};

TEST_F(FamilyPlanningArraySheetTest, TheFirstCallShowsTodosAndWithoutRuleCellsEveryCellIsZero) {
  write_definition(9);
  write_rule_cells({});
  FamilyPlanningState state;
  const SheetListing first = call(state);
  EXPECT_EQ(first.value("D8"), "s:'CS UNO'");
  EXPECT_EQ(first.value("D9"), "s:'(TODOS)'");
  EXPECT_EQ(first.value("D10"), "s:'CRITERIOS'");
  EXPECT_EQ(first.value("B17"), "s:'METODOS'");
  EXPECT_EQ(eight(first), std::vector<std::string>(8, "n:0"));
  EXPECT_EQ(call(state).value("D9"), "s:'RED VILLA'");
  EXPECT_EQ(state.chojan, 2);
}

TEST_F(FamilyPlanningArraySheetTest, SumsTheGroupsRuleCellsAndLeavesOutWhatLiesOutsideTheGrid) {
  write_definition(7);  // columns 2 to 7: grid column 9 lies outside the first sub-form
  write_rule_cells({rule_cell("20501", 2, 4, 3), rule_cell("205019", 2, 4, 2),  // its first five characters
                    rule_cell("20501", 3, 7, 5), rule_cell("2050", 3, 7, 1),    // a four-character code
                    rule_cell("21201", 2, 5, 8),                                // another group
                    rule_cell("20501", 4, 4, 9), rule_cell("20501", 3, 9, 9)}); // outside the grid
  FamilyPlanningState state;
  EXPECT_EQ(eight(call(state)), (std::vector<std::string>{"n:5", "n:0", "n:0", "", "n:0", "n:0", "n:5", ""}));
}

}  // namespace
}  // namespace vok::talvero::testing
