#pragma once
// A month's result folder as stage 1 leaves it (vok_inic, Establec), with Final, the ubigeo
// and age tables and the register catalogs the general checks read, in a fresh temporary
// folder mapped as drive C.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "quilmaro/shell/state.h"
#include "tests/support/recording_ui.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::quilmaro::testing {

// vok_inic as stage 1 writes it: the month's record table, the page's codif, cod_servsa and
// plaza, disa, and the establishment's fields.
std::vector<dbf::FieldDef> vok_inic_fields();
// Final of Tablas Establecimientos (cat_estab and ambito nullable).
std::vector<dbf::FieldDef> final_fields();
// Establec of the month's result folder: the register's establec, desc_disa and disa.
std::vector<dbf::FieldDef> establec_copy_fields();
// A rule table of the family-planning and eye-health checks, every field their procedures read.
std::vector<dbf::FieldDef> rule_table_fields();
// The layout of a rule check's code table (pf_codigos, SO_codigos).
std::vector<dbf::FieldDef> code_table_fields();

// A person record of establishment 000006208 of DISA 34 that passes every check; a line's
// field=value pairs replace its values. Slots default to one definitive "Z001".
inline constexpr std::string_view kPersonRecord =
    "cod_2000=000006208 ano=2019 mes=9 nom_lote=001 num_pag=1 num_reg=1 dia=15 fichafam=HC0001 cod_dpto=15 "
    "cod_prov=01 cod_dist=01 edad=30 tip_edad=A sexo=F establec=N servicio=N mt=M dni=PER112345678 fi=1 et=80 "
    "codif=1 cod_servsa=301101 plaza=12345678901 disa=34 desc_estab='PS LIMA' cod_disa=34 cod_red=01 cod_mic=01 "
    "tipoestab=1 dpto_eess=15 prov_eess=01 dist_eess=01";
// What turns the person record into a well-filled activity sheet, with a fichafam after it.
inline constexpr std::string_view kSheetFields = "edad=0 tip_edad= sexo= establec= servicio= dni= fi= et=";

class CheckStageTest : public ::testing::Test {
 protected:
  CheckStageTest();

  std::filesystem::path result_folder() const { return dir / "vok_/Tablas Calidad/Septiembre2019"; }
  std::filesystem::path working_table() const { return result_folder() / "voka0919.dbf"; }

  // vok_inic with these records over kPersonRecord (a record without slots gets "DZ001").
  void write_vok_inic(const std::vector<fixtures::Line>& records);
  // Final's rows as "|" rows in final_fields() order; the default lists 000006208 once.
  void write_final(const std::vector<std::string>& rows);
  // Removes one table the checks read, by its path under the temporary folder.
  void remove(const std::string& relative);

  void run_both_stages();
  // Stage 4's own tables: the eight code tables of Tablas Diagnosticos_servicios (rows of
  // codigo by table name; a table not named is written empty), situacio ("valores|est" rows)
  // and mstrpers (codpsal rows; by default the person record's plaza).
  void write_stage_four_tables(const std::map<std::string, std::vector<std::string>>& code_tables,
                               const std::vector<std::string>& situacio,
                               const std::vector<std::string>& mstrpers = {"12345678901"});
  // Stages 2, 3 and 4 over vok_inic.
  void run_stages_two_to_four();
  // The flags set on each row of the working table, by row.
  std::vector<std::set<int>> flags_by_row() const;

  fixtures::TempFolder dir;
  fixtures::RecordingUi ui;
  Session session;
};

}  // namespace vok::quilmaro::testing
