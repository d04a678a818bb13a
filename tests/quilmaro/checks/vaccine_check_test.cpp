// The vaccine check over small months: the rows of QOTA_Errores, the rules they come from,
// and the first byte of validacion.dbf.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "quilmaro/checks/nuevas_funciones.h"
#include "quilmaro/checks/rule_record.h"
#include "quilmaro/checks/vaccine_check.h"
#include "register/marker.h"
#include "tests/quilmaro/checks/check_fixture.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;
using fixtures::rec;

// The defaulted equality lets a test compare two whole runs in one expectation. tip_error is held
// without trailing blanks, while labs keeps its text as stored, so a blank lab reads as three
// blanks and not as an empty string.
struct QotaRow {
  int64_t num_reg, numero, num_error;
  std::string tip_error;
  std::array<std::string, 6> labs;
  bool operator==(const QotaRow&) const = default;
};

// Each test writes validacion.dbf first and then calls run, which takes the records through the
// stages and gives back the rows the check wrote.
class VaccineCheckTest : public CheckStageTest {
 protected:
  // This path and validacion() name the same folder, here in Windows form for the session and
  // there as a host path under dir. Change both together, or the check looks for a table that the
  // test wrote elsewhere.
  VaccineCheckTest() {
    session.state.rutadiagnosticos = "C:\\vok_\\Tablas Diagnosticos_servicios\\";
    fs::create_directories(validacion().parent_path());
  }

  fs::path validacion() const { return dir / "vok_/Tablas Diagnosticos_servicios/validacion.dbf"; }

  // Rows "id|codigo|vacuna|tipo|min|max|lab"; the ids 1 to 28 it doesn't give hold a code no
  // record carries. The table gets the closed first byte.
  void write_validacion(std::vector<std::string> rows, bool with_lab = true) {
    // stoi stops at the first bar, so "12|90585|..." gives 12. The ids are gathered before the
    // loop below appends its fillers to the same vector.
    std::set<int> given;
    for (const std::string& row : rows) given.insert(std::stoi(row));
    // An absent id makes the check show a message, as AMissingIdIsToldOnceAndSkipped proves. The
    // fillers keep the other tests free of it.
    for (int id = 1; id <= 28; ++id)
      if (!given.contains(id)) rows.push_back(std::to_string(id) + "|XXXXXX|NINGUNA|0|0|0|");
    std::vector<FieldDef> fields = {FieldDef::numeric("id", 2), FieldDef::character("codigo", 6),
                                    FieldDef::character("vacuna", 20), FieldDef::numeric("tipo", 1),
                                    FieldDef::numeric("min", 3), FieldDef::numeric("max", 3)};
    // Without lab, the field is left out here and the loop below cuts each row at its last bar, so
    // "1|90585|BCG|1|1|61|:-),DU" becomes "1|90585|BCG|1|1|61". Cells and fields must stay equal
    // in number.
    if (with_lab) fields.push_back(FieldDef::character("lab", 30));
    for (std::string& row : rows)
      if (!with_lab) row.erase(row.rfind('|'));
    fixtures::write_table(validacion(), fields, rows);
    // This has to follow write_table, because it changes the first byte of the file just written.
    reg::FCerrar(validacion());
  }

  // The order is fixed: the records are written, the two stages build the working table from them,
  // and the check reads that table and writes QOTA_Errores. Call write_validacion before this.
  std::vector<QotaRow> run(const std::vector<fixtures::Line>& records) {
    write_vok_inic(records);
    run_both_stages();
    vaccine_check(session);
    return qota_rows();
  }

  // Rows come in table order, which the order test relies on. The table is opened again on each
  // call, so two calls around a second check read two separate results.
  std::vector<QotaRow> qota_rows() const {
    const dbf::Table t = dbf::Table::open(result_folder() / "QOTA_Errores.dbf", dbf::Access::ReadOnly);
    const dbf::Field num_reg = t.field("num_reg"), numero = t.field("numero"), num_error = t.field("num_error"),
                     tip_error = t.field("tip_error");
    std::vector<QotaRow> rows;
    t.scan([&](const dbf::Row& r) {
      QotaRow q{r.integer(num_reg), r.integer(numero), r.integer(num_error),
                std::string(dbf::trim_right(r.text(tip_error))), {}};
      // Fields labconf1 to labconf6 go to indexes 0 to 5. The text isn't trimmed here, unlike
      // tip_error above.
      for (int k = 1; k <= 6; ++k) q.labs[static_cast<size_t>(k - 1)] = r.text(t.field("labconf" + std::to_string(k)));
      rows.push_back(q);
    });
    return rows;
  }

  // A set drops order and repeats, so this answers which errors a record has and not how many rows
  // it got. A record without rows gives an empty set.
  std::set<int64_t> errors_of(const std::vector<QotaRow>& rows, int64_t num_reg) const {
    std::set<int64_t> out;
    for (const QotaRow& r : rows)
      if (r.num_reg == num_reg) out.insert(r.num_error);
    return out;
  }

  // get returns an int: a byte as 0 to 255, or end-of-file when the file is missing or empty,
  // which equals none of the values the tests expect.
  int first_byte() const {
    std::ifstream file(validacion(), std::ios::binary);
    return file.get();
  }
};

// One record per case, numbered by num_reg from 1.
std::vector<fixtures::Line> numbered(const std::vector<std::pair<std::string, std::vector<std::string>>>& cases) {
  // The number is appended after the case's own fields: the case at index 0 becomes num_reg=1.
  // Tests use that number to find the rows of a case again.
  std::vector<fixtures::Line> lines;
  for (size_t i = 0; i < cases.size(); ++i)
    lines.push_back(rec(cases[i].first + " num_reg=" + std::to_string(i + 1), cases[i].second));
  return lines;
}

// Record 1 carries 90585 twice, in slots 2 and 5, and its rows must all name slot 2. The other
// four hold their vaccine in slot 1.
TEST_F(VaccineCheckTest, TheFirstSlotIsJudgedTypePGetsNoTypeDRulesAndBlankLabsStayBlank) {
  write_validacion({"1|90585|BCG|1|1|61|:-),DU", "2|90744|HVB|1|105|199|1,2,3", "3|90744|HVB|1|1|28|DU",
                    "4|90712|APO|1|52|104|1,2,3,D1,D2,D3,DA,DDA", "5|Z251|INFLUENZA|2|1|199|:-)"});
  const std::vector<QotaRow> rows = run(numbered({
      {"establec=C", {"DZ001", "D90585 DU ", "DZ001", "DZ001", "D90585 1  "}},  // in slots 2 and 5, at 30 years
      {"edad=2 tip_edad=M", {"P90712 D1 "}},                       // type P
      {"edad=10 tip_edad=D", {"D90585"}},                           // blank lab, a row lists ":-)"
      {"edad=5 tip_edad=D", {"D90744"}},                            // blank lab, no row lists it
      {"", {"DZ251  :-)"}},                                         // a lab that holds ":-)" itself
  }));
  // The default age of 30 years is encoded as 130, above the maximum of 61 for id 1, which gives
  // error 1.
  EXPECT_EQ(errors_of(rows, 1), (std::set<int64_t>{1, 3}));
  for (const QotaRow& r : rows) {
    if (r.num_reg == 1) {
      EXPECT_EQ(r.numero, 2);
    } else {
      EXPECT_EQ(r.numero, 1);
      // Slot 2 is unused in these records. Its lab must come out as three blanks and not as the
      // ":-)" that stands for a blank lab inside the check.
      EXPECT_EQ(r.labs[1], "   ") << r.num_reg;
    }
  }
  // Two months is encoded as 52, the lower bound of id 4. Type P brings errors 5 and 7 and none of
  // the errors 1 to 4 seen on the type D records.
  EXPECT_EQ(errors_of(rows, 2), (std::set<int64_t>{5, 7}));
  // Ten days is encoded as 10, inside 1 to 61, and the blank lab matches the ":-)" listed for id
  // 1, so nothing is reported.
  EXPECT_EQ(errors_of(rows, 3), (std::set<int64_t>{}));
  EXPECT_EQ(errors_of(rows, 4), (std::set<int64_t>{2, 3}));
  EXPECT_EQ(errors_of(rows, 5), (std::set<int64_t>{4}));
  for (const QotaRow& r : rows) {
    if (r.num_reg == 4 || r.num_reg == 5) {
      // Record 4 came with a blank lab and record 5 with a real ":-)". Each must be written as it
      // came, so the two stay distinguishable in the result.
      EXPECT_EQ(r.labs[0], r.num_reg == 4 ? "   " : ":-)");
    }
  }
  // The working table is looked at as well, because the check must not leave its ":-)" in the
  // records themselves.
  const dbf::Table work = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  const dbf::Field lab1 = work.field("labconf1"), lab2 = work.field("labconf2");
  work.scan([&](const dbf::Row& row) {
    EXPECT_EQ(row.text(lab2).find(':'), std::string_view::npos);
    // recno counts from 0, so 4 is the record numbered 5. Row 1 is left out of the lab1 tests
    // because its lab is "D1 ".
    if (row.recno() == 4) {
      EXPECT_EQ(row.text(lab1), ":-)");
    } else if (row.recno() >= 2) {
      EXPECT_EQ(row.text(lab1), "   ");
    }
  });
}

// The table is gone through id by id, and within an id record by record. The age last computed is
// carried from one id to the next, which is why the same record can fail under id 1 and pass under
// id 3.
TEST_F(VaccineCheckTest, RowsComeByIdThenRecordAndABlankUnitTakesTheAgeBeforeIt) {
  // One code under ids 1 and 3; age 2 years only.
  write_validacion({"1|90585|BCG|1|102|102|DU", "2|Z251|INFLUENZA|2|1|199|:-)", "3|90585|BCG|1|102|102|DU"});
  // The 5 in edad has no effect in the records with a blank unit. Record 1 is judged at 0 under id
  // 1, outside 102 to 102, but at 102 under id 3, where it passes.
  const std::vector<QotaRow> rows = run(numbered({
      {"edad=5 tip_edad= establec=C", {"D90585 DU ", "DZ251"}},  // before any unit: 0 for id 1, the last for id 3
      {"edad=2 tip_edad=A establec=C", {"D90585 DU "}},
      {"edad=5 tip_edad= establec=C", {"D90585 DU ", "DZ251"}},  // after 2 years: 102
  }));
  std::vector<std::array<int64_t, 3>> got;
  for (const QotaRow& r : rows) got.push_back({r.num_reg, r.numero, r.num_error});
  // A vector is compared, so the order counts: the two rows of id 1 come first, then those of id 2
  // for records 1 and 3. Id 3 adds none.
  EXPECT_EQ(got, (std::vector<std::array<int64_t, 3>>{{1, 1, 1}, {1, 1, 3}, {1, 2, 4}, {3, 2, 4}}));
  EXPECT_EQ(rows[0].tip_error, "EDAD");
  EXPECT_EQ(rows[2].tip_error, "CODIGO ERRADO");
}

// The whole stage searches the working table for the vaccines in the pass of its thematic
// tables; the check run again by itself searches on its own and must write the same rows.
TEST_F(VaccineCheckTest, TheStageWritesTheRowsTheCheckFindsByItself) {
  // The second record also holds 90585 as type P in slot 2, and the third holds it behind another
  // code, so both ways of searching must settle on the same first slot.
  write_stage_four_tables({}, {"|A"});
  write_validacion({"1|90585|BCG|1|102|102|DU", "2|Z251|INFLUENZA|2|1|199|:-)", "3|90585|BCG|1|102|102|DU"});
  write_vok_inic(numbered({
      {"edad=5 tip_edad= establec=C", {"D90585 DU ", "DZ251"}},
      {"edad=2 tip_edad=A establec=C", {"D90585 DU ", "P90585 1  "}},
      {"edad=5 tip_edad= establec=C", {"DZ001", "D90585 DU ", "DZ251"}},
  }));
  run_both_stages();
  Nuevas_Funciones(session);
  // These rows must be read before the check runs again, because the second run writes to the same
  // QOTA_Errores.dbf.
  const std::vector<QotaRow> by_the_stage = qota_rows();
  EXPECT_EQ(first_byte(), reg::kMarkerClosedDbase);
  vaccine_check(session);
  // The count keeps the comparison below from passing on two empty tables.
  EXPECT_EQ(by_the_stage.size(), 4u);
  EXPECT_EQ(by_the_stage, qota_rows());
}

// All cases go into one month. Each looks for a single error number, and other errors on the same
// record are neither expected nor refused.
TEST_F(VaccineCheckTest, RiskGroupConditionAndScheduleRules) {
  // Bounds are encoded ages: 50 plus months, 100 plus years. So 52 to 61 is 2 to 11 months, 52 to
  // 104 is 2 months to 4 years, and 109 to 113 is 9 to 13 years.
  write_validacion({"1|90669|NEUMOCOCO|1|52|61|1,2", "2|90712|APO|1|52|104|1,2,D1", "3|90649|VPH|1|109|113|1,2"});
  const struct {
    const char* what;
    std::string fields;
    std::vector<std::string> slots;
    int64_t error;
    // The cases come in near pairs that differ in one fact. J45 excuses the dose at 3 years when
    // its type is R but not when it is D, and lab 2 of 90712 passes at 3 months, encoded 53, but
    // fails at 4, encoded 54.
    bool expected;
  } cases[] = {
      {"90669 DU at 3 years with J45 of type R", "edad=3", {"D90669 DU ", "RJ45X"}, 6, false},
      {"90669 DU at 3 years with J45 of type D", "edad=3", {"D90669 DU ", "DJ45X"}, 6, true},
      {"90669 blank at 2 years, D5081 of type R", "edad=2", {"D90669", "RD5081"}, 6, false},
      {"90669 DU at 5 years", "edad=5", {"D90669 DU "}, 6, false},
      {"D1 with establec N, servicio C", "edad=2 tip_edad=M establec=N servicio=C", {"D90712 D1 "}, 7, false},
      {"D1 with both N", "edad=2 tip_edad=M establec=N servicio=N", {"D90712 D1 "}, 7, true},
      {"90712 lab 2 at 3 months", "edad=3 tip_edad=M", {"D90712 2  "}, 8, false},
      {"90712 lab 2 at 4 months", "edad=4 tip_edad=M", {"D90712 2  "}, 8, true},
      {"90712 lab 1 at 2 months", "edad=2 tip_edad=M", {"D90712 1  "}, 8, true},
      {"90649 lab 10 at 10 years", "edad=10", {"D90649 10 "}, 8, true},
  };
  std::vector<std::pair<std::string, std::vector<std::string>>> records;
  for (const auto& c : cases) records.emplace_back(c.fields, c.slots);
  const std::vector<QotaRow> rows = run(numbered(records));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(errors_of(rows, static_cast<int64_t>(i + 1)).contains(cases[i].error), cases[i].expected)
        << cases[i].what;
}

// With no vaccine found the result table is still written, so a later reader finds all its
// columns.
TEST_F(VaccineCheckTest, AMonthWithoutVaccinesLeavesAnEmptyTableWithEveryField) {
  write_validacion({"1|90585|BCG|1|1|61|:-),DU"});
  EXPECT_TRUE(run({rec("")}).empty());
  const dbf::Table t = dbf::Table::open(result_folder() / "QOTA_Errores.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(t.format(), dbf::Format::DBase3);
  std::vector<std::string> names;
  for (const FieldDef& f : t.fields()) names.push_back(f.name);
  // This stops the test on a wrong count, because the lines below index names up to 39 and take
  // iterators from 40 on.
  ASSERT_EQ(names.size(), 40u + 5 + 5);
  EXPECT_EQ(names[0], "COD_2000");
  EXPECT_EQ(names[39], "ST");
  EXPECT_EQ((std::vector<std::string>(names.begin() + 40, names.end())),
            (std::vector<std::string>{"PLAZA", "DISA", "COD_DISA", "COD_RED", "COD_MIC", "TIP_ERROR", "NVACUNA",
                                      "NUMERO", "NUM_ERROR", "MODIFIED"}));
  EXPECT_TRUE(ui.messages.empty());
}

// The closed byte that write_validacion leaves is 4, and FAbrir turns it into 3. Either value must
// be found again after the check, also when the table has no lab field and the check throws.
TEST_F(VaccineCheckTest, ValidacionKeepsItsFirstByteAlsoWhenTheCheckFails) {
  const struct {
    int byte;
    bool with_lab;
  } cases[] = {{4, true}, {3, true}, {4, false}};
  for (const auto& c : cases) {
    write_validacion({"1|90585|BCG|1|1|61|:-),DU"}, c.with_lab);
    if (c.byte == 3) reg::FAbrir(validacion());
    write_vok_inic({rec("", {"D90585"})});
    // The byte is read only at the end, so the two stages must leave it alone as well.
    run_both_stages();
    if (c.with_lab)
      EXPECT_NO_THROW(vaccine_check(session));
    else
      EXPECT_THROW(vaccine_check(session), dbf::TableError);
    EXPECT_EQ(first_byte(), c.byte) << "with lab " << c.with_lab;
  }
}

// The table is written directly and not through write_validacion, which would fill in ids 3 to 28.
// Those are the ids the message has to name.
TEST_F(VaccineCheckTest, AMissingIdIsToldOnceAndSkipped) {
  fixtures::write_table(validacion(), {FieldDef::numeric("id", 2), FieldDef::character("codigo", 6),
                                       FieldDef::character("vacuna", 20), FieldDef::numeric("tipo", 1),
                                       FieldDef::numeric("min", 3), FieldDef::numeric("max", 3),
                                       FieldDef::character("lab", 30)},
                        {"1|90585|BCG|1|1|61|:-),DU", "2|Z251|INFLUENZA|2|1|199|:-)"});
  const std::vector<QotaRow> rows = run({rec("", {"DZ251"}), rec("num_reg=2", {"DZ251"})});
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("validacion.dbf"), std::string::npos);
  EXPECT_NE(ui.messages[0].text.find("id 3, 4, 5"), std::string::npos) << ui.messages[0].text;
  // The ids present are still checked: the two records each fail one rule of id 2.
  EXPECT_EQ(rows.size(), 2u);
}

TEST_F(VaccineCheckTest, TheStandaloneFormJoinsItsRowsWithTheRegistryAndRunsNoScheduleRule) {
  write_validacion({"1|90712|APO|1|52|104|1,2,D1"});
  fixtures::write_catalog(dir / "vok_/Tablas Establecimientos", "renaes",
                          {"6208|PS LIMA|34|LIMA CIUDAD|01|RED|01|MR|15|01|01|1|2|I-1"});
  write_vok_inic({rec("edad=2 tip_edad=M", {"D90712 D1 "}), rec("num_reg=2 cod_2000=000000777 edad=9", {"P90712 1  "})});
  run_both_stages();
  // The byte is taken after the stages, so the comparison below covers validacion_01 alone.
  const int byte = first_byte();
  validacion_01(session);
  EXPECT_EQ(first_byte(), byte);
  // The standalone form writes Errores_QOTA.dbf and must leave the table name of the other form
  // unused.
  EXPECT_FALSE(fs::exists(result_folder() / "QOTA_Errores.dbf"));
  const dbf::Table t = dbf::Table::open(result_folder() / "Errores_QOTA.dbf", dbf::Access::ReadOnly);
  EXPECT_EQ(t.fields()[0].name, "AMBITO_A");
  EXPECT_EQ(t.fields()[3].name, "DESC_EST_A");
  EXPECT_EQ(t.fields().back(), FieldDef::character("NVACUNA", 13));
  std::vector<std::pair<std::string, std::string>> got;
  const dbf::Field desc = t.field("desc_disa"), tip = t.field("tip_error");
  t.scan([&](const dbf::Row& r) { got.emplace_back(dbf::trim_right(r.text(desc)), dbf::trim_right(r.text(tip))); });
  // The dose of 2 months lies in a schedule window and breaks only the condition rule; the
  // other record, whose establishment the registry lacks, is of type P at 9 years.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"LIMA CIUDAD", "CONTINUADOR"}, {"", "EDAD"}, {"", "TIPO DX"}}));
}

// The items string is built from fixed-width parts, so a slot number can be derived from a
// position in it.
TEST(RuleRecord, TheCodedItemStringPlacesEachSlotAndTheAgeIsThePlainFormula) {
  const fixtures::TempFolder dir;
  const auto files = fixtures::write_month(dir.path(), 2019, 9,
                                           {rec("", {"DZ300911  ", "PZ3009", "", "R90585 DU "})}, {});
  const dbf::Table voka = dbf::Table::open(files.voka, dbf::Access::ReadOnly);
  const RuleRecordFields fields(voka);
  CodedItems items;
  items.build(voka.row(0), fields);
  // A slot takes 13 characters: type, code of 6, lab of 3, each followed by a semicolon, except
  // that the last slot has no closing one. Six slots give 77. A blank lab is written ":-)" even
  // where the whole slot is empty.
  EXPECT_EQ(items.text(), "D;Z30091;1  ;P;Z3009 ;:-);" " ;      ;:-);R;90585 ;DU ;" " ;      ;:-);" " ;      ;:-)");
  // Slots count from 1, and 0 means not found. The code is padded to 6 characters, so "9058  "
  // doesn't match "90585 ".
  EXPECT_EQ(items.first_slot("Z3009 "), 2);
  EXPECT_EQ(items.first_slot("90585 "), 4);
  EXPECT_EQ(items.first_slot("9058  "), 0);
  EXPECT_EQ(items.lab(1), "1");
  EXPECT_EQ(items.lab(2), kBlankLab);
  // This is the lab of the slot after the one given: slot 3 is empty and slot 4 holds DU.
  EXPECT_EQ(items.next_lab(3), "DU");
  EXPECT_EQ(items.type(4), 'R');
  // Days count as they are, months from 50 and years from 100, so 11 months is 61 and 99 years is
  // 199. A blank, unknown or lower-case unit gives no age at all, which differs from age 0.
  const struct {
    int64_t edad;
    const char* unit;
    std::optional<int> age;
  } ages[] = {{0, "D", 0}, {5, "D", 5}, {0, "M", 50}, {11, "M", 61}, {0, "A", 100}, {99, "A", 199},
              {45, "A", 145}, {3, " ", std::nullopt}, {3, "X", std::nullopt}, {3, "d", std::nullopt}};
  for (const auto& a : ages) {
    EXPECT_EQ(rule_encoded_age(a.edad, a.unit), a.age) << a.edad << a.unit;
    EXPECT_EQ(rule_age_unit(a.unit), a.age.has_value()) << a.unit;
  }
}

}  // namespace
}  // namespace vok::quilmaro::testing
