/*
 * Builds the two folders a catalog rebuild works between and reads tables back as text for
 * comparison. The constructor points the session's paths at a temporary folder, writes each
 * register catalog from the shared rows and adds the shipped tables without indexes. A test can
 * then rewrite a single catalog through write_register, leaving the others as they were.
 */
#include "rebuild_folder.h"

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "tests/support/register_builder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

const std::string kLongDescription(120, 'X');

}  // namespace

const std::map<std::string, std::vector<std::string>>& register_rows() {
  // Built once and shared by all the tests, which get it as const. Some rows point to a parent
  // that is not there: red 03 has no disa, district 15|09 has no province, and Z999 has no
  // category Z99.
  static const std::map<std::string, std::vector<std::string>> rows = {
      {"capitulo", {"01|INFECCIOSAS", "02|TUMORES"}},
      {"grupo", {"0101|INTESTINALES|01"}},
      {"categori", {"A00|COLERA|01|01"}},
      {"tabdiag", {"A000|COLERA CLASICO|D|A00", "Z999|" + kLongDescription + "|D|Z99"}},
      {"disa", {"01|LIMA NORTE", "02|CALLAO"}},
      {"red", {"01|01|RED TUPAC", "03|01|RED SIN DISA"}},
      {"microred", {"01|01|01|MR COLLIQUE"}},
      {"renaes",
       {"12345678|HOSPITAL|01|LIMA NORTE|01|RED TUPAC|01|MR COLLIQUE|15|01|01|2|1|II-1",
        "5|PUESTO|02|CALLAO|02|RED B|03|MR C|07|01|02|1|3|I-1"}},
      {"tablaups", {"301101|MEDICINA GENERAL|1"}},
      {"dpto", {"15|LIMA", "07|CALLAO"}},
      {"prov", {"15|01|LIMA"}},
      {"dist", {"15|01|01|LIMA", "15|09|01|SIN PROVINCIA"}},
      {"financia", {"1|SIS", "11|OTRO"}},
      {"tabetnia", {"01|ASHANINKA|02|AMAZONICO", "02|AYMARA|01|ANDINO", "03|MATSIGENKA|02|AMAZONICO BIS"}},
      {"tabetnia_2018", {"80|MESTIZO|05"}},
      {"profesio", {"01|MEDICO"}},
      {"mstrpers", {"12345678901|PEREZ JUAN|01"}},
      {"tabvar", {"SEXO_M|MASCULINO"}},
  };
  return rows;
}

// The order of the members matters: dir must be built before register_folder, and ui before the
// session that uses it.
RebuildFolder::RebuildFolder() : register_folder(dir / "vokdat"), session(ui, files::DriveMap()) {
  session.state._pathraiz = dir.path();
  session.state._pathdatos = dir / "Datos";
  session.state.settings._vmpathvokdat = register_folder.string() + "/";
  fs::create_directories(register_folder);
  fs::create_directories(datos());
  for (const auto& [name, rows] : register_rows()) write_register(name, rows);
  // The rows of the shipped tables are stored out of order, so an index over them has something to
  // sort.
  fixtures::write_table(datos() / "bypass.dbf", {FieldDef::character("codigo", 6), FieldDef::character("descrip", 40)},
                        {"B|SEGUNDA", "A|PRIMERA"});
  fixtures::write_table(
      datos() / "etareo.dbf",
      {FieldDef::character("reporte", 3), FieldDef::numeric("eta_cod", 2), FieldDef::character("eta_desc", 25)},
      {"901|2|NINO", "901|10|ADULTO MAYOR", "901|1|RECIEN NACIDO"});
  fixtures::write_table(
      datos() / "grup_000.dbf",
      {FieldDef::character("repo_cod", 6), FieldDef::character("grup_id", 7), FieldDef::character("descrip", 40)},
      {"21201|002|B", "21201|001|A", "21101|001|C"});
}

void RebuildFolder::write_register(const std::string& name, const std::vector<std::string>& rows) const {
  fixtures::write_catalog(register_folder, name, rows);
}

std::vector<std::string> rows_of(const fs::path& path) {
  const dbf::Table table = dbf::Table::open(path, dbf::Access::ReadOnly);
  std::vector<dbf::Field> fields;
  for (size_t i = 0; i < table.fields().size(); ++i) fields.push_back(table.field(i));
  std::vector<std::string> rows;
  table.scan([&](const dbf::Row& row) {
    std::string text;
    for (const dbf::Field& f : fields) {
      // The address tells the first field from the rest, so no bar is put before it. This works
      // because the loop refers to the elements of the vector and does not copy them.
      if (&f != &fields.front()) text += '|';
      text += dbf::trim(row.raw(f));
    }
    rows.push_back(std::move(text));
  });
  return rows;
}

}  // namespace vok::talvero::testing
