/*
 * Builds the folder that a test of the check stages runs on and reads back what the stages
 * flagged. The constructor maps a temporary folder as drive C and fills it with catalogs, date and
 * age tables, one establishment and a month without records. A test then writes its records with
 * write_vok_inic, adds the stage 4 tables if it needs them, runs the stages on the one session and
 * looks at flags_by_row. The session names folders by drive C paths while the writers here name
 * them below dir, so both spellings must agree.
 */
#include "tests/quilmaro/checks/check_fixture.h"

#include <fmt/format.h>

#include "platform/dbf/compare.h"
#include "quilmaro/checks/consistencia.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/checks/logica.h"
#include "quilmaro/checks/nuevas_funciones.h"
#include "quilmaro/shell/principal.h"
#include "register/tables.h"
#include "tests/quilmaro/checks/check_folders.h"
#include "tests/support/line_format.h"

namespace vok::quilmaro::testing {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

FieldDef C(const char* name, uint16_t width) { return FieldDef::character(name, width); }
FieldDef N(const char* name, uint16_t width) { return FieldDef::numeric(name, width); }

files::DriveMap drive_c(const fixtures::TempFolder& dir) {
  files::DriveMap d;
  d.map('C', dir.path());
  return d;
}

// Every date of 2019, and the ages a person's encoded age admits.
std::vector<std::string> dates_of_2019() {
  // 2019 is not a leap year, so February has 28 days and the table gets 365 rows.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> rows;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= kDays[m - 1]; ++d) rows.push_back(fmt::format("2019|{}|{}", m, d));
  return rows;
}
std::vector<std::string> person_ages() {
  std::vector<std::string> rows;
  // Ages start at 1 and run to 29 days, 11 months and 99 years, which makes 139 rows such as 11|M.
  for (const auto& [unit, top] : {std::pair{'D', 29}, {'M', 11}, {'A', 99}})
    for (int n = 1; n <= top; ++n) rows.push_back(fmt::format("{}|{}", n, unit));
  return rows;
}

}  // namespace

std::vector<FieldDef> vok_inic_fields() {
  std::vector<FieldDef> f = reg::voka_fields();
  for (FieldDef d : {C("codif", 1), C("cod_servsa", 6), C("plaza", 11), N("disa", 2), C("desc_estab", 100),
                     C("cod_disa", 2), C("cod_red", 2), C("cod_mic", 2), C("tipoestab", 1), C("dpto_eess", 2),
                     C("prov_eess", 2), C("dist_eess", 2)})
    f.push_back(d);
  return f;
}

std::vector<FieldDef> final_fields() {
  return {N("disa", 2),       C("cod_disa", 2),  C("desc_disa", 40),           C("cod_red", 2),
          C("desc_red", 40),  C("cod_mic", 2),   C("desc_micro", 40),          C("cod_estab", 9),
          C("cat_estab", 5).as_nullable(), C("desc_estab", 100), N("ambito", 1).as_nullable()};
}

std::vector<FieldDef> establec_copy_fields() {
  std::vector<FieldDef> f = reg::register_catalog_fields("establec");
  f.push_back(C("desc_disa", 40));
  f.push_back(N("disa", 2));
  return f;
}

std::vector<FieldDef> rule_table_fields() {
  return {C("cod_ant", 6), C("codigo", 6),   C("sx", 2),      C("td", 1),      C("est", 1),         N("sw", 1),
          N("edad_min", 3), N("edad_max", 3), C("lab", 20), C("sig_lab", 20), C("comentario", 80)};
}

std::vector<FieldDef> code_table_fields() { return {N("id", 3), C("cod_ant", 6), N("tabla", 1)}; }

// The class declares dir and ui before session, so both are built when session takes them;
// declaring session first would hand it members that do not exist yet.
CheckStageTest::CheckStageTest() : session(ui, drive_c(dir)) {
  set_september_2019_folders(session.state);
  // The shared September 2019 helper leaves these three values unset, so they are filled in here.
  session.state.rutadiagnosticos = "C:\\vok_\\Tablas Diagnosticos_servicios\\";
  session.state.rutatemporal = "C:\\vok_\\Temp\\";
  session.state.campos_estandar = kCamposEstandar;
  const fs::path base = dir / "VOK/VOKV4/VOKDAT", ubigeo = dir / "vok_/Tablas Ubigeo_tiempo";
  // result_folder() is the folder that rutacalidad names in the session; a change to one has to be
  // made in the other.
  for (const fs::path& p : {base, ubigeo, dir / "vok_/Tablas Establecimientos", dir / "vok_/Tablas Diagnosticos_servicios",
                            dir / "vok_/Temp", result_folder()})
    fs::create_directories(p);
  fixtures::write_table(ubigeo / "parafecha.dbf", {N("ano", 4), N("mes", 2), N("dia", 2)}, dates_of_2019());
  fixtures::write_table(ubigeo / "PARAEDAD.dbf", {N("edad", 2), C("tip_edad", 1)}, person_ages());
  fixtures::write_catalog(base, "tabdist", {"150101|LIMA"});
  fixtures::write_catalog(base, "tablaups", {"301101|MEDICINA|1"});
  fixtures::write_catalog(base, "tabdiag",
                          {"Z001|CONTROL|||A|", "A000|COLERA||A00|A|", "B04X|VIRUELA DE LOS MONOS||B04|A|",
                           "N40X|HIPERPLASIA DE PROSTATA||N40|A|", "J00X|RINOFARINGITIS||J00|I|",
                           "X00X|EXPOSICION AL FUEGO||X00||", "L200|DOS LABS||L20|A|2", "U1171|ACTIVIDAD||U11|A|",
                           "U4152|SESION||U41|A|"});
  // The last two values, LIMA CIUDAD and 34, fill the desc_disa and disa that
  // establec_copy_fields() appends to the register's layout.
  fixtures::write_table(result_folder() / "Establec.dbf", establec_copy_fields(),
                        {"000006208|PS LIMA|34|01|01|1|15|01|01|LIMA CIUDAD|34"});
  write_final({"34|34|LIMA CIUDAD|01|RED LIMA|01|MR LIMA|000006208|I-1|PS LIMA|1"});
  // The month's live tables and backup, which the page totals at the end of stage 3 read.
  fixtures::write_month(base, 2019, 9, {}, {});
  // The copy is taken once, after Final is written. A test that calls write_final later changes
  // Final alone, and backup.dbf keeps the row above.
  fs::copy_file(dir / "vok_/Tablas Establecimientos/Final.dbf", dir / "vok_/Tablas Establecimientos/backup.dbf");
}

void CheckStageTest::write_vok_inic(const std::vector<fixtures::Line>& records) {
  const fs::path path = result_folder() / "vok_inic.dbf";
  dbf::Table table = dbf::Table::create(path, vok_inic_fields(), {.format = dbf::Format::FoxPro});
  for (const fixtures::Line& line : records) {
    // A fresh blank record for each line keeps the values of one line from leaking into the next.
    dbf::RecordBuffer record = table.blank_record();
    // The pairs applied later win: a line that gives just edad=5 changes the age and keeps the
    // rest of the person record.
    fixtures::apply_pairs(table, record, kPersonRecord);
    fixtures::apply_pairs(table, record, line.fields);
    fixtures::apply_slots(table, record, line.slots.empty() ? std::vector<std::string>{"DZ001"} : line.slots);
    table.append(record);
  }
  // The stages open the table by its path, so the records have to be in the file before a stage
  // runs.
  table.flush();
}

void CheckStageTest::write_final(const std::vector<std::string>& rows) {
  const fs::path path = dir / "vok_/Tablas Establecimientos/Final.dbf";
  dbf::Table table = dbf::Table::create(path, final_fields(), {.format = dbf::Format::FoxPro});
  for (const std::string& row : rows) {
    dbf::RecordBuffer record = table.blank_record();
    // Values go by position, the first to disa and the eleventh to ambito. A shorter row leaves
    // the remaining fields blank, and a row must not hold more than eleven values.
    const std::vector<std::string> values = fixtures::split_row(row);
    for (size_t k = 0; k < values.size(); ++k) {
      const dbf::Field f = table.field(k);
      // The word NULL sets the field's null flag, which is different from an empty value. It is
      // meant for cat_estab and ambito, the two nullable fields of this layout.
      if (values[k] == "NULL")
        record.set_null(f, table.null_flags_field());
      else
        fixtures::set_from_text(table, record, final_fields()[k].name, values[k]);
    }
    table.append(record);
  }
  table.flush();
}

// Removing a path that names no file is not an error, so a misspelt name leaves the table in place
// and the test running on it.
void CheckStageTest::remove(const std::string& relative) { fs::remove(dir / relative); }

// Stages 2 and 3 run in this order on one session, so what the first leaves in its state and
// folders is there for the second. The test must have written vok_inic first.
void CheckStageTest::run_both_stages() {
  Ejecutar_Consistencia(session);
  Ejecutar_logica(session);
}

void CheckStageTest::write_stage_four_tables(const std::map<std::string, std::vector<std::string>>& code_tables,
                                             const std::vector<std::string>& situacio,
                                             const std::vector<std::string>& mstrpers) {
  for (const char* name : {"Codigos_D", "Codigos_DR", "Observados", "Codigos_DP", "Codigos_DPR", "Proced_NoMenor12anos",
                           "solo_mujeres", "no_vok"}) {
    // A listed table that the map does not name is written without rows. A map key outside this
    // list is ignored, so a misspelt key shows up as an empty table.
    const auto rows = code_tables.find(name);
    fixtures::write_table(dir / "vok_/Tablas Diagnosticos_servicios" / (std::string(name) + ".dbf"), {C("codigo", 6)},
                          rows == code_tables.end() ? std::vector<std::string>{} : rows->second);
  }
  // The family-planning and eye-health tables, without codes.
  for (const char* name : {"pf_codigos", "SO_codigos"})
    fixtures::write_table(dir / "vok_/Tablas Diagnosticos_servicios" / (std::string(name) + ".dbf"), code_table_fields(), {});
  for (const char* name : {"SSR_no_lab", "SSR_1_lab", "SSR_2_lab", "ssr_sw_2", "SO_no_lab", "SO_1_lab", "SO_2_lab",
                           "SO_Lab1_numerico"})
    fixtures::write_table(dir / "vok_/Tablas Diagnosticos_servicios" / (std::string(name) + ".dbf"), rule_table_fields(), {});
  // The vaccine rules, ids 1 to 28, of a code no record carries.
  std::vector<std::string> vaccines;
  // A row reads 1|XXXXXX|NINGUNA|0|0|0| and its last value, lab, is empty.
  for (int id = 1; id <= 28; ++id) vaccines.push_back(std::to_string(id) + "|XXXXXX|NINGUNA|0|0|0|");
  fixtures::write_table(dir / "vok_/Tablas Diagnosticos_servicios/validacion.dbf",
                        {N("id", 2), C("codigo", 6), C("vacuna", 13), N("tipo", 1), N("min", 3), N("max", 3), C("lab", 30)},
                        vaccines);
  const fs::path base = dir / "VOK/VOKV4/VOKDAT";
  fixtures::write_catalog(base, "situacio", situacio);
  std::vector<std::string> staff;
  for (const std::string& code : mstrpers) staff.push_back(code + "|PERSONAL|01");
  fixtures::write_catalog(base, "mstrpers", staff);
}

// Needs both write_vok_inic and write_stage_four_tables beforehand, because the constructor writes
// neither vok_inic nor the tables that stage 4 adds.
void CheckStageTest::run_stages_two_to_four() {
  run_both_stages();
  Nuevas_Funciones(session);
}

// Gives one set of flag numbers per row, in the order of the scan; a row without flags gives an
// empty set, so positions still match the rows. Along the way it checks that sw is 1 exactly when
// some flag is set, so a test that calls this covers that rule too.
std::vector<std::set<int>> CheckStageTest::flags_by_row() const {
  const dbf::Table table = dbf::Table::open(working_table(), dbf::Access::ReadOnly);
  std::vector<dbf::Field> flags;
  // Flags are numbered from 1 and the vector from 0, so flag n sits at n - 1. Looking the fields
  // up once spares a search by name on each row.
  for (int n = 1; n <= kFlagCount; ++n) flags.push_back(table.field(flag_field_name(n)));
  const dbf::Field sw = table.field("sw");
  std::vector<std::set<int>> rows;
  table.scan([&](const dbf::Row& row) {
    std::set<int> set;
    for (int n = 1; n <= kFlagCount; ++n)
      if (row.integer(flags[static_cast<size_t>(n - 1)]) == 1) set.insert(n);
    // The check does not stop the scan, so several wrong rows are reported in one run, with row
    // numbers counted from 1.
    EXPECT_EQ(row.integer(sw), set.empty() ? 0 : 1) << "sw of row " << row.recno() + 1;
    rows.push_back(set);
  });
  return rows;
}

}  // namespace vok::quilmaro::testing
