/*
 * Checks how a report's definition tables become an array of titles, column headings and zeroed
 * rows, and how such an array is written to a report table. write_definition supplies a report
 * whose headings nest three levels deep, and ReDimArray lays it out. TablaRepo creates the empty
 * table and returns its path, which SetInTable then needs in order to fill it.
 */
#include "talvero/framework/report_array.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/dbf/compare.h"
#include "program_folder.h"
#include "talvero/framework/report_table.h"
#include "tests/support/register_builder.h"

namespace vok::talvero {
namespace {

using dbf::FieldDef;

// Gives the text a heading has over a number of columns. resize also cuts a text that is longer
// than the space.
std::string pad(std::string_view text, size_t columns) {
  std::string out(text);
  out.resize(columns * ReportArray::kColumnWidth, ' ');
  return out;
}

// Report 21201: a group EDAD over MENORES (M, F) and ADULTOS, and a group TOTAL whose
// caption is wider than its column; rows of neighbouring codes must not count.
void write_definition(const testing::ProgramFolder& folder) {
  fixtures::write_table(folder.datos() / "reporte.dbf",
                        {FieldDef::character("repo_cod", 6), FieldDef::character("repo_desc", 60)},
                        {"21|OTRA FAMILIA", "2|ESTRATEGIAS SANITARIAS", "21201| ATENDIDOS POR METALES "});
  // The rows are written out of order and the index on repo_cod+grup_id puts them in sequence.
  // Each two further digits of grup_id go one level down: 001 is EDAD, 00101 MENORES and 0010101
  // M. The four digits of 0030 fit no level.
  testing::write_indexed(
      folder.datos() / "grup_000.dbf",
      {FieldDef::character("repo_cod", 6), FieldDef::character("grup_id", 7), FieldDef::character("descrip", 40)},
      {"21201|002|TOTAL GENERAL", "21201|00102|ADULTOS", "21201|0010101|M", "21201|001|EDAD", "21201|0030|NO CUENTA",
       "21201|00101|MENORES", "21201|0010102|F", "212011|001|OTRO", "2120|001|OTRO", "21202|001|OTRO"},
      "repo_cod+grup_id");
  fixtures::write_table(folder.datos() / "item_000.dbf",
                        {FieldDef::character("repo_cod", 6), FieldDef::character("descrip", 80)},
                        {"21201|  CON PLOMO", "21202|OTRO", "21201|CON MERCURIO  "});
}

TEST(ReDimArray, LaysOutTitlesHeadingsAndZeroedRows) {
  testing::ProgramFolder folder;
  write_definition(folder);

  const ReportArray array = ReDimArray(folder.session, "21201");
  EXPECT_EQ(array.title1, "ESTRATEGIAS SANITARIAS");
  EXPECT_EQ(array.title2, "ATENDIDOS POR METALES");
  // The columns are the groups with nothing below them: M, F, ADULTOS and TOTAL GENERAL.
  EXPECT_EQ(array.columns, 4);
  // EDAD spans the three columns below it, while TOTAL GENERAL has a single column and is cut to
  // its ten characters.
  EXPECT_EQ(array.headings[0], pad("EDAD", 3) + "TOTAL GENE");
  EXPECT_EQ(array.headings[1], pad("MENORES", 2) + pad("ADULTOS", 1) + pad("", 1));
  EXPECT_EQ(array.headings[2], pad("M", 1) + pad("F", 1) + pad("", 2));
  ASSERT_EQ(array.rows.size(), 2u);
  EXPECT_EQ(array.rows[0].label, "CON PLOMO");
  EXPECT_EQ(array.rows[1].label, "CON MERCURIO");
  EXPECT_EQ(array.rows[1].codigo, "21201");
  EXPECT_EQ(array.rows[1].cells, std::vector<double>(4, 0.0));
  // The three definition tables must be closed again once the array is built.
  for (const char* alias : {"reporte", "grup_000", "item_000"}) EXPECT_FALSE(folder.session.areas.area_of(alias));
}

TEST(ReDimArray, UnknownReportGivesEmptyLayout) {
  testing::ProgramFolder folder;
  write_definition(folder);
  const ReportArray array = ReDimArray(folder.session, "99999");
  EXPECT_EQ(array.title1, "");
  EXPECT_EQ(array.columns, 0);
  EXPECT_EQ(array.headings[0], "");
  EXPECT_TRUE(array.rows.empty());
}

TEST(TablaRepo, CreatesTheReportTableUnderATemporaryNameAndSetInTableFillsIt) {
  testing::ProgramFolder folder;
  const std::filesystem::path name = TablaRepo(folder.session.state);
  EXPECT_EQ(name.parent_path(), folder.root() / "Temp");
  {
    // The inner block ends this table's life before SetInTable opens the same file for writing.
    const dbf::Table table = dbf::Table::open(name, dbf::Access::ReadOnly);
    // Three leading fields and COL01 to COL18.
    ASSERT_EQ(table.fields().size(), 21u);
    EXPECT_EQ(table.fields()[0], FieldDef::character("CODIGO", 6));
    EXPECT_EQ(table.fields()[1], FieldDef::character("DESC1", 80));
    EXPECT_EQ(table.fields()[2], FieldDef::character("SEXO", 1));
    EXPECT_EQ(table.fields()[3], FieldDef::numeric("COL01", 10, 0));
    EXPECT_EQ(table.fields()[20], FieldDef::numeric("COL18", 10, 0));
    EXPECT_EQ(table.record_count(), 0u);
  }

  ReportArray array;
  array.columns = 2;
  array.rows = {{"21201", "CON PLOMO", {0, 0}}, {"21201", "CON MERCURIO", {0, 7}}};
  SetInTable(name, array);
  const dbf::Table table = dbf::Table::open(name, dbf::Access::ReadOnly);
  ASSERT_EQ(table.record_count(), 2u);
  const dbf::Row second = table.row(1);
  EXPECT_EQ(dbf::trim(second.text(table.field("codigo"))), "21201");
  EXPECT_EQ(dbf::trim(second.text(table.field("desc1"))), "CON MERCURIO");
  EXPECT_EQ(second.integer(table.field("col01")), 0);
  EXPECT_EQ(second.integer(table.field("col02")), 7);
  // Read as raw text, because a column beyond array.columns stays blank, which a numeric read
  // might not tell from zero.
  EXPECT_EQ(dbf::trim(second.raw(table.field("col03"))), "");
}

TEST(SetInTable, RefusesMoreColumnsThanTheTableHolds) {
  testing::ProgramFolder folder;
  const std::filesystem::path name = TablaRepo(folder.session.state);
  ReportArray array;
  array.columns = kReportTableColumns + 1;
  array.rows = {{"21201", "FILA", std::vector<double>(kReportTableColumns + 1, 0.0)}};
  EXPECT_THROW(SetInTable(name, array), std::invalid_argument);
  // The width is refused before a row is added, so the table remains empty.
  EXPECT_EQ(dbf::Table::open(name, dbf::Access::ReadOnly).record_count(), 0u);
}

}  // namespace
}  // namespace vok::talvero
