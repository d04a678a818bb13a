// The rule procedures of the family-planning and eye-health checks, one look-up each, over a
// small rule table written for the cases.

#include "quilmaro/checks/ssr_validacion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/tables.h"
#include "tests/quilmaro/checks/check_fixture.h"
#include "tests/support/line_format.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro {
namespace {

using dbf::FieldDef;
using P = RuleProcedure;

// It has 67 characters: after the nine of "Inactivo." only 46 of them fit in the 55 that the
// message keeps.
constexpr std::string_view kLongComment =
    "Codigo desactivado por la norma tecnica vigente desde enero del ano";

class RuleProcedureTest : public ::testing::Test {
 protected:
  RuleProcedureTest() {
    const std::filesystem::path rules = dir / "reglas.dbf";
    // T001 has one row each for sw 0, 1 and 2, so procedures that look for one sw are tested
    // beside rows of the others. Ages are encoded: 110 to 119 is 10 to 19 years. E001 has two
    // ranges with a gap from 20 to 29 years.
    fixtures::write_table(rules, testing::rule_table_fields(),
                          {"E001|E001|FM|D|A|0|110|119|1,2||",    "E001|E001|FM|D|A|0|130|139|1,2||",
                           "L001|L001|F|D|A|0|0|199|10,12||",     "L002|L002|FM|D|A|0|0|199|1,:-)||",
                           "T001|T001|F|D|A|0|100|199|1,2|5|",    "T001|T001|F|D|A|1|100|199|1|5|",
                           "T001|T001|F|D|A|2|100|199|1|5|",      "I003|I003|F|D|I|3|0|199|||",
                           "I004|I004|F|D|I|4|0|199|||",          "I006|I006|F|D|I|6|0|199|||" + std::string(kLongComment),
                           "I005|I005|F|D|I|5|0|199|||Motivo",    "Z30091|Z30091|F|D|A|2|0|199|TA||",
                           "Z30092|Z30092|F|D|A|2|0|199|:-)||",   "V001|V002|F|D|A|6|0|199|||Usar V002",
                           "MP01|MP01|F|D|A|2|0|199|||",          "Z4881|Z4881|FM|D|A|9|0|199|||"});
    // The rules file has to be complete before load reads it; the column named here is the one
    // codes are looked up by.
    const std::string_view all[] = {"cod_ant"};
    table = RuleTable::load(rules, all);
  }

  // A record of a woman of 35 years over `fields`, with these slots.
  RuleRecord record(std::string_view fields, const std::vector<std::string>& slots) {
    const std::filesystem::path path = dir / "registro.dbf";
    dbf::Table t = dbf::Table::create(path, reg::voka_fields());
    dbf::RecordBuffer buffer = t.blank_record();
    // The defaults go in first, so a pair in fields replaces them: edad=50 overwrites 35, and
    // sexo= blanks the sex.
    fixtures::apply_pairs(t, buffer, "edad=35 tip_edad=A sexo=F");
    fixtures::apply_pairs(t, buffer, fields);
    fixtures::apply_slots(t, buffer, slots);
    t.append(buffer);
    RuleRecord r;
    r.fill(t.row(0), RuleRecord::Fields(t));
    return r;
  }

  RuleError run(P procedure, std::string_view code, const RuleRecord& r) {
    std::string code6(code);
    // Codes are compared in six characters, so T001 needs two trailing blanks to be found.
    code6.resize(6, ' ');
    const int slot = r.slot_of(code6);
    // slot_of answers 0 for a code the record does not hold; the check catches a case whose slots
    // lack its own code.
    EXPECT_NE(slot, 0) << code;
    return run_rule(procedure, table, code6, r, slot);
  }

  fixtures::TempFolder dir;
  RuleTable table;
};

TEST_F(RuleProcedureTest, TheCodedItemStringShowsBlankLabsAsThePlaceholderAndFindsTheFirstSlot) {
  const RuleRecord r = record("", {"DE001  1  ", "PL001", "RE001  2  "});
  EXPECT_EQ(r.lcodigost(),
            "D;E001  ;1  ;P;L001  ;:-);R;E001  ;2  ;" + std::string(" ;      ;:-);") + " ;      ;:-); ;      ;:-)");
  // Six triples of type, code and lab take 1 + 1 + 6 + 1 + 3 = 12 characters each, 72 together,
  // and five separators make 77.
  EXPECT_EQ(r.lcodigost().size(), 77u);
  EXPECT_EQ(r.slot_of("E001  "), 1);
  EXPECT_EQ(r.slot_of("L001  "), 2);
  // The six characters are compared whole: E00 is the start of E001 and still is not found.
  EXPECT_EQ(r.slot_of("E00   "), 0);
}

TEST(RuleEncodedAge, DaysMonthsAndYearsAndZeroForAnyOtherUnit) {
  // Days stand as they are, months get 50 added and years 100: 3 M is 53, 35 A is 135. Another
  // unit gives no value, which value_or turns into 0 for the comparison.
  for (const auto& [edad, unit, expected] : {std::tuple{12, "D", 12}, {3, "M", 53}, {0, "A", 100},
                                             {35, "A", 135}, {35, " ", 0}, {35, "X", 0}})
    EXPECT_EQ(rule_encoded_age(edad, unit).value_or(0), expected) << edad << unit;
}

// Some cases traced: edad=25 is 125 and falls between E001's ranges 110 to 119 and 130 to 139.
// Five months is 55, below T001's 100, so the age is out. With labs 1 and 3, T001's first lab is
// listed but the next slot's 3 is not the listed 5, which gives error 8; labs 9 and 3 at five
// months give 11.
TEST_F(RuleProcedureTest, EachProcedureAgainstTheRowsOfItsCode) {
  const struct {
    const char* what;
    P procedure;
    const char* code;
    const char* fields;
    // Fixed columns: one for the type, six for the code, three for the lab. Seven blanks and a 5
    // make a slot with a lab but no type or code.
    std::vector<std::string> slots;
    // 0 means that the procedure found no fault; tip_error is then empty.
    int num_error;
    std::string tip_error;
  } cases[] = {
      {"age inside the second row's range", P::ESN_modulo_edad, "E001", "edad=35", {"DE001  1  "}, 0, ""},
      {"age inside no row's range", P::ESN_modulo_edad, "E001", "edad=25", {"DE001  1  "}, 1, "Error en Edad"},
      {"a code without rows", P::ESN_modulo_edad, "X999", "edad=25", {"DX999"}, 0, ""},
      {"judged in its first slot", P::ESN_modulo_tip_dx, "E001", "", {"DE001  1  ", "PE001  1  "}, 0, ""},
      {"type other than td", P::ESN_modulo_tip_dx, "E001", "", {"PE001  1  ", "DE001  1  "}, 3,
       "Error en tipo de DX"},
      {"blank sex where sx holds a blank", P::ESN_modulo_sexo, "L001", "sexo=", {"DL001  10 "}, 0, ""},
      {"blank sex where it holds none", P::ESN_modulo_sexo, "E001", "sexo=", {"DE001  1  "}, 2, "Error en Sexo"},
      {"lab 1 listed in 10,12", P::ESN_modulo_1_lab, "L001", "", {"DL001  1  "}, 0, ""},
      {"lab 3 not listed", P::ESN_modulo_1_lab, "L001", "", {"DL001  3  "}, 6, "Corregir Lab"},
      {"blank lab where a row lists :-)", P::ESN_modulo_1_lab, "L002", "", {"DL002"}, 0, ""},
      {"blank lab where no row lists :-)", P::ESN_modulo_1_lab, "L001", "", {"DL001"}, 6, "Corregir Lab"},
      {"age out with a listed lab", P::ESN_modulo_edad_1_lab, "E001", "edad=50", {"DE001  2  "}, 5, "Error en Edad"},
      {"age out and lab unlisted", P::ESN_modulo_mixto_1_lab, "E001", "edad=50", {"DE001  7  "}, 7,
       "Corregir Edad y Lab"},
      {"inactive, sw 3", P::ESN_modulo_inactivo, "I003", "", {"DI003"}, 4, "Inactivo. Insumo no hay en el pa\xEDs"},
      {"inactive, sw 4", P::ESN_modulo_inactivo, "I004", "", {"DI004"}, 4,
       "Inactivo. Aborto no se atiende en Cons. Externa"},
      {"inactive, sw 6, long comentario", P::ESN_modulo_inactivo, "I006", "", {"DI006"}, 4,
       ("Inactivo." + std::string(kLongComment)).substr(0, 55)},
      {"inactive, another sw", P::ESN_modulo_inactivo, "I005", "", {"DI005"}, 4, "Inactivo.Motivo"},
      {"active", P::ESN_modulo_inactivo, "E001", "", {"DE001"}, 0, ""},
      {"next lab unlisted", P::ESN_modulo_2_lab_p1_Lab2, "T001", "", {"DT001  1  ", "DZ001  3  "}, 8,
       "Error en siguiente Lab"},
      {"both labs unlisted, age out", P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2, "T001", "edad=5 tip_edad=M",
       {"DT001  9  ", "DZ001  3  "}, 11, "Corregir Edad, Lab1, Lab2"},
      {"both labs listed, age out", P::ESN_modulo_2_lab_p5_Edad, "T001", "edad=5 tip_edad=M",
       {"DT001  1  ", "DZ001  5  "}, 12, "Corregir solo Edad"},
      {"labs to replace", P::ESN_modulo_SW_Reemplazar_lab, "T001", "", {"DT001  1  ", "DZ001  5  "}, 18,
       "1er Lab debe ser 8 y 2do lab en blanco"},
      {"next lab not blank without a next code", P::ESN_modulo_SW_codigo_unico2, "T001", "", {"DT001  1  ", "       5"}, 17,
       "Siguiente Lab debe ser en blanco"},
      {"own sw-2 row, lab not listed", P::ESN_modulo_SW_codigo_unico1_1, "T001", "", {"DZ001", "DT001  3  "}, 16,
       "Corregir Lab correspondiente"},
      {"old code", P::ESN_modulo_SW_Codigo_antiguo, "V001", "", {"DV001"}, 19, "Usar V002"},
      {"error 15 on its own sw-2 rows only", P::ESN_modulo_SW_codigo_unico1, "Z30091", "", {"DZ30091", "DZ001"}, 15,
       "Corregir Lab correspondiente"},
      {"error 15 passes a row's listed lab", P::ESN_modulo_SW_codigo_unico1, "Z30092", "", {"DZ30092", "DZ001"}, 0,
       ""},
      {"companions both present", P::MP_Codigo_Unico, "MP01", "", {"DMP01", "DZ359", "D76805"}, 0, ""},
      {"only Z359 present", P::MP_Codigo_Unico, "MP01", "", {"DMP01", "DZ359"}, 20,
       "Este codigo debe estar junto con Z359 y 76805"},
      {"numeric lab 8", P::SO_Lab1_Numerico, "Z4881", "", {"DZ4881 8  "}, 0, ""},
      {"numeric lab 1A", P::SO_Lab1_Numerico, "Z4881", "", {"DZ4881 1A "}, 0, ""},
      {"lab A1", P::SO_Lab1_Numerico, "Z4881", "", {"DZ4881 A1 "}, 21, "Lab debe ser num\xE9rico"},
      {"blank lab", P::SO_Lab1_Numerico, "Z4881", "", {"DZ4881"}, 21, "Lab debe ser num\xE9rico"},
  };
  for (const auto& c : cases) {
    const RuleError e = run(c.procedure, c.code, record(c.fields, c.slots));
    EXPECT_EQ(e.num_error, c.num_error) << c.what;
    EXPECT_EQ(e.tip_error, c.tip_error) << c.what;
    // A RuleError is true when it holds an error. Its number must be the one rule_error_number
    // gives for the procedure, so the two cannot drift apart unnoticed.
    if (e) {
      EXPECT_EQ(e.num_error, rule_error_number(c.procedure)) << c.what;
    }
  }
}

TEST_F(RuleProcedureTest, ACodeInSlotSixNeverGetsTheNextSlotErrors) {
  // Five filled slots push T001 into slot 6, which has no slot after it. Age 55 and lab 9 both
  // break its rules, so what keeps the two-lab error away is the position and not a fitting
  // record.
  const std::vector<std::string> last = {"DZ001", "DZ001", "DZ001", "DZ001", "DZ002", "DT001  9  "};
  const RuleRecord in_six = record("edad=5 tip_edad=M", last);
  for (const P p : {P::ESN_modulo_2_lab_p1_Lab2, P::ESN_modulo_2_lab_p2_Lab1, P::ESN_modulo_2_lab_p3_Lab1_Lab2,
                    P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2, P::ESN_modulo_2_lab_p5_Edad, P::ESN_modulo_2_lab_p6_Edad_Lab2,
                    P::ESN_modulo_2_lab_p7_Edad_Lab1, P::ESN_modulo_SW_codigo_unico2, P::ESN_modulo_SW_Reemplazar_lab})
    EXPECT_FALSE(run(p, "T001", in_six)) << rule_procedure_name(p);
  // The same slot in first place breaks the two-lab rule.
  EXPECT_EQ(run(P::ESN_modulo_2_lab_p4_Edad_Lab1_Lab2, "T001", record("edad=5 tip_edad=M", {"DT001  9  "})).num_error,
            11);
}

}  // namespace
}  // namespace vok::quilmaro
