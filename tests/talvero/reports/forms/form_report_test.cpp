// The form reports r_form and r_bucal_fto end to end: definition tables and rule cells of a
// year to the written workbook, read back by an independent reader.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "talvero/reports/forms/r_bucal_fto.h"
#include "talvero/reports/forms/r_form.h"
#include "tests/support/register_builder.h"
#include "tests/talvero/reports/report_test.h"

namespace vok::talvero::testing {
namespace {

using dbf::FieldDef;
using fixtures::rec;

constexpr std::string_view kNumberFormat = "fmt=_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"??_ ;_ @_ ";

// The one sheet of the workbook, with the names of every sheet.
struct Listing : SheetListing {
  std::vector<std::string> sheets;
};

// The definition tables of Datos, as "|" rows.
struct Definition {
  std::vector<std::string> reporte;   // repo_cod|repo_desc|repo_flags
  std::vector<std::string> grup_000;  // repo_cod|grup_id|descrip
  std::vector<std::string> item_000;  // repo_cod|descrip
};

std::string rule_cell(std::string_view code, int row, int column, double value, std::string_view fecha = "2019-03-02") {
  std::ostringstream s;
  s << "cod_estab=000000001 fecha=" << fecha << " repo_cod=" << code << " repo_row=" << row << " repo_col=" << column
    << " repo_valor=" << value;
  return s.str();
}

class FormReportTest : public ReportTest {
 protected:
  void write_definition(const Definition& d) {
    fixtures::write_table(folder.datos() / "reporte.dbf",
                          {FieldDef::character("repo_cod", 6), FieldDef::character("repo_desc", 80),
                           FieldDef::character("repo_flags", 30)},
                          d.reporte);
    write_indexed(folder.datos() / "grup_000.dbf",
                  {FieldDef::character("repo_cod", 6), FieldDef::character("grup_id", 7),
                   FieldDef::character("descrip", 40)},
                  d.grup_000, "repo_cod+grup_id");
    fixtures::write_table(folder.datos() / "item_000.dbf",
                          {FieldDef::character("repo_cod", 6), FieldDef::character("descrip", 100)}, d.item_000);
  }

  void write_rule_cells(int year, const std::vector<std::string>& rows) {
    std::vector<fixtures::Line> lines;
    for (const std::string& r : rows) lines.push_back(rec(r));
    std::filesystem::create_directories(folder.year_folder(year));
    fixtures::write_year_table(folder.year_folder(year), "for", year, lines);
  }

  Listing run(const std::function<void(Session&, std::string_view)>& report, std::string_view code) {
    report(folder.session, code);
    const std::vector<SheetListing> sheets = written();
    Listing book{sheets.empty() ? SheetListing{} : sheets.front()};
    book.sheets = sheet_names(sheets);
    return book;
  }
};

// One sub-form with a label column and one column of two caption lines, and one item.
const Definition kMetals{
    {"2|estrategias sanitarias|", "212|Metales pesados|", "21201|CASOS DE INTOXICACION|"},
    {"21201|000|METAL", "21201|001|CASOS", "21201|00101|NIÑO"},
    {"21201|  Plomo  "}};

TEST_F(FormReportTest, WritesTheHeaderTheSubFormItsCountAndItsFrame) {
  write_definition(kMetals);
  // A rule whose code stood in slots 1 and 3 of one record, and a record outside the period.
  write_rule_cells(2019, {rule_cell("21201", 1, 2, 1), rule_cell("21201", 1, 2, 1),
                          rule_cell("21201", 1, 2, 1, "2019-04-01")});
  const Listing book = run(r_form, "212");

  EXPECT_EQ(book.sheets, std::vector<std::string>{"Hoja1"});
  EXPECT_TRUE(book.has("B1", "font=Ariel") && book.has("B1", "size=9"));
  EXPECT_EQ(book.value("B1"), "s:'Entidad:'");
  EXPECT_EQ(book.value("B2"), "s:'Periodo:'");
  EXPECT_EQ(book.value("B3"), "s:'Reportes:'");
  EXPECT_EQ(book.value("C1"), "s:'CS UNO'");
  EXPECT_EQ(book.value("C2"), "s:'01-31 MARZO 2019'");
  EXPECT_EQ(book.value("C3"), "s:'ESTRATEGIAS SANITARIAS ... METALES PESADOS'");
  EXPECT_EQ(book.value("C4"), "s:'Edad Según ETAPAS DE VIDA /  Ambito : TODOS LOS EE.SS ; '");
  for (const char* cell : {"C1", "C2", "C3"}) EXPECT_TRUE(book.has(cell, "bold")) << cell;
  EXPECT_FALSE(book.has("C4", "bold"));

  // Base row 8: title in 5, captions in 6 and 7, the item in 9, the frame down to 10.
  EXPECT_EQ(book.value("A5"), "s:'CASOS DE INTOXICACION'");
  EXPECT_TRUE(book.has("A5", "bold"));
  EXPECT_EQ(book.value("B6"), "s:'METAL'");
  EXPECT_EQ(book.value("C6"), "s:'CASOS'");
  EXPECT_EQ(book.value("C7"), "s:'NIÑO'");
  EXPECT_EQ(book.merges, std::vector<std::string>{"B6:B7"});
  EXPECT_EQ(book.value("B9"), "s:'Plomo'");
  EXPECT_EQ(book.value("C9"), "n:2");
  EXPECT_TRUE(book.has("C9", std::string(kNumberFormat)));
  EXPECT_TRUE(book.has("B9", "indent=1"));

  for (const char* prop : {"left=medium", "top=medium", "fill=3366FF", "color=FFFFFF", "h=center", "v=center"})
    EXPECT_TRUE(book.has("B6", prop)) << prop;
  EXPECT_TRUE(book.has("C6", "bottom=dotted"));
  EXPECT_TRUE(book.has("C7", "bottom=thin"));
  EXPECT_TRUE(book.has("C7", "right=medium"));
  EXPECT_TRUE(book.has("B9", "right=dotted"));
  EXPECT_FALSE(book.has("B9", "bottom=thin"));
  EXPECT_TRUE(book.has("B10", "bottom=medium"));
  EXPECT_FALSE(book.values.contains("A11"));

  ASSERT_GE(book.columns.size(), 3u);
  EXPECT_TRUE(book.columns[0].starts_with("A:A width=1.")) << book.columns[0];
  EXPECT_TRUE(book.columns[1].starts_with("B:B width=40.")) << book.columns[1];
  EXPECT_TRUE(book.columns[2].starts_with("C:Q width=9.")) << book.columns[2];
  EXPECT_EQ(folder.ui.statuses, (std::vector<std::string>{"Espere un momento ...", "Listo...."}));
  EXPECT_FALSE(folder.session.areas.area_of("ladata"));
}

// Where a sub-form's rows go: its base row is g + 7·k, its title one row higher with two
// caption lines than with one.
TEST_F(FormReportTest, PlacesEachSubFormByItsBaseRowAndItsCaptionLines) {
  write_definition({{"2|ESTRATEGIAS|", "212|METALES|", "21201|PRIMERO|", "21202|SEGUNDO|"},
                    {"21201|000|METAL", "21201|001|TOTAL", "21201|002|EDAD", "21201|00201|NIÑO", "21201|00202|JOVEN",
                     "21201|00203|ADULTO", "21202|000|DOSAJE", "21202|001|CASOS", "21202|0010101|NO CUENTA",
                     "21202|002|CONTROLES"},
                    {"21201|Plomo", "21201|Mercurio", "21202|Dosaje"}});
  write_rule_cells(2019, {rule_cell("21201", 2, 5, 4), rule_cell("21202", 1, 3, 7)});
  const Listing book = run(r_form, "212");

  // 21201: two lines, b = 8; a caption over three sub-captions, and a caption alone.
  EXPECT_EQ(book.value("A5"), "s:'PRIMERO'");
  EXPECT_EQ(book.value("C6"), "s:'TOTAL'");
  EXPECT_EQ(book.value("D6"), "s:'EDAD'");
  EXPECT_EQ(book.value("E6"), "");
  EXPECT_EQ(book.value("D7"), "s:'NIÑO'");
  EXPECT_EQ(book.value("E7"), "s:'JOVEN'");
  EXPECT_EQ(book.value("F7"), "s:'ADULTO'");
  EXPECT_EQ(book.value("B10"), "s:'Mercurio'");
  EXPECT_EQ(book.value("E10"), "n:0");
  EXPECT_EQ(book.value("F10"), "n:4");
  // 21202: one line (its 7-character row adds nothing), b = 3 + 14.
  EXPECT_EQ(book.value("A15"), "s:'SEGUNDO'");
  EXPECT_EQ(book.value("A14"), "");
  EXPECT_EQ(book.value("B16"), "s:'DOSAJE'");
  EXPECT_EQ(book.value("C16"), "s:'CASOS'");
  EXPECT_EQ(book.value("D16"), "s:'CONTROLES'");
  EXPECT_EQ(book.value("B18"), "s:'Dosaje'");
  EXPECT_EQ(book.value("D18"), "n:7");
  EXPECT_TRUE(book.has("B16", "top=medium"));
  EXPECT_TRUE(book.has("B16", "fill=3366FF"));
  EXPECT_TRUE(book.has("B19", "bottom=medium"));
  EXPECT_EQ(book.merges, (std::vector<std::string>{"B6:B7", "C6:C7", "D6:F6"}));
}

struct TotalsCase {
  std::string flags;
  std::map<std::string, std::string> cells;  // expected values
};

// Four items and four counter columns (C to F in rows 9 to 12), cell (i, j) counted
// 10·i + j; one caption line.
TEST_F(FormReportTest, WritesTheTotalsTheFlagsAskFor) {
  const std::vector<TotalsCase> cases = {
      {"R1,C1,",
       {{"C9", "f:=SUM(D9:F9) -> 306"}, {"D9", "f:=SUM(D10:D12) -> 99"}, {"F9", "f:=SUM(F10:F12) -> 105"},
        {"C10", "f:=SUM(D10:F10) -> 72"}, {"D10", "n:23"}}},
      {"R1T-1,RN,", {{"C9", "f:=SUM(C10:C11) -> 54"}, {"C12", "n:42"}}},
      {"RN,", {{"C12", "f:=SUM(C9:C11) -> 66"}, {"C9", "n:12"}}},
      {"CN,", {{"F9", "f:=SUM(C9:E9) -> 39"}}},
      {"CN-1,", {{"E9", "f:=SUM(C9:D9) -> 25"}, {"F9", "n:15"}}},
      {"C1T-1,", {{"C9", "f:=SUM(D9:E9) -> 27"}, {"F9", "n:15"}}},
      {"C1T-2,", {{"C12", "f:=SUM(D12:D12) -> 43"}}},
      {"", {{"C9", "n:12"}, {"F12", "n:45"}}},
  };
  std::vector<std::string> cells;
  for (int i = 1; i <= 4; ++i)
    for (int j = 2; j <= 5; ++j) cells.push_back(rule_cell("21201", i, j, 10 * i + j));
  write_rule_cells(2019, cells);
  for (const TotalsCase& c : cases) {
    write_definition({{"21201|TOTALES|" + c.flags},
                      {"21201|000|FILA", "21201|001|A", "21201|002|B", "21201|003|C", "21201|004|D"},
                      {"21201|uno", "21201|dos", "21201|tres", "21201|cuatro"}});
    const Listing book = run(r_form, "212");
    for (const auto& [cell, value] : c.cells) EXPECT_EQ(book.value(cell), value) << c.flags << " " << cell;
  }
}

// Rule cells of a code that reporte does not hold, outside their sub-form, or of the next
// year of the period count nowhere.
TEST_F(FormReportTest, CountsOnlyTheRuleCellsOfItsSubFormsInTheStartYear) {
  write_definition(kMetals);
  folder.set_period(dbf::Date::from_ymd(2019, 12, 1), dbf::Date::from_ymd(2020, 1, 31));
  write_rule_cells(2019, {rule_cell("21201", 1, 2, 1.5, "2019-12-05"), rule_cell("212011", 1, 2, 2, "2019-12-05"),
                          rule_cell("21299", 1, 2, 100, "2019-12-05"), rule_cell("21201", 2, 2, 100, "2019-12-05"),
                          rule_cell("21201", 1, 3, 100, "2019-12-05"), rule_cell("21201", 1, 1, 100, "2019-12-05")});
  write_rule_cells(2020, {rule_cell("21201", 1, 2, 100, "2020-01-10")});
  const Listing book = run(r_form, "212");
  EXPECT_EQ(book.value("C9"), "n:3.5");  // its own code and the one it begins
  EXPECT_EQ(book.value("D9"), "");
}

TEST_F(FormReportTest, AMissingRuleCellTableEndsWithoutAWorkbook) {
  write_definition(kMetals);
  r_form(folder.session, "212");
  EXPECT_EQ(folder.ui.statuses,
            (std::vector<std::string>{"Espere un momento ...", "El Año 2019, no ha sido importado ni procesado"}));
  EXPECT_FALSE(std::filesystem::exists(out()));
  for (const char* alias : {"reporte", "grup_000", "item_000", "establec"})
    EXPECT_FALSE(folder.session.areas.area_of(alias)) << alias;
}

struct VariantCase {
  std::function<void(Session&, std::string_view)> report;
  std::string code;
  std::string report_line;
  std::string title;  // of the first sub-form, in A5
  std::string count;  // in C9
};

// The four-character variant reads six-character sub-forms; a group without sub-forms
// gives the header alone.
TEST_F(FormReportTest, TheFourCharacterVariantReadsSixCharacterSubForms) {
  write_definition({{"2|ESTRATEGIAS|", "209|SALUD BUCAL|", "20901|MORBILIDAD|", "209A|SALUD BUCAL - PROCEDIMIENTOS|",
                     "209A01|PROCEDIMIENTOS|"},
                    {"20901|000|DX", "20901|001|TOTAL", "20901|00101|X", "209A01|000|PROC", "209A01|001|TOTAL",
                     "209A01|00101|X"},
                    {"20901|Caries", "209A01|Sellantes"}});
  write_rule_cells(2019, {rule_cell("20901", 1, 2, 3), rule_cell("209A01", 1, 2, 5)});
  const std::vector<VariantCase> cases = {
      {r_bucal_fto, "209A", "ESTRATEGIAS ... SALUD BUCAL - PROCEDIMIENTOS", "s:'PROCEDIMIENTOS'", "n:5"},
      {r_form, "209", "ESTRATEGIAS ... SALUD BUCAL", "s:'MORBILIDAD'", "n:3"},
      {r_form, "999", " ... ", "", ""},
  };
  for (const VariantCase& c : cases) {
    const Listing book = run(c.report, c.code);
    EXPECT_EQ(book.value("C3"), "s:'" + c.report_line + "'") << c.code;
    EXPECT_EQ(book.value("A5"), c.title) << c.code;
    EXPECT_EQ(book.value("C9"), c.count) << c.code;
    EXPECT_EQ(book.value("A12"), "") << c.code;
  }
}

}  // namespace
}  // namespace vok::talvero::testing
