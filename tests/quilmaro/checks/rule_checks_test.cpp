// The family-planning and eye-health checks over a working record table that stages 2 and 3
// leave, with rule tables written for the cases, and the end of stage 4.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/checks/eye_health_check.h"
#include "quilmaro/checks/family_planning_check.h"
#include "quilmaro/checks/nuevas_funciones.h"
#include "quilmaro/checks/rule_check.h"
#include "register/tables.h"
#include "tests/quilmaro/checks/check_fixture.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

// One error row as the tests compare it.
struct ErrorRow {
  // num_reg names the record, n_codigo is the slot of the judged code counted from 1, and
  // num_error is the number of the broken rule.
  int num_reg, n_codigo, num_error;
  std::string tip_error;
  bool operator==(const ErrorRow&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ErrorRow& r) {
  return os << "{" << r.num_reg << "," << r.n_codigo << "," << r.num_error << ",'" << r.tip_error << "'}";
}

class RuleCheckTest : public CheckStageTest {
 protected:
  RuleCheckTest() {
    // The folders are given as the program's own C: paths; rules() points at the same folder under
    // the temporary directory, which is where table() writes.
    session.state.rutadiagnosticos = "C:\\vok_\\Tablas Diagnosticos_servicios\\";
    session.state.rutacalidadmatriz = "C:\\vok_\\Tablas Calidad\\";
    fs::create_directories(rules());
  }

  fs::path rules() const { return dir / "vok_/Tablas Diagnosticos_servicios"; }
  void table(const std::string& name, const std::vector<std::string>& rows) {
    // The name's ending picks the structure: pf_codigos and SO_codigos get the code list's
    // columns, any other name the rule columns.
    const bool codes = name.ends_with("codigos");
    fixtures::write_table(rules() / (name + ".dbf"), codes ? code_table_fields() : rule_table_fields(), rows);
  }
  // The month's working table from these records (num_reg numbers them 1, 2, ...).
  void working(const std::vector<fixtures::Line>& records) {
    std::vector<fixtures::Line> numbered = records;
    for (size_t i = 0; i < numbered.size(); ++i)
      numbered[i].fields = "num_reg=" + std::to_string(i + 1) + " " + numbered[i].fields;
    write_vok_inic(numbered);
    run_both_stages();
  }

  std::vector<ErrorRow> errors(const std::string& name) const {
    const dbf::Table t = dbf::Table::open(result_folder() / (name + ".dbf"), dbf::Access::ReadOnly);
    const dbf::Field num_reg = t.field("num_reg"), n = t.field("n_codigo"), e = t.field("num_error"),
                     tip = t.field("tip_error");
    std::vector<ErrorRow> out;
    // Rows are taken in file order, so the comparisons check the order of the errors too.
    // tip_error is padded with blanks to its field width and is trimmed before comparing.
    t.scan([&](const dbf::Row& r) {
      out.push_back({static_cast<int>(r.integer(num_reg)), static_cast<int>(r.integer(n)),
                     static_cast<int>(r.integer(e)), std::string(dbf::trim_right(r.text(tip)))});
    });
    return out;
  }
};

class FamilyPlanningTest : public RuleCheckTest {
 protected:
  FamilyPlanningTest() {
    // B002 comes first by id, A001 second; Z3009 must not match Z30091; K003 is of no kind.
    table("pf_codigos", {"1|B002|0", "2|A001|0", "3|Z3009|0", "4|K003|3"});
    // Ages are encoded, years as 100 plus the age: 110 to 119 is 10 to 19 years. A record with the
    // fixture's default age falls outside and gets error 1; edad=15 gives 115 and passes.
    table("SSR_no_lab", {"B002|B002|F|D|A|0|110|119|||", "A001|A001|F|D|A|0|110|119|||",
                         "Z3009|Z3009|F|D|A|0|110|119|||", "K003|K003|F|D|A|0|110|119|||"});
    for (const char* t : {"SSR_1_lab", "SSR_2_lab", "ssr_sw_2"}) table(t, {});
  }
};

TEST_F(FamilyPlanningTest, EachListedCodeIsJudgedOnceAtItsFirstSlotInIdOrder) {
  working({fixtures::rec("", {"DA001", "DZ001", "DB002", "PB002"}), fixtures::rec("", {"DZ30091"}),
           fixtures::rec("", {"DK003"}), fixtures::rec("edad=15", {"DA001", "DB002"})});
  family_planning_check(session);
  // B002 has id 1 and so comes first; it is judged in slot 3 and not again in slot 4. A001 in slot
  // 1 follows. The last record is 15 years old and passes both.
  EXPECT_EQ(errors("Errores_PF"), (std::vector<ErrorRow>{{1, 3, 1, "Error en Edad"}, {1, 1, 1, "Error en Edad"}}));
}

// The whole stage searches the working table for the listed codes in the pass of its
// thematic tables; the check run again by itself searches on its own and must agree.
TEST_F(FamilyPlanningTest, TheStageWritesTheRowsTheCheckFindsByItself) {
  write_stage_four_tables({}, {"|A"});  // which writes the rule tables empty
  // The rules must be written again after write_stage_four_tables and before the stage runs, or
  // there would be no code to find.
  table("pf_codigos", {"1|B002|0", "2|A001|0", "3|Z3009|0", "4|K003|3"});
  table("SSR_no_lab", {"B002|B002|F|D|A|0|110|119|||", "A001|A001|F|D|A|0|110|119|||"});
  working({fixtures::rec("", {"DA001", "DZ001", "DB002", "PB002"}), fixtures::rec("", {"DZ30091"}),
           fixtures::rec("", {"DK003"}), fixtures::rec("", {"DZ001", "DB002"})});
  Nuevas_Funciones(session);
  const std::vector<ErrorRow> by_the_stage = errors("Errores_PF");
  // The order is by code id and then by record: B002 in records 1 and 4, then A001 in record 1.
  EXPECT_EQ(by_the_stage, (std::vector<ErrorRow>{{1, 3, 1, "Error en Edad"}, {4, 2, 1, "Error en Edad"},
                                                 {1, 1, 1, "Error en Edad"}}));
  family_planning_check(session);
  EXPECT_EQ(errors("Errores_PF"), by_the_stage);
}

// The stage writes the check's table beside its others from the rule tables as they read
// then; the check keeps that table only while they read the same.
TEST_F(FamilyPlanningTest, ATableWrittenBeforehandStandsOnlyWhileItsRulesReadTheSame) {
  // Only record 1 can fail: both its codes break the age rule, while record 2 at 15 years lies
  // within 110 to 119. That gives the two rows asserted below.
  working({fixtures::rec("", {"DA001", "DB002"}), fixtures::rec("edad=15", {"DA001"})});
  const RuleCheckPlan& plan = family_planning_plan();
  const dbf::Table rows = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  for (const bool rules_changed : {false, true}) {
    table("SSR_no_lab", {"B002|B002|F|D|A|0|110|119|||", "A001|A001|F|D|A|0|110|119|||"});
    FoundRuleJobs found{.entries = *read_rule_codes_quietly(session, plan.code_table),
                        .working = &rows,
                        .rule_tables = read_rule_tables_quietly(session, plan)};
    // The scan is given a pointer to found.entries, so found has to stay in place while the scan
    // is used.
    const RuleJobScan scan(rows, {&found.entries});
    // One part takes the whole table, so jobs are collected in record order and join has a single
    // list to take.
    std::vector<xbase::PartState<std::vector<RuleJob>>> jobs(1);
    xbase::FixedKeyMemo codes = scan.memo();
    for (uint32_t recno = 0; recno < rows.record_count(); ++recno)
      scan.meet(std::span(&jobs[0].state, 1), rows.row(recno), codes);
    found.jobs = RuleJobScan::join(jobs);
    write_found_rule_errors(session, plan, rows, found);
    ASSERT_TRUE(found.written);
    const std::vector<ErrorRow> beforehand = errors("Errores_PF");
    ASSERT_EQ(beforehand.size(), 2u);
    // Every age allowed: the check finds none of the errors written beforehand.
    if (rules_changed) table("SSR_no_lab", {"B002|B002|F|D|A|0|0|199|||", "A001|A001|F|D|A|0|0|199|||"});
    family_planning_check(session, &found);
    const std::vector<ErrorRow> with_found = errors("Errores_PF");
    family_planning_check(session);
    EXPECT_EQ(with_found, errors("Errores_PF")) << rules_changed;
    // With the rules unchanged the table equals the one written beforehand; with ages 0 to 199
    // allowed it must be written anew and comes out different. The line before shows that both
    // routes agree.
    EXPECT_EQ(with_found == beforehand, !rules_changed);
  }
}

TEST_F(FamilyPlanningTest, ErrorRowsCarryTheRecordAsStoredInTheirOwnFortyEightFields) {
  working({fixtures::rec("", {"DA001", "DZ001  2  "})});
  family_planning_check(session);
  const dbf::Table t = dbf::Table::open(result_folder() / "Errores_PF.dbf", dbf::Access::ReadOnly);
  std::vector<std::string> names;
  for (const FieldDef& d : t.fields()) names.push_back(d.name);
  std::vector<std::string> expected;
  for (const FieldDef& d : reg::voka_fields()) expected.push_back(d.name);
  for (const char* n : {"plaza", "disa", "cod_disa", "cod_red", "cod_mic", "tip_error", "n_codigo", "num_error"})
    expected.push_back(n);
  for (std::string& n : expected) std::transform(n.begin(), n.end(), n.begin(), ::toupper);
  EXPECT_EQ(names, expected);
  EXPECT_EQ(t.version_byte(), 0x03);
  ASSERT_EQ(t.record_count(), 1u);
  const dbf::Row row = t.row(0);
  // A blank lab is stored as three blanks; the :-) that rule tables use for a blank lab must not
  // reach the record.
  EXPECT_EQ(row.text(t.field("labconf1")), "   ");
  EXPECT_EQ(row.text(t.field("labconf2")), "2  ");
  EXPECT_EQ(row.text(t.field("plaza")), "12345678901");
  // The working table keeps its blank labs too.
  const dbf::Table w = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  EXPECT_EQ(w.row(0).text(w.field("labconf1")), "   ");
}

TEST_F(FamilyPlanningTest, IdsNotNumberedOneToNAreToldAndTheFirstRowOfEachIdIsTaken) {
  table("pf_codigos", {"2|A001|0", "2|B002|0", "5|Z3009|0"});
  working({fixtures::rec("", {"DA001", "DB002", "DZ3009"})});
  family_planning_check(session);
  // Id 2 stands twice: A001, its first row, is judged in slot 1, and B002 in slot 2 is passed
  // over. The gap between ids 2 and 5 does not keep Z3009 from being judged in slot 3.
  EXPECT_EQ(errors("Errores_PF"), (std::vector<ErrorRow>{{1, 1, 1, "Error en Edad"}, {1, 3, 1, "Error en Edad"}}));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("pf_codigos"), std::string::npos);
}

TEST_F(FamilyPlanningTest, AMonthWithoutListedCodesLeavesAnEmptyTable) {
  working({fixtures::rec("", {"DZ001"})});
  const size_t told = ui.messages.size();
  family_planning_check(session);
  EXPECT_TRUE(errors("Errores_PF").empty());
  EXPECT_EQ(ui.messages.size(), told);
}

class EyeHealthTest : public RuleCheckTest {
 protected:
  EyeHealthTest() {
    // The last column selects the table a code is judged by: 0 SO_no_lab, 1 SO_1_lab, 2 SO_2_lab,
    // 3 SO_Lab1_numerico. A code's rule row has to be in the matching table; Q002 is of kind 1 and
    // has its row in SO_1_lab.
    table("SO_codigos", {"1|Z006|1", "2|99401|3", "3|H001|3", "4|Q001|0", "5|Q002|1", "6|Q003|2", "7|Q004|3"});
    table("SO_no_lab", {"Q001|Q001|FM|D|I|3|0|199|||"});
    table("SO_1_lab", {"Z006|Z006|FM|D|A|0|0|199|SO||", "Q002|Q002|FM|D|I|3|0|199|:-)||"});
    table("SO_2_lab", {"Q003|Q003|FM|D|I|3|0|199|:-)|:-)|"});
    table("SO_Lab1_numerico", {"99401|99401|FM|D|A|9|0|199|||", "H001|H001|FM|D|A|0|110|119|||",
                               "Q004|Q004|FM|D|I|3|0|199|||"});
  }
};

TEST_F(EyeHealthTest, OneLabAndNumericCodesAreJudgedOnlyBesideAnEyeCareCode) {
  working({fixtures::rec("", {"DZ006  1  "}), fixtures::rec("", {"DZ006  1  ", "DH251"}),
           fixtures::rec("", {"DH001"}), fixtures::rec("", {"D99401"}), fixtures::rec("", {"D99401", "RH521"})});
  eye_health_check(session);
  // Records 1 and 4 hold a listed code alone and are not reported. Record 2 has H251 beside Z006,
  // whose lab 1 is not the SO its rule lists; record 5 has H521 beside 99401, whose lab is blank.
  // H001 fails on age with no second code. The order is again by code id.
  EXPECT_EQ(errors("Errores_Ocular"), (std::vector<ErrorRow>{{2, 1, 6, "Corregir Lab"},
                                                             {5, 1, 21, "Lab debe ser num\xE9rico"},
                                                             {3, 1, 1, "Error en Edad"}}));
}

TEST_F(EyeHealthTest, InactiveCodesGetErrorFourOnlyWithoutLabs) {
  working({fixtures::rec("", {"DQ001", "DQ002", "DQ003", "DQ004", "DH521"})});
  eye_health_check(session);
  // Q001 to Q004 are all inactive with the same number 3, and H521 supplies the eye-care code, so
  // its absence cannot be the reason for silence. Only Q001, of kind 0, gets error 4.
  EXPECT_EQ(errors("Errores_Ocular"),
            (std::vector<ErrorRow>{{1, 1, 4, "Inactivo. Insumo no hay en el pa\xEDs"}}));
}

TEST_F(EyeHealthTest, TheEndOfTheStageLeavesNoBackupsNorScratchTablesInTheResultFolder) {
  working({fixtures::rec("", {"DZ001"})});
  for (const char* name : {"Anemia.bak", "valid_vac.dbf", "valid_PF.bak", "Error_SO.dbf", "Error_PF.dbf"})
    fs::copy_file(working_table(), result_folder() / name);
  eye_health_check(session);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(result_folder())) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  for (const std::string& name : left) {
    EXPECT_FALSE(name.ends_with(".bak")) << name;
    // The prefix Error_ with its underscore does not match Errores_Ocular.dbf, which has to stay.
    EXPECT_FALSE(name.starts_with("valid_") || name.starts_with("Error_")) << name;
  }
  EXPECT_NE(std::find(left.begin(), left.end(), "Errores_Ocular.dbf"), left.end());
  EXPECT_NE(std::find(left.begin(), left.end(), "voka0919.dbf"), left.end());
  EXPECT_TRUE(errors("Errores_Ocular").empty());
}

}  // namespace
}  // namespace vok::quilmaro::testing
