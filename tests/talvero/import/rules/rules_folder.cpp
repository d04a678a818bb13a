/*
 * Builds a throwaway program folder for a rule test and reads the resulting table back as plain
 * values. The constructor lays down the folders and templates, the write_ methods add a test's
 * input tables, and cells() and codes() read for_2019.dbf, which must exist by then. Every path
 * derives from dir, so the session and march point into the same tree.
 */
#include "rules_folder.h"

#include <filesystem>

#include "platform/dbf/compare.h"
#include "platform/dbf/index.h"
#include "platform/dbf/table.h"

namespace vok::talvero::testing {

namespace fs = std::filesystem;
using dbf::FieldDef;

// Relies on the header's member order: ui is declared before session, so it is already constructed
// when session receives it.
RulesFolder::RulesFolder() : session(ui, files::DriveMap()) {
  session.state._pathraiz = dir.path();
  session.state._pathdatos = dir.path() / "Datos";
  fs::create_directories(session.state._pathdatos);
  fixtures::write_year_templates(session.state._pathdatos);
  march = {"2019", "03", 2019, 3, dir.path() / "2019", 0};
  fs::create_directories(march.year_folder);
}

void RulesFolder::write_bypass(const std::vector<std::string>& rows) const {
  static const std::vector<FieldDef> fields = {
      FieldDef::character("codigo", 6),     FieldDef::character("repo_cod", 6), FieldDef::numeric("repo_row", 2),
      FieldDef::numeric("repo_col", 2),     FieldDef::character("formula1", 200),
      FieldDef::character("excepcion", 200), FieldDef::numeric("n_dxs", 1),     FieldDef::numeric("valor", 1)};
  const fs::path table = session.state._pathdatos / "ByPass.dbf";
  fixtures::write_table(table, fields, rows);
  // Built from the table just written, so the index has to be made again whenever the rows change.
  dbf::Index::build(dbf::Table::open(table, dbf::Access::ReadOnly), "codigo").save(session.state._pathdatos / "bypass.idx");
}

void RulesFolder::write_care(const std::vector<fixtures::Line>& rows) const {
  fixtures::write_year_table(march.year_folder, "vok", 2019, rows);
}

fs::path RulesFolder::for_table() const { return march.year_folder / "for_2019.dbf"; }

std::vector<Cell> RulesFolder::cells() const {
  const dbf::Table t = dbf::Table::open(for_table(), dbf::Access::ReadOnly);
  const dbf::Field cod = t.field("repo_cod"), row = t.field("repo_row"), col = t.field("repo_col"),
                   valor = t.field("repo_valor"), fecha = t.field("fecha");
  std::vector<Cell> out;
  t.scan([&](const dbf::Row& r) {
    // Only repo_cod is trimmed; fecha is the raw field text, so a blank date would read back as
    // spaces.
    out.push_back({std::string(dbf::trim(r.text(cod))), static_cast<int>(r.integer(row)),
                   static_cast<int>(r.integer(col)), r.number(valor), std::string(r.raw(fecha))});
  });
  return out;
}

std::vector<std::string> RulesFolder::codes() const {
  std::vector<std::string> out;
  for (const Cell& c : cells()) out.push_back(c.repo_cod);
  return out;
}

// Starts from a blank record, so fields other than repo_cod and fecha stay blank. Nothing is
// appended to the table here.
dbf::RecordBuffer march_cell(const dbf::Table& table, const std::string& code) {
  dbf::RecordBuffer r = table.blank_record();
  r.set_text(table.field("repo_cod"), code);
  r.set_date(table.field("fecha"), dbf::Date::from_ymd(2019, 3, 20));
  return r;
}

}  // namespace vok::talvero::testing
