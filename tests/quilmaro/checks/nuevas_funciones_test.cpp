// Stage 4's thematic result tables and the inactive-lab flags 093-098, run after stages 2
// and 3 over a month of described records.

#include "quilmaro/checks/nuevas_funciones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "quilmaro/checks/thematic_rules.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/localizacion.h"
#include "quilmaro/shell/principal.h"
#include "tests/quilmaro/checks/check_fixture.h"
#include "tests/support/run_program.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;

// One record and what one thematic table makes of it: the row's flags t_error1, t_error2, ...
// as digits, or nullptr when the record is not written.
struct ThematicCase {
  const char* table;
  // Pairs of name=value that replace the fixture's default values; an empty string keeps the
  // defaults. expect_cases appends num_reg itself, so a case does not set it.
  const char* fields;
  std::vector<std::string> slots;
  // nullptr and "000000" differ: fi=4 with code Z3591 writes a Financiador_soat row with no flag
  // set, while fi=1 writes no row. The number of digits follows the table: one, six or twelve.
  const char* flags;
};

// A slot text: type, code and lab value padded to their widths.
std::string slot(std::string_view type, std::string_view code, std::string_view lab = "") {
  // The parts sit at fixed positions: type at 0, code at 1 to 6, lab from 7. An empty type becomes
  // one blank, so the code still starts at 1; slot("D", "Z001", "LEV") gives D, then Z001 and two
  // blanks, then LEV.
  std::string out(type);
  out.resize(1, ' ');
  out += code;
  out.resize(7, ' ');
  out += lab;
  return out;
}

// The tabdiag of these tests: codes of several classes and states.
const std::vector<std::string> kTabdiag = {
    "Z001|CONTROL|||A|",       "D509|ANEMIA|1||A|",      "J00X|RINOFARINGITIS|1||I|", "J069|IRA|5||I|",
    "K000|ANODONCIA|2|||",     "90585|VACUNA BCG|4||I|", "99199|PROCEDIMIENTO|4||A|",
};
// situacio's lab values; the blank one keeps records with empty slots out of lab_inexistente.
const std::vector<std::string> kSituacio = {"|A", "LEV|A", "MOD|A", "SEV|A", "PC|A", "N|A", "INA|I"};
const std::map<std::string, std::vector<std::string>> kCodeTables = {
    {"Codigos_D", {"Z001"}},   {"Codigos_DPR", {"D509"}}, {"Proced_NoMenor12anos", {"Z302"}},
    {"solo_mujeres", {"N771"}}, {"no_vok", {"X999"}},
};

// A test writes stage 4's tables, then the month's records, and only then runs the stages, since
// Nuevas_Funciones throws MissingFile when a table it needs is absent. Results are read back from
// the result folder, so the checks cover what was stored.
class NuevasFuncionesTest : public CheckStageTest {
 protected:
  NuevasFuncionesTest() {
    fixtures::write_catalog(dir / "VOK/VOKV4/VOKDAT", "tabdiag", kTabdiag);
    // Besides the default establishment (I-1), two of sector 1 of categories I-3 and II-1.
    write_final({"34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1",
                 "34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006209|I-3|CS LIMA|1",
                 "34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006210|II-1|HOSPITAL LIMA|1"});
  }

  fs::path table_path(std::string_view name) const { return result_folder() / (std::string(name) + ".dbf"); }

  // The flag digits of each row of a thematic table, by the row's num_reg.
  std::map<int64_t, std::vector<std::string>> rows_of(std::string_view name) const {
    const dbf::Table table = dbf::Table::open(table_path(name), dbf::Access::ReadOnly);
    const dbf::Field num_reg = table.field("num_reg");
    std::vector<dbf::Field> flags;
    // The flag columns are counted from the table itself: the loop stops at the first t_error
    // number it does not find, so one helper serves tables of one, six and twelve flags.
    for (int n = 1; table.find_field("t_error" + std::to_string(n)); ++n) flags.push_back(table.field("t_error" + std::to_string(n)));
    std::map<int64_t, std::vector<std::string>> rows;
    table.scan([&](const dbf::Row& row) {
      std::string digits;
      for (const dbf::Field& f : flags) digits += std::to_string(row.integer(f));
      // A list per num_reg rather than one string, so a record written twice shows as two entries;
      // expect_cases compares with a list of exactly one and fails on the second.
      rows[row.integer(num_reg)].push_back(digits);
    });
    return rows;
  }

  // Writes one record per case (num_reg its position), runs stages 2 to 4 and checks each case.
  void expect_cases(const std::vector<ThematicCase>& cases) {
    std::vector<fixtures::Line> records;
    for (size_t i = 0; i < cases.size(); ++i)
      records.push_back({std::string(cases[i].fields) + " num_reg=" + std::to_string(i + 1), cases[i].slots});
    // The cases share one month and one run. A record can land in other thematic tables too, but
    // only the table named in its case is looked at, so a case says nothing about the others.
    write_vok_inic(records);
    run_stages_two_to_four();
    std::map<std::string, std::map<int64_t, std::vector<std::string>>> tables;
    for (size_t i = 0; i < cases.size(); ++i) {
      const ThematicCase& c = cases[i];
      if (!tables.contains(c.table)) tables[c.table] = rows_of(c.table);
      const auto found = tables[c.table].find(static_cast<int64_t>(i + 1));
      const std::string what = std::string(c.table) + " case " + std::to_string(i + 1) + " " + c.fields;
      if (!c.flags) {
        EXPECT_EQ(found, tables[c.table].end()) << what;
        continue;
      }
      // ASSERT rather than EXPECT: it leaves expect_cases before found->second would read the end
      // iterator. The cases after it are then not checked.
      ASSERT_NE(found, tables[c.table].end()) << what;
      EXPECT_EQ(found->second, std::vector<std::string>{c.flags}) << what;
    }
  }
};

TEST(ThematicRules, HoldTheTwentyEightTablesInTheirSequenceAndFormats) {
  const auto& rules = thematic_rules();
  ASSERT_EQ(rules.size(), 28u);
  for (size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(rules[i].name, kResultTables[8 + i]);
    const bool own_format = rules[i].name == "Financiador_soat" || rules[i].name == "AQV_registros";
    EXPECT_EQ(rules[i].format, own_format ? dbf::Format::FoxPro : dbf::Format::DBase3) << rules[i].name;
  }
  // The constant counts tables and is not an index: the table at position count - 1 is the last
  // one written before the flags are set.
  EXPECT_EQ(rules[kInactiveLabFlagsAfter - 1].name, "Anemia");
}

TEST_F(NuevasFuncionesTest, AMonthWithoutFaultsLeavesEveryTableEmptyWithTheFramesColumns) {
  write_stage_four_tables(kCodeTables, kSituacio);
  // The second record is built to pass: LEV is in situacio, so lab_inexistente leaves it alone,
  // and D509 of type D goes to Anemia only without that lab.
  write_vok_inic({{"fichafam=HC1", {}}, {"fichafam=HC2", {slot("D", "Z001"), slot("D", "D509", "LEV")}}});
  run_stages_two_to_four();
  const bool have_dbfread = fixtures::run_program({"/usr/bin/python3", "-c", "import dbfread"}).status == 0;
  std::vector<std::string> standard;
  std::istringstream names{std::string(kCamposEstandar)};
  for (std::string name; std::getline(names, name, ',');) standard.push_back(name);
  ASSERT_EQ(standard.size(), 48u);
  for (const ThematicRule& rule : thematic_rules()) {
    const std::string name(rule.name);
    const dbf::Table table = dbf::Table::open(table_path(name), dbf::Access::ReadOnly);
    EXPECT_EQ(table.record_count(), 0u) << name;
    std::vector<std::string> expected = standard;
    for (int n = 1; n <= flag_count(rule.layout); ++n) expected.push_back("t_error" + std::to_string(n));
    if (rule.layout != FlagLayout::SingleFlag) expected.push_back("modified");
    std::vector<std::string> columns;
    for (const dbf::FieldDef& d : table.fields()) {
      columns.push_back(d.name);
      EXPECT_TRUE(d.type == dbf::type::Numeric || !d.name.starts_with("T_ERROR")) << name;
    }
    ASSERT_EQ(columns.size(), expected.size()) << name;
    for (size_t i = 0; i < columns.size(); ++i) EXPECT_TRUE(dbf::same_field_name(columns[i], expected[i])) << name << " " << i;
    EXPECT_EQ(table.format(), rule.format) << name;
    if (have_dbfread) {
      EXPECT_EQ(fixtures::run_program({"/usr/bin/python3", VOK_READ_DBF_SCRIPT, table_path(name).string()}).status, 0)
          << name;
    }
  }
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".bak") << entry.path();
    EXPECT_NE(entry.path().filename(), "apps.dbf") << entry.path();
  }
}

TEST_F(NuevasFuncionesTest, AMissingTableIsNamedBeforeAnyThematicTableIsWritten) {
  for (const char* missing : {"vok_/Tablas Diagnosticos_servicios/Codigos_DPR.dbf", "VOK/VOKV4/VOKDAT/situacio.dbf",
                              "VOK/VOKV4/VOKDAT/mstrpers.dbf"}) {
    // Written anew in each round, because the round before removed one of the tables.
    write_stage_four_tables(kCodeTables, kSituacio);
    write_vok_inic({{"", {}}});
    run_both_stages();
    // Removed after stages 2 and 3 have run, so that Nuevas_Funciones is the one to meet the gap.
    remove(missing);
    try {
      Nuevas_Funciones(session);
      ADD_FAILURE() << missing;
    } catch (const MissingFile& e) {
      EXPECT_EQ(e.name, fs::path(missing).filename().string());
    }
    EXPECT_FALSE(fs::exists(table_path("Financiador_soat"))) << missing;
  }
}

// Neighbouring cases mark the edge of a rule. fi=04 counts as 4 while 14 does not. Proced_Mnr_12
// takes edad=11, 30 days and 8 months, but not edad=12 or a blank unit. Maquina flags Z999 and
// Z9991 and passes Z998.
TEST_F(NuevasFuncionesTest, CodeValidityTables) {
  write_stage_four_tables(kCodeTables, kSituacio);
  // lab_inexistente passes 12 and 3A although situacio lists neither, while ABC is flagged.
  // Reg_no_hc takes sn and s/h in either case and with outer blanks, but not SN1 or S-N. Digits
  // follow slot positions: in Reg_inactivo the slots Z001, J00X, Z001, Z001, J069 give 010010, and
  // the unused sixth slot stays 0.
  expect_cases({
      {"Financiador_soat", "fi=4", {slot("D", "Z3591")}, "000000"},
      {"Financiador_soat", "fi=4", {slot("D", "Z001"), slot("D", "Z349")}, "110000"},
      {"Financiador_soat", "fi=4 edad=15", {slot("D", "Z003")}, nullptr},
      {"Financiador_soat", "fi=4 edad=15 tip_edad=M", {slot("D", "Z003")}, "100000"},
      {"Financiador_soat", "fi=4 edad=20", {slot("D", "Z003")}, "100000"},
      {"Financiador_soat", "fi=04", {slot("D", "Z001")}, "100000"},
      {"Financiador_soat", "fi=14", {slot("D", "Z001")}, nullptr},
      {"Financiador_soat", "fi=1", {slot("D", "Z001")}, nullptr},
      {"Reg_inactivo", "",
       {slot("D", "Z001"), slot("D", "J00X"), slot("D", "Z001"), slot("D", "Z001"), slot("D", "J069")}, "010010"},
      {"Reg_inactivo", "", {slot("D", "K000")}, nullptr},
      {"Evaluacion_Codigos_I", "", {slot("R", "Z001")}, "100000"},
      {"Evaluacion_Codigos_I", "", {slot("D", "Z001"), slot("P", "Z001")}, "010000"},
      {"Evaluacion_Codigos_I", "", {slot("", "Z001")}, "100000"},
      {"Evaluacion_Codigos_I", "", {slot("D", "Z001")}, nullptr},
      {"Anemia", "", {slot("P", "D509")}, nullptr},
      {"Anemia", "", {slot("P", "D509", "LEV")}, "100000"},
      {"Anemia", "", {slot("D", "D509", "LEV")}, nullptr},
      {"Anemia", "", {slot("D", "D509")}, "100000"},
      {"Anemia", "", {slot("", "D509")}, nullptr},
      {"Reg_no_hc", "fichafam=sn", {}, "1"},
      {"Reg_no_hc", "fichafam=' s/h '", {}, "1"},
      {"Reg_no_hc", "fichafam=S\\H", {}, "1"},
      {"Reg_no_hc", "fichafam=SN1", {}, nullptr},
      {"Reg_no_hc", "fichafam=S-N", {}, nullptr},
      {"lab_inexistente", "", {slot("D", "Z001", "12")}, nullptr},
      {"lab_inexistente", "", {slot("D", "Z001", "3A")}, nullptr},
      {"lab_inexistente", "", {slot("D", "Z001"), slot("D", "Z001", "ABC")}, "010000"},
      {"lab_inexistente", "", {slot("D", "Z001", "LEV")}, nullptr},
      {"Cie_vok", "", {slot("D", "Z001"), slot("D", "J069"), slot("D", "K000")}, "011000"},
      {"Cpt_vok", "", {slot("D", "90585"), slot("D", "99199")}, "100000"},
      {"Proced_Mnr_12", "edad=11", {slot("D", "Z302")}, "100000"},
      {"Proced_Mnr_12", "edad=30 tip_edad=D", {slot("D", "Z302")}, "100000"},
      {"Proced_Mnr_12", "edad=8 tip_edad=M", {slot("D", "Z001"), slot("D", "Z302")}, "010000"},
      {"Proced_Mnr_12", "edad=12", {slot("D", "Z302")}, nullptr},
      {"Proced_Mnr_12", "edad=5 tip_edad=", {slot("D", "Z302")}, nullptr},
      {"No_varones", "sexo=M", {slot("D", "N771")}, "100000"},
      {"No_varones", "sexo=F", {slot("D", "N771")}, nullptr},
      {"Maquina", "", {slot("D", "Z999"), slot("D", "Z9991"), slot("D", "Z998")}, "110000"},
      {"Codigos_no_vok", "", {slot("D", "Z001"), slot("D", "X999")}, "010000"},
  });
}

TEST_F(NuevasFuncionesTest, AnEmptyLabValueIsUnlistedWhenSituacioListsNoEmptyValue) {
  write_stage_four_tables(kCodeTables, {"LEV|A"});
  write_vok_inic({{"", {slot("D", "Z001", "LEV"), slot("D", "Z001")}}});
  run_stages_two_to_four();
  // Slot 1 holds LEV and passes. Slot 2 has a code and slots 3 to 6 have none, yet the blank lab
  // counts as unlisted in all five, hence 011111. This is why kSituacio carries a blank entry.
  EXPECT_EQ(rows_of("lab_inexistente"), (std::map<int64_t, std::vector<std::string>>{{1, {"011111"}}}));
}

TEST_F(NuevasFuncionesTest, AnInactiveLabValueSetsItsSlotsGeneralFlagAndSendsTheRecordToGenerales) {
  write_stage_four_tables(kCodeTables, kSituacio);
  write_vok_inic({{"num_reg=1", {slot("D", "Z001"), slot("D", "Z001"), slot("D", "Z001", "INA")}}, {"num_reg=2", {}}});
  run_stages_two_to_four();
  // INA stands in slot 3 and situacio lists it as I. Slot n sets flag 92 + n, so slot 3 gives 95
  // and the six slots span 93 to 98.
  EXPECT_EQ(flags_by_row(), (std::vector<std::set<int>>{{95}, {}}));
  write_generales(session);
  const dbf::Table generales = dbf::Table::open(result_folder() / "Generales.dbf", dbf::Access::ReadOnly);
  ASSERT_EQ(generales.record_count(), 1u);
  EXPECT_EQ(generales.row(0).integer(generales.field("num_reg")), 1);
}

// The flags are set after Anemia's table and before lab_inexistente's: a table that copies
// sw shows it as it stood at the table's turn.
TEST_F(NuevasFuncionesTest, TablesThatCopySwShowItAsItStoodAtTheirTurn) {
  write_stage_four_tables(kCodeTables, kSituacio);
  // One record made to land in both tables compared below: D509 without a lab goes to Anemia, Z001
  // with lab 4 at 10 days goes to Cred_incorrecto, and INA in slot 3 sets flag 95 between the two.
  write_vok_inic({{"edad=10 tip_edad=D", {slot("D", "Z001", "4"), slot("D", "D509"), slot("D", "Z001", "INA")}}});
  run_both_stages();
  session.state.campos_estandar = std::string(kCamposEstandar) + ",sw";
  Nuevas_Funciones(session);
  EXPECT_EQ(flags_by_row(), (std::vector<std::set<int>>{{95}}));
  const auto sw_by_num_reg = [&](std::string_view name) {
    const dbf::Table table = dbf::Table::open(table_path(name), dbf::Access::ReadOnly);
    std::map<int64_t, int64_t> sw;
    const dbf::Field num_reg = table.field("num_reg"), sw_field = table.field("sw");
    table.scan([&](const dbf::Row& row) { sw[row.integer(num_reg)] = row.integer(sw_field); });
    return sw;
  };
  // Anemia was written before the flags and still holds 0; Cred_incorrecto comes after them and
  // holds 1. Moving the flag step in the sequence changes what such tables show.
  EXPECT_EQ(sw_by_num_reg("Anemia"), (std::map<int64_t, int64_t>{{1, 0}}));
  EXPECT_EQ(sw_by_num_reg("Cred_incorrecto"), (std::map<int64_t, int64_t>{{1, 1}}));
}

// Cred_incorrecto's limit depends on age: at 10 days lab 3 passes and 4 is flagged, at edad=5 lab
// 1 passes and 2 is flagged. In the three-slot case labs 1 and 20 are flagged and the D509 between
// them is not, hence 101000.
TEST_F(NuevasFuncionesTest, StaffGrowthControlAndIronTables) {
  write_stage_four_tables(kCodeTables, kSituacio);
  // Sup_hierro rows have twelve flags, and slot 1 owns digits 1 and 7. A lab above the limit sets
  // both, while VA1 at 2 months sets only the first. The limit moves with age: at 8 months 6
  // passes and 7 does not, at edad=3 12 passes and 13 does not.
  expect_cases({
      {"Maestro_personal", "plaza=00000000000", {}, "1"},
      {"Maestro_personal", "plaza=", {}, "1"},
      {"Maestro_personal", "", {}, nullptr},
      {"Cred_incorrecto", "edad=10 tip_edad=D", {slot("D", "Z001", "3")}, nullptr},
      {"Cred_incorrecto", "edad=10 tip_edad=D", {slot("D", "Z001", "4")}, "100000"},
      {"Cred_incorrecto", "edad=6 tip_edad=M", {slot("R", "Z001", "1")}, "100000"},
      {"Cred_incorrecto", "edad=5", {slot("D", "Z001", "2")}, "100000"},
      {"Cred_incorrecto", "edad=5", {slot("D", "Z001", "1")}, nullptr},
      {"Cred_incorrecto", "edad=12", {slot("R", "Z001", "9")}, nullptr},
      {"Cred_incorrecto", "edad=0 tip_edad=D", {slot("R", "Z001", "9")}, nullptr},
      {"Cred_incorrecto", "edad=3 tip_edad=M", {slot("D", "Z001", "1"), slot("D", "D509", "LEV"), slot("D", "Z001", "20")},
       "101000"},
      {"Sup_hierro", "edad=4 tip_edad=M", {slot("D", "Z298", "SF1")}, nullptr},
      {"Sup_hierro", "edad=4 tip_edad=M", {slot("D", "Z298", "SF3")}, "100000100000"},
      {"Sup_hierro", "edad=8 tip_edad=M", {slot("D", "Z298", "VA2")}, nullptr},
      {"Sup_hierro", "edad=8 tip_edad=M", {slot("D", "Z298", "6")}, nullptr},
      {"Sup_hierro", "edad=8 tip_edad=M", {slot("D", "Z298", "7")}, "100000100000"},
      {"Sup_hierro", "edad=3", {slot("D", "Z298", "TA")}, nullptr},
      {"Sup_hierro", "edad=3", {slot("D", "Z298", "12")}, nullptr},
      {"Sup_hierro", "edad=3", {slot("D", "Z298", "13")}, "100000100000"},
      {"Sup_hierro", "edad=2 tip_edad=M", {slot("D", "Z298")}, nullptr},
      {"Sup_hierro", "edad=20 tip_edad=D", {slot("D", "Z298", "SF1")}, nullptr},
      {"Sup_hierro", "edad=2 tip_edad=M", {slot("D", "Z298", "VA1")}, "100000000000"},
      {"Sup_hierro", "edad=2 tip_edad=M", {slot("D", "Z298", "SF3")}, "100000100000"},
  });
}

TEST_F(NuevasFuncionesTest, AStaffCodeTheMasterListsIsNotReported) {
  // The third argument fills the staff master. With the zeros and the blank code listed in it,
  // records 1 and 2 pass, although the same plaza values are reported in the Maestro_personal
  // cases above. Only 99999999999 is unlisted, so only record 3 appears.
  write_stage_four_tables(kCodeTables, kSituacio, {"12345678901", "00000000000", ""});
  write_vok_inic({{"num_reg=1 plaza=00000000000", {}}, {"num_reg=2 plaza=", {}}, {"num_reg=3 plaza=99999999999", {}}});
  run_stages_two_to_four();
  EXPECT_EQ(rows_of("Maestro_personal"), (std::map<int64_t, std::vector<std::string>>{{3, {"1"}}}));
}

// Reg_parto depends on the establishments written in the constructor: O82 of type D is flagged at
// 000006210, category II-1, and passes at 000006209, category I-3.
TEST_F(NuevasFuncionesTest, DevelopmentDeliveryScreeningAndPrenatalTables) {
  write_stage_four_tables(kCodeTables, kSituacio);
  // IVAA accepts N and AN but flags a blank lab, 1 and P. AQV_registros matches Z302 and not
  // Z3021, flags edad=25 but not 30, and leaves out the fichafam values APP1, AAA1 and AMS1. In
  // CPN_incorrecto a PC on Z001 beside Z3491 passes, but on Z359 both slots are flagged.
  expect_cases({
      {"Estimulacion", "edad=4", {slot("D", "99411")}, nullptr},
      {"Estimulacion", "edad=5 tip_edad=D", {slot("D", "99411", "1A")}, nullptr},
      {"Estimulacion", "edad=5 tip_edad=D", {slot("D", "99411")}, "100000"},
      {"Lactancia", "edad=30", {slot("D", "Z391")}, "100000"},
      {"Lactancia", "edad=3 tip_edad=M", {slot("D", "Z391")}, nullptr},
      {"Lactancia", "edad=6", {slot("D", "Z391")}, nullptr},
      {"Reg_parto", "cod_2000=000006210", {slot("P", "O82")}, nullptr},
      {"Reg_parto", "cod_2000=000006209", {slot("D", "O82")}, nullptr},
      {"Reg_parto", "cod_2000=000006210", {slot("D", "Z001"), slot("D", "O82")}, "010000"},
      {"Reg_pap1", "", {slot("", "88141", "N")}, nullptr},
      {"Reg_pap1", "", {slot("P", "88141", "N")}, "100000"},
      {"Reg_pap1", "", {slot("D", "88141", "PC")}, nullptr},
      {"Reg_pap2", "edad=5", {slot("D", "Z0141", "N")}, "100000"},
      {"CPN_incorrecto", "", {slot("D", "Z3491", "3"), slot("D", "Z001", "PC")}, nullptr},
      {"CPN_incorrecto", "", {slot("D", "Z3491", "PC")}, "100000"},
      {"CPN_incorrecto", "edad=65", {slot("D", "Z3491", "3"), slot("D", "Z001", "PC")}, "100000"},
      {"CPN_incorrecto", "", {slot("D", "Z3491")}, nullptr},
      {"CPN_incorrecto", "", {slot("D", "Z3491", "3"), slot("D", "Z359", "PC")}, "110000"},
      {"IVAA", "", {slot("D", "Z0182", "N"), slot("D", "Z0182", "AN")}, nullptr},
      {"IVAA", "", {slot("D", "Z0182"), slot("D", "Z0182", "1"), slot("D", "Z0182", "P")}, "111000"},
      {"Codigos_P", "edad=5", {slot("D", "P070")}, "100000"},
      {"Codigos_P", "edad=5 tip_edad=M", {slot("D", "P070")}, nullptr},
      {"AQV_registros", "edad=25 fichafam=APP1", {slot("D", "Z302")}, nullptr},
      {"AQV_registros", "edad=25 fichafam=AAA1", {slot("D", "Z302")}, nullptr},
      {"AQV_registros", "edad=25 fichafam=AMS1", {slot("D", "Z302")}, nullptr},
      {"AQV_registros", "edad=25", {slot("D", "Z3021")}, nullptr},
      {"AQV_registros", "edad=30", {slot("D", "Z302")}, nullptr},
      {"AQV_registros", "edad=25", {slot("D", "Z001"), slot("D", "Z302")}, "010000"},
  });
}

}  // namespace
}  // namespace vok::quilmaro::testing
