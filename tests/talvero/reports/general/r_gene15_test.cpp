// r_gene15: the column rules through the rule test runner, and the report end to end,
// records of a year table to the written workbook read back by an independent reader.

#include "talvero/reports/general/r_gene15.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/rule_runner.h"
#include "tests/talvero/reports/general/attendance_test.h"

namespace vok::talvero::testing {
namespace {

using fixtures::rec;

// Checks the category report in two steps: its rule table alone, one record at a time, then
// r_gene15 from a written year table to the sheet it leaves. The counters col01 to col08 are the
// sheet's columns D to K, so a case of the first test can be followed into the rows of the later
// ones. In those, catalogs, settings and the year table have to be in place before r_gene15 runs,
// and the workbook is read back after it.
TEST(CategoryColumnRules, ActivitiesCountOnlyAsActivitiesAndTheRestByTheirCondition) {
  const struct {
    const char* what;
    const char* fields;
    std::vector<std::string> slots;
    fixtures::RuleTotals counts;  // the targets that are not 0
  } cases[] = {
      {"an APP sheet with a home visit", "fichafam=APP0001 establec=N", {"D99344 1  "}, {{"col06", 1}, {"col07", 1}}},
      {"a new patient's home visit", "establec=N", {"DZ001     ", "P99344    "}, {{"col06", 1}}},
      {"a continuing patient's home visit", "establec=C", {"P99344    "}, {{"col06", 1}}},
      {"an AMS sheet", "fichafam=AMS0001 establec=N", {"DZ001     "}, {}},
      {"an AAA sheet", "fichafam=AAA0001 establec=R", {"DZ001     "}, {{"col08", 1}}},
      {"an extramural record", "establec=N", {"DZ001  AE "}, {}},
      {"new", "establec=N", {"DZ001     "}, {{"col01", 1}, {"col02", 1}, {"col03", 1}}},
      {"continuing", "establec=C", {"DZ001     "}, {{"col02", 1}, {"col04", 1}}},
      {"re-entry", "establec=R", {"DZ001     "}, {{"col01", 1}, {"col02", 1}, {"col05", 1}}},
      {"another condition", "establec=X", {"DZ001     "}, {}},
      {"a longer code", "establec=N", {"D993441   "}, {{"col01", 1}, {"col02", 1}, {"col03", 1}}},
  };
  for (const auto& c : cases) {
    const fixtures::RuleTotals totals = fixtures::run_rules(r_gene15_rules(), {rec(c.fields, c.slots)});
    // The runner hands back a target even when it stays at 0, so the eight are checked before
    // nonzero drops the idle ones.
    EXPECT_EQ(totals.size(), 8u);
    EXPECT_EQ(fixtures::nonzero(totals), c.counts) << c.what;
  }
}

class Gene15Test : public AttendanceTest {
 protected:
  // Reads eleven cells, A to K. An empty cell comes as "blank", while one covered by a merge, such
  // as E7 under D7:E7, comes as an empty string.
  std::vector<std::string> row(const Listing& book, size_t sheet, int r) const {
    return book.parsed[sheet].row(r, 'K');
  }
};

// Establishments of the four categories and of type "7" in DISA 34, at national scope;
// a record of an establishment that establec lacks.
TEST_F(Gene15Test, EstablishmentsStandByCategoryThenCodeWithTheirCounts) {
  // The last field but one is the category: 1, 3, 7 and 2 against the codes 1 to 4, so the order
  // expected below (1, 4, 2, 3) cannot come from sorting by code alone.
  write_record_catalogs(folder,
                        {"000000001|HOSPITAL UNO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|1|1",
                         "000000002|PS DOS|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|3|1",
                         "000000003|OTRO TRES|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|7|1",
                         "000000004|CS CUATRO|34|02|05|LIMA SUR|RED VILLA|MR SAN JUAN|15|01|40|2|1"},
                        {"80|MESTIZO|08"}, {"00000000000|CODPSAL EN BLANCO|00"});
  write_indexed(folder.datos() / "disa.dbf", field_defs(kDisa), {"34|LIMA SUR"}, kDisa.key);
  folder.session.state.settings._vmnivel = 1;
  const std::string in = "fecha=2019-03-02 cod_estab=";
  // Establishment 4 gets two records: the re-entry raises ATENDIDO, ATENCION and REINGRESO, and
  // the new patient's home visit raises VISIT.DOM alone, leaving NUEVO at 0. The AMS sheet of
  // establishment 2 raises nothing, yet its row is still expected.
  fixtures::write_year_table(
      folder.year_folder(2019), "vok", 2019,
      {rec(in + "000000001 establec=N", {"DZ001     "}), rec(in + "000000001 fichafam=APP0001", {"D99344 1  "}),
       rec(in + "000000002 fichafam=AMS0001 establec=N", {"DZ001     "}),
       rec(in + "000000003 establec=C", {"DZ001     "}), rec(in + "000000004 establec=R", {"DZ001     "}),
       rec(in + "000000004 establec=N", {"DZ001     ", "P99344    "}),
       rec(in + "000000099 establec=N", {"DZ001     "})});
  r_gene15(folder.session, "A");
  const Listing book(read_back(out()));

  ASSERT_GE(book.sheets.size(), 1u);
  EXPECT_EQ(book.merges[0], (std::vector<std::string>{"A3:K3", "A4:K4", "A5:K5", "D7:E7", "F7:H7", "I7:K7"}));
  EXPECT_EQ(book.cells[0].at("A3"), "s:'NUMERO DE ATENDIDOS Y ATENCIONES'");
  EXPECT_EQ(book.cells[0].at("A4"), "s:'POR ESTABLECIMIENTO SEGUN CATEGORIAS'");
  EXPECT_EQ(row(book, 0, 7), (std::vector<std::string>{"blank", "blank", "blank", "s:'TOTAL'", "", "s:'ACUDEN AL SERVICIO'",
                                                       "", "", "s:'ACTIVIDADES'", "", ""}));
  EXPECT_EQ(row(book, 0, 8),
            (std::vector<std::string>{"s:'CATEGORIA'", "s:'Codigo'", "s:'ESTABLECIMIENTO'", "s:'ATENDIDO'",
                                      "s:'ATENCION'", "s:'NUEVO'", "s:'CONTINUADOR'", "s:'REINGRESO'", "s:'VISIT.DOM'",
                                      "s:'APP'", "s:'ANIMALES'"}));
  // The total is the sum of the rows under it: ATENCION is 1 + 1 + 1 + 0 + 1 = 4, while ATENDIDO
  // is 3 because the continuing patient of establishment 3 adds none. The code the catalog lacks
  // comes first, with neither category nor name; type 7 comes last with its name but no category.
  const std::vector<std::vector<std::string>> rows = {
      {"s:'TOTAL GENERAL ...'", "blank", "blank", "n:3", "n:4", "n:2", "n:1", "n:1", "n:2", "n:1", "n:0"},
      {"blank", "s:'000000099'", "blank", "n:1", "n:1", "n:1", "n:0", "n:0", "n:0", "n:0", "n:0"},
      {"s:'HOSPITALES'", "s:'000000001'", "s:'HOSPITAL UNO'", "n:1", "n:1", "n:1", "n:0", "n:0", "n:1", "n:1", "n:0"},
      {"s:'CENTROS DE SALUD'", "s:'000000004'", "s:'CS CUATRO'", "n:1", "n:1", "n:0", "n:0", "n:1", "n:1", "n:0", "n:0"},
      {"s:'PUESTOS DE SALUD'", "s:'000000002'", "s:'PS DOS'", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0", "n:0"},
      {"blank", "s:'000000003'", "s:'OTRO TRES'", "n:0", "n:1", "n:0", "n:1", "n:0", "n:0", "n:0", "n:0"},
  };
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(row(book, 0, static_cast<int>(10 + r)), rows[r]) << 10 + r;
}

TEST_F(Gene15Test, AtEstablishmentScopeTheSheetHoldsTheTotalAndTheEstablishment) {
  // A continuing patient raises ATENCION and CONTINUADOR but not ATENDIDO; with a single
  // establishment the total row and its row hold equal counts.
  fixtures::write_year_table(folder.year_folder(2019), "vok", 2019,
                             {rec("fecha=2019-03-02 cod_estab=000000001 establec=C", {"DZ001     "})});
  r_gene15(folder.session, "Z");  // the argument selects nothing
  const Listing book(read_back(out()));
  ASSERT_EQ(book.sheets, std::vector<std::string>{"0 CS UNO"});
  EXPECT_EQ(row(book, 0, 10), (std::vector<std::string>{"s:'TOTAL GENERAL ...'", "blank", "blank", "n:0", "n:1", "n:0",
                                                        "n:1", "n:0", "n:0", "n:0", "n:0"}));
  EXPECT_EQ(row(book, 0, 11), (std::vector<std::string>{"s:'CENTROS DE SALUD'", "s:'000000001'", "s:'CS UNO'", "n:0",
                                                        "n:1", "n:0", "n:1", "n:0", "n:0", "n:0", "n:0"}));
  // Row 12 must hold no third entry: B12 may be absent or blank, and either passes.
  EXPECT_FALSE(book.cells[0].contains("B12") && book.cells[0].at("B12") != "blank");
}

}  // namespace
}  // namespace vok::talvero::testing
