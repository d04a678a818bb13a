/*
 * Joins a table with backup to add the administrative units of each row's establishment. The four
 * public functions differ in the unit fields they ask for, in which side's fields come first and
 * in whether the target folder is made; adapt() does the join for them all. adaptarTablasLogicas()
 * then goes over the copy a second time to set the period and records that period in the session
 * state.
 */
#include "quilmaro/results/adaptacion.h"

#include <string>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/join.h"
#include "platform/xbase/named_copy.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUnitFields[] = {"cod_disa", "desc_disa", "cod_red",   "desc_red",
                                            "cod_mic",  "desc_micro", "cod_estab", "desc_estab"};

// A dot anywhere in the name counts as an extension: "atenciones" gives "atenciones.dbf", while
// "atenciones.dbf" stays as it is.
std::string table_file(std::string_view tabla) {
  std::string out(tabla);
  if (out.find('.') == std::string::npos) out += ".dbf";
  return out;
}

struct Adaptation {
  std::vector<std::string_view> unit_fields;  // of backup, in order
  bool backup_first = false;                  // backup's fields before the table's
  bool make_folder = false;                   // rutatemp made when missing
};

// The join of the table and backup as rutatemp + tabla; gives the copy's host path.
fs::path adapt(Session& session, std::string_view rutacal, std::string_view rutaestab, std::string_view rutatemp,
               std::string_view tabla, const Adaptation& how) {
  const std::string file = table_file(tabla);
  session.state.default_folder = std::string(rutacal);
  // Both inputs are checked before the folder is made or anything is written, so a missing table
  // leaves the target folder untouched.
  require_file(session, std::string(rutacal), file);
  require_file(session, std::string(rutaestab), "backup.dbf");
  if (how.make_folder) files::make_folder(host(session, rutatemp));
  // current_table names the table being worked on and is cleared only after the join succeeds; an
  // exception in between leaves it set.
  session.current_table = host(session, std::string(rutacal) + file).string();
  const dbf::Table table = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  const dbf::Table backup =
      dbf::Table::open(host(session, std::string(rutaestab) + "backup.dbf"), dbf::Access::ReadOnly);

  std::vector<xbase::JoinColumn> own, units;
  for (const dbf::FieldDef& f : table.fields()) own.push_back({xbase::JoinSide::Left, f.name});
  for (const std::string_view name : how.unit_fields) {
    std::string as(name);
    // A DBF field name holds at most ten characters, so a clashing name is cut to eight to leave
    // room for the suffix: desc_micro becomes desc_mic_b, and the shorter cod_red becomes
    // cod_red_b. The lookup in backup still uses the full name.
    if (table.find_field(name)) as = as.substr(0, 8) + "_b";
    units.push_back({xbase::JoinSide::Right, std::string(name), as});
  }
  xbase::JoinOptions options;
  // A left join keeps the rows whose cod_2000 matches no establishment; an inner join would drop
  // them from the copy.
  options.kind = xbase::JoinKind::Left;
  options.keys = {{"cod_2000", "cod_estab"}};
  // One side's columns are taken first and the other side's appended, so the order within each
  // side does not change.
  options.columns = how.backup_first ? units : own;
  const std::vector<xbase::JoinColumn>& after = how.backup_first ? own : units;
  options.columns.insert(options.columns.end(), after.begin(), after.end());
  const fs::path copy = host(session, std::string(rutatemp) + file);
  xbase::join_to(table, backup, options, copy);
  session.current_table.clear();
  return copy;
}

// Puts disa before the given fields; with the eight of kUnitFields the copy gets nine unit
// columns.
std::vector<std::string_view> with_disa(std::vector<std::string_view> fields) {
  fields.insert(fields.begin(), "disa");
  return fields;
}

}  // namespace

void adaptarTablasLogicas(Session& session, std::string_view rutacal, std::string_view rutaestab,
                          std::string_view rutatemp, std::string_view tabla, int mes1, int anio) {
  // The first pass writes the joined copy under its final name; the second reads that copy and
  // replaces it with one that has the period set.
  const fs::path path = adapt(session, rutacal, rutaestab, rutatemp, tabla,
                              {{std::begin(kUnitFields), std::end(kUnitFields)}, true, false});
  session.current_table = path.string();
  {
    // The block closes the joined copy and the writer before the .bak files are deleted and the
    // session state changes.
    const dbf::Table joined = dbf::Table::open(path, dbf::Access::Exclusive);
    std::vector<dbf::FieldDef> defs = joined.fields();
    // Each period field the copy lacks is added, so that both can be set.
    if (!joined.find_field("mes")) defs.push_back(dbf::FieldDef::numeric("mes", 2));
    if (!joined.find_field("ano")) defs.push_back(dbf::FieldDef::numeric("ano", 4));
    // The new table takes the copy's format and code page, so the text copied from it keeps its
    // meaning.
    xbase::TableWriter writer(path, defs, {joined.format(), joined.codepage()});
    const xbase::NamedCopy copy(joined, writer.table());
    const dbf::Field mes = writer.table().field("mes"), ano = writer.table().field("ano");
    const std::optional<dbf::Field> flags = writer.table().null_flags_field();
    joined.scan([&](const dbf::Row& row) {
      dbf::RecordBuffer& record = writer.blank_row();
      copy.copy(row, record);
      // The join's null flags travel whole: both layouts begin with the same fields.
      if (flags && joined.null_flags_field()) record.set_raw(*flags, row.raw(*joined.null_flags_field()));
      // The period is set after the copy, so the arguments replace whatever mes and ano the table
      // brought along.
      record.set_integer(mes, mes1);
      record.set_integer(ano, anio);
      writer.append(record);
    });
    // An exception during the scan skips the commit, and the two state values below then keep
    // their former period.
    writer.commit();
  }
  session.current_table.clear();
  session.state.valormes = std::to_string(mes1);
  session.state.valoranio = std::to_string(anio);
  // The pattern covers every .bak file in rutatemp, not just one belonging to this table.
  EliminarTemp(session, rutatemp, "*", "bak");
}

void adaptarTablasDNI(Session& session, std::string_view rutacal, std::string_view rutaestab, std::string_view rutatemp,
                      std::string_view tabla) {
  // The two flags put the table's own fields first and leave the folder unmade.
  adapt(session, rutacal, rutaestab, rutatemp, tabla, {{std::begin(kUnitFields), std::end(kUnitFields)}, false, false});
}

void adaptarTablasIniciales(Session& session, std::string_view rutacal, std::string_view rutaestab,
                            std::string_view rutatemp, std::string_view tabla) {
  adapt(session, rutacal, rutaestab, rutatemp, tabla,
        {with_disa({std::begin(kUnitFields), std::end(kUnitFields)}), true, true});
}

void adaptarTablasVOK(Session& session, std::string_view rutacal, std::string_view rutaestab, std::string_view rutatemp,
                      std::string_view tabla) {
  session.ui.status("Adaptando tablas del VOK... ");
  // Only the three codes are asked for, without the descriptions, and they follow the table's own
  // fields.
  adapt(session, rutacal, rutaestab, rutatemp, tabla, {{"cod_disa", "cod_red", "cod_mic"}, false, true});
}

}  // namespace vok::quilmaro
