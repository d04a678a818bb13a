// The source-month audit: its checks in their order, the rules of reglas, the month's
// markers, and the workbook of observations.

#include "talvero/import/audit/reglascc.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/workbook/template_reader.h"
#include "register/tables.h"
#include "talvero/import/audit/code_list.h"
#include "tests/support/file_bytes.h"
#include "tests/talvero/import/audit/audit_folder.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;
using fixtures::page;
using fixtures::rec;

// The cast keeps bytes of 0x80 and above positive where char is signed, and at(0) throws on an
// empty file instead of reading past its end.
uint8_t first_byte(const fs::path& table) { return static_cast<uint8_t>(file_bytes::read(table).at(0)); }

using testing::AuditFolder;

TEST(Audit, ChecksEverySlotInTheirOrderWithTheirTexts) {
  AuditFolder f;
  // Each record is built to fail particular checks, and its position, counted from 1, is the
  // number that begins its observations.
  const auto files = f.write_month(
      {rec("sexo=", {"DA009     "}),                                          // no sex: fails the male code
       rec("sexo=M", {"PX999     ", "DB053     "}),                           // unknown and inactive codes
       rec("sexo=M", {"P99401    ", "RU526     ", "PZ006     "}),            // only the activity in class 4
       rec("sexo=M edad=30 tip_edad=A", {"DZ001     "}),                     // too old for a child check
       rec("sexo=M fichafam=APP01 edad=30 tip_edad=A", {"DZ001     ", "R99401    "}),  // sheet exempt from age
       rec("sexo=M edad=5 tip_edad=X", {"DZ001     ", "DA009     "})},         // an unknown unit fails every bound
      {page("")});
  reglascc(f.session, "2019", "03");
  // Observations are grouped by check and not by record: sex, inactive code, activity type, age.
  // That is why record 5 comes before record 4. A code absent from the catalog, X999, gets the
  // same text as B053, which is marked inactive. Record 5 escapes the age check through its sheet
  // but not the activity check.
  EXPECT_EQ(f.observations(), (std::vector<std::string>{
                                  "1|Sexo no corresponde al Diagnóstico: A009",
                                  "2|Diagnóstico Inactivo: X999",
                                  "2|Diagnóstico Inactivo: B053",
                                  "3|Actividad con tipo de diagnóstico P ó R: 99401",
                                  "5|Actividad con tipo de diagnóstico P ó R: 99401",
                                  "4|Edad no corresponde al Diagnóstico Z001",
                                  "6|Edad no corresponde al Diagnóstico Z001",
                                  "6|Edad no corresponde al Diagnóstico A009",
                              }));
  // This shows that each step was announced, not in which order.
  for (const char* status : {"Procesando archivos de Origen", "Verificando registros Vok", "Verificando Reglas",
                             "Verificando Sexo para el Diagnóstico", "Verificando Diagnóstico Activo",
                             "Verificando Tipo de Diagnóstico en Actividades", "Verificando Edad para el Diagnóstico",
                             "Generando reporte..."})
    EXPECT_TRUE(f.said(status)) << status;
  // Both tables of the month must carry this marker once the audit is over.
  EXPECT_EQ(first_byte(files.voka), 0x04);
  EXPECT_EQ(first_byte(files.vok1), 0x04);
}

TEST(Audit, TheWorkbookCarriesTheTitleBlockAndTheFrame) {
  AuditFolder f;
  f.write_month({rec("sexo=", {"DA009     "})}, {page("")});
  reglascc(f.session, "2019", "03");
  const workbook::Workbook book = workbook::read_workbook(f.session.workbook_out);
  ASSERT_EQ(book.sheet_count(), 3u);
  // Sheets are numbered from 1, in their index as in their names.
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(book.sheet(i).name(), fmt::format("Hoja_{}", i));
  const workbook::Sheet& s = book.sheet(1);
  EXPECT_EQ(s.cell(1, 1).text, "KESTRAL - ZUMBRA");
  EXPECT_EQ(s.cell(3, 1).text, "REPORTE DE OBSERVACIONES EN EL REGISTRO VOK");
  EXPECT_EQ(s.cell(5, 1).text, "PERIODO: 03-2019");
  EXPECT_EQ(s.cell(8, 1).text, "COD_2000");
  EXPECT_EQ(s.cell(8, 33).text, "OBSERVAC");
  EXPECT_EQ(s.cell(9, 9).text, "");
  // A cell holds only the number of its style, which has to be looked up in the workbook's style
  // table.
  const auto style = [&](uint32_t r, uint32_t c) { return book.styles().style(s.cell(r, c).style); };
  EXPECT_TRUE(style(1, 1).bold);
  EXPECT_TRUE(style(8, 20).bold);
  EXPECT_FALSE(style(9, 1).bold);
  EXPECT_EQ(style(9, 1).font_name, "Tahoma");
  EXPECT_EQ(style(8, 1).top.style, workbook::BorderStyle::dotted);  // inside the two-row header band
  EXPECT_EQ(style(7, 1).top.style, workbook::BorderStyle::medium);
  EXPECT_EQ(style(9, 1).top.style, workbook::BorderStyle::medium);
  // The single observation is in row 9, so the frame closes one row below it, in row 10.
  EXPECT_EQ(style(10, 33).bottom.style, workbook::BorderStyle::medium);  // the frame's closing row
  EXPECT_EQ(style(10, 33).right.style, workbook::BorderStyle::medium);
}

TEST(Audit, NoMonthChosenMeansNoTables) {
  AuditFolder f;
  // Month 00 is what the dialog passes when no month is chosen. It is not refused as such: the
  // audit stops because the table named after it is missing.
  reglascc(f.session, "2019", "00");
  EXPECT_EQ(f.ui.statuses.back(), "No existe el archivo VOKA0019.dbf");
  EXPECT_EQ(f.ui.waits, (std::vector<int>{10}));
  EXPECT_FALSE(fs::exists(f.session.workbook_out));
}

TEST(Audit, WithoutObservationsSaysSoAndWritesNothing) {
  AuditFolder f;
  // The sex fits the code and the code is active, so no check finds anything. The user gets a box
  // and no empty workbook is left behind.
  f.write_month({rec("sexo=M", {"DA009     "})}, {page("")});
  reglascc(f.session, "2019", "03");
  ASSERT_EQ(f.ui.messages.size(), 1u);
  EXPECT_EQ(f.ui.messages[0].text, kNoObservations);
  EXPECT_EQ(f.ui.messages[0].icon, ui::Icon::Information);
  EXPECT_FALSE(fs::exists(f.session.workbook_out));
}

TEST(Audit, RulesOfKindFReadTheRecordAndItsPage) {
  AuditFolder f({"F|vok1.plaza = '99999999999' .AND. LEFT(voka.fichafam, 2) = 'HC'|PLAZA NO VALIDA",
                 "X|sexo = 'M'|NO SE APLICA", "F|EMPTY(fi)|SIN FINANCIADOR"});
  f.write_month({rec("sexo=M num_pag=1", {"DA009     "}), rec("sexo=M num_pag=2 fi=", {"DA009     "}),
                 rec("sexo=M num_pag=3", {"DA009     "})},
                {page("num_pag=1 plaza=99999999999"), page("num_pag=2 plaza=99999999999")});
  reglascc(f.session, "2019", "03");
  // Record 3 has no page with its number, so the condition on the page's plaza does not hold for
  // it. The rule of kind X would be true of all three records, yet it leaves no observation
  // because only kind F is applied. Record 2 fails two rules and is listed once for each.
  EXPECT_EQ(f.observations(),
            (std::vector<std::string>{"1|PLAZA NO VALIDA", "2|PLAZA NO VALIDA", "2|SIN FINANCIADOR"}));
}

TEST(Audit, ARuleThatDoesNotParseStopsBeforeAnyCheck) {
  // The three rules fail in different ways: an operand is missing, a field is not in the table,
  // and a function is not accepted.
  for (const char* rule : {"F|sexo = |MAL", "F|voka.sinfield = 'A'|MAL", "F|UPPER(sexo) = 'M'|MAL"}) {
    // A valid rule comes first, so the message has to name row 2, and the valid rule must not be
    // applied either.
    AuditFolder f({"F|sexo = 'F'|BIEN", rule});
    const auto files = f.write_month({rec("sexo=", {"DA009     "})}, {page("")});
    reglascc(f.session, "2019", "03");
    ASSERT_EQ(f.ui.messages.size(), 1u) << rule;
    const std::string& text = f.ui.messages[0].text;
    EXPECT_NE(text.find("fila 2 de reglas"), std::string::npos) << text;
    // Cuts the condition out of the rule, between the kind and the last bar. For the first rule
    // the last bar is at 9, so 7 characters from position 2 give "sexo = ".
    EXPECT_NE(text.find(std::string_view(rule).substr(2, std::string_view(rule).rfind('|') - 2)), std::string::npos) << text;
    EXPECT_FALSE(f.said("Verificando Reglas")) << rule;
    EXPECT_FALSE(fs::exists(f.session.workbook_out));
    // A refusal leaves the same marker in both tables as a completed audit.
    EXPECT_EQ(first_byte(files.voka), 0x04);
    EXPECT_EQ(first_byte(files.vok1), 0x04);
  }
}

TEST(Audit, AgesOnTheProgramsScale) {
  // Years count from 100, months from 50 and days from 0, so 5 gives 105, 55 and 5 and the units
  // sort by age. The two functions part on bad input: an unknown unit is 0 for the catalog but -1
  // for a record, below any bound on the scale, and a blank age in years is 100 for the catalog
  // but 0 for a record.
  const struct {
    const char* unit;
    const char* edad;
    int catalog, record;
  } cases[] = {{"A", " 5", 105, 105}, {"M", " 5", 55, 55}, {"D", " 5", 5, 5}, {"X", " 5", 0, -1}, {"A", "  ", 100, 0}};
  for (const auto& c : cases) {
    // The catalog's age is a number and the record's is text, so the blank case is passed here as
    // 0.
    EXPECT_EQ(catalog_age(c.unit, std::string_view(c.edad) == "  " ? 0 : 5), c.catalog) << c.unit << c.edad;
    EXPECT_EQ(record_age(c.unit, c.edad), c.record) << c.unit << c.edad;
  }
}

TEST(Audit, TheFirstEntryInSubcodigoOrderAnswers) {
  // The entries are given in reverse, so an answer of F shows that subcodigo decides and not the
  // position in the list.
  CodeList codes({{.subcodigo = "000002", .cod_diag = " A01", .clase = "1", .sexo = "M"},
                  {.subcodigo = "000001", .cod_diag = "A01", .clase = "7", .sexo = "F"}});
  ASSERT_NE(codes.with_sex("A01"), nullptr);
  EXPECT_EQ(codes.with_sex("A01")->sexo, "F");
  EXPECT_NE(codes.activity("A01 "), nullptr);
  // Neither entry has an age limit, so the code is held but no entry answers for ages.
  EXPECT_EQ(codes.with_age("A01"), nullptr);
  EXPECT_FALSE(codes.holds("A02"));
}

}  // namespace
}  // namespace vok::talvero
