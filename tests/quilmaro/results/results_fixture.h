#pragma once
// A quilmaro run whose month Setiembre2019 has been evaluated: the register's catalogs (DISA
// 34 with two Reds, DISA 07 with one), Final and its copies, the shipped Errores and
// relacion, and result tables written by the test into the month's result folder.

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "quilmaro/results/reporte.h"
#include "register/tables.h"
#include "tests/quilmaro/shell/quilmaro_fixture.h"
#include "tools/datagen.h"

namespace vok::quilmaro::testing {

class ResultsTest : public QuilmaroTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(base());
    lay_out_root(root());
    fixtures::write_catalog(base(), "disa", {"34|LIMA CIUDAD", "07|CALLAO"});
    fixtures::write_catalog(base(), "red", {"34|01|RED LIMA", "34|02|RED RIMAC", "07|01|RED CALLAO"});
    fixtures::write_catalog(base(), "microred", {"34|01|01|MR LIMA", "34|02|01|MR RIMAC", "07|01|01|MR CALLAO"});
    fixtures::write_catalog(base(), "establec",
                            {"000006208|PS LIMA|34|01|01", "000006209|PS LIMA 2|34|01|01", "000007000|PS RIMAC|34|02|01",
                             "000000101|PS CALLAO|07|01|01"});
    fixtures::write_catalog(base(), "tabdiag", {"A000  |COLERA|1|A00|A|0"});
    fixtures::write_catalog(establecimientos(), "renaes", {"6208|PS LIMA|34|||||||||2|1|I-1"});
    datagen::write_diagnosticos_servicios_tables(VOK_DATA_DIR, diagnosticos());
    open();
    std::filesystem::create_directories(month());
  }

  std::filesystem::path month() const { return root() / "Tablas Calidad/Setiembre2019"; }
  std::filesystem::path informes() const { return root() / "Informes/Setiembre2019"; }
  std::filesystem::path diagnosticos() const { return root() / "Tablas Diagnosticos_servicios"; }

  // A result table in the month's result folder: the unit codes, the given flags (each
  // N(1)), then the period 2019-09. A row: "cod_2000|disa|cod_disa|cod_red|cod_mic|flag...".
  void write_result(const std::string& file, const std::vector<std::string>& rows,
                    const std::vector<std::string>& flags = {"t_error1"}) {
    std::vector<dbf::FieldDef> fields = {dbf::FieldDef::character("cod_2000", 9), dbf::FieldDef::numeric("disa", 2),
                                         dbf::FieldDef::character("cod_disa", 2), dbf::FieldDef::character("cod_red", 2),
                                         dbf::FieldDef::character("cod_mic", 2)};
    for (const std::string& flag : flags) fields.push_back(dbf::FieldDef::numeric(flag, 1));
    fields.push_back(dbf::FieldDef::numeric("ano", 4));
    fields.push_back(dbf::FieldDef::numeric("mes", 2));
    std::vector<std::string> full;
    for (const std::string& row : rows) full.push_back(row + "|2019|9");
    fixtures::write_table(month() / file, fields, full);
  }

  // "OK" of the main window accepted DISA 34: DISA mode.
  void disa_accepted() {
    State& s = session.state;
    s.niveladmin = 1;
    s.banderadisa = true;
    s.flagcobertura = false;
    s.principal.ComboDisa = "34";
  }

  // The scope choice as the window leaves it.
  void choose(int level, int inddisa, int indred, int indmicrored, int indestab, std::string valdisa = "",
              std::string valred = "", std::string valmicred = "", std::string valestab = "") {
    State& s = session.state;
    s.niveladmin = level;
    s.inddisa = inddisa, s.indred = indred, s.indmicrored = indmicrored, s.indestab = indestab;
    s.valdisa = valdisa, s.valred = valred, s.valmicred = valmicred, s.valestab = valestab;
  }

  void report() {
    std::string caption = "Reporte";
    btnReporte(session, caption, "2019", 9);
  }

  // The trimmed values of `field` of every row of `table`, in order.
  static std::vector<std::string> column(const std::filesystem::path& table, const std::string& field) {
    const dbf::Table t = dbf::Table::open(table, dbf::Access::ReadOnly);
    const dbf::Field f = t.field(field);
    std::vector<std::string> out;
    t.scan([&](const dbf::Row& r) { out.emplace_back(dbf::trim(r.text(f))); });
    return out;
  }
  static std::vector<std::string> field_names(const std::filesystem::path& table) {
    const dbf::Table t = dbf::Table::open(table, dbf::Access::ReadOnly);
    std::vector<std::string> out;
    for (const dbf::FieldDef& f : t.fields()) out.push_back(f.name);
    return out;
  }
  // A table of the register's record layout followed by `extra` (each "name N1", "name C6"),
  // one row per "field=value field=value" line; unnamed fields stay blank.
  static void write_rows(const std::filesystem::path& path, const std::vector<std::string>& extra,
                         const std::vector<std::string>& rows) {
    std::vector<dbf::FieldDef> defs = reg::voka_fields();
    for (const std::string& e : extra) {
      const size_t space = e.find(' ');
      const std::string name = e.substr(0, space);
      const int width = std::stoi(e.substr(space + 2));
      defs.push_back(e[space + 1] == 'N' ? dbf::FieldDef::numeric(name, width) : dbf::FieldDef::character(name, width));
    }
    dbf::Table t = dbf::Table::create(path, defs, dbf::CreateOptions{dbf::Format::FoxPro});
    for (const std::string& line : rows) {
      dbf::RecordBuffer r = t.blank_record();
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        const size_t eq = word.find('=');
        const dbf::Field f = t.field(word.substr(0, eq));
        const std::string value = word.substr(eq + 1);
        if (f.type == dbf::type::Numeric) {
          r.set_integer(f, std::stoll(value));
        } else {
          r.set_text(f, value);
        }
      }
      t.append(r);
    }
  }
  std::set<std::string> report_files() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(informes())) out.insert(e.path().filename().string());
    return out;
  }
};

}  // namespace vok::quilmaro::testing
