/*
 * Builds the folders, the session state and the DBF files that the framework tests run on. The
 * constructor lays out the folders and points the session at them; the writing methods then fill
 * those folders, and set_period moves the session to another year folder. Catalogs go through
 * write_indexed, which writes the table first and builds the index from it. Tests therefore write
 * their files before the opener is asked for them.
 */
#include "program_folder.h"

#include <fmt/format.h>

#include <cctype>

#include "platform/dbf/index.h"
#include "platform/dbf/table.h"
#include "talvero/framework/local_catalogs.h"
#include "tests/support/register_builder.h"

namespace vok::talvero::testing {
namespace {

namespace fs = std::filesystem;
using dbf::FieldDef;

}  // namespace

// Members are built in the order of their declaration, so dir and ui exist before session is given
// ui.
ProgramFolder::ProgramFolder() : session(ui, files::DriveMap()) {
  State& state = session.state;
  state._pathraiz = dir.path();
  state._pathdatos = dir.path() / "Datos";
  fs::create_directories(state._pathdatos);
  fs::create_directories(dir.path() / "Temp");
  // Comes after the paths are set. It also creates the 2019 folder, so a test can write a year
  // table there at once.
  set_period(dbf::Date::from_ymd(2019, 3, 1), dbf::Date::from_ymd(2019, 3, 31));
}

fs::path ProgramFolder::year_folder(int year) const { return dir.path() / fmt::format("{:04}", year); }

// The four codes are replaced on each call. With the default arguments, passing only a level
// empties them all.
void ProgramFolder::set_scope(int level, std::string disa, std::string red, std::string mic, std::string estab) {
  State& s = session.state;
  s.settings._vmnivel = level;
  s._cdisa = std::move(disa), s._cred = std::move(red), s._cmred = std::move(mic), s._ccodestab = std::move(estab);
}

void ProgramFolder::write_year(int year, const std::vector<fixtures::Line>& rows) {
  // Only the start year of a period has a folder so far, so another year's is created here. The
  // period itself doesn't change: writing 2018 leaves the session on its current year folder.
  fs::create_directories(year_folder(year));
  fixtures::write_year_table(year_folder(year), "vok", year, rows);
}

void ProgramFolder::write_catalog(const LocalCatalog& c, const std::vector<std::string>& rows) {
  write_indexed(datos() / fmt::format("{}.dbf", c.name), field_defs(c), rows, c.key);
}

void repeat_rows(const fs::path& path, size_t count, const std::function<uint32_t(size_t)>& kind) {
  // Exclusive access, since the table is emptied and filled again below. Only the table is
  // rewritten: an index file beside it would keep its old content.
  dbf::Table table = dbf::Table::open(path, dbf::Access::Exclusive);
  std::vector<dbf::RecordBuffer> kinds;
  for (uint32_t i = 0; i < table.record_count(); ++i) kinds.push_back(table.read_record(i));
  std::vector<dbf::RecordBuffer> rows;
  rows.reserve(count);
  // All the copies are made in memory before the table is emptied. With two rows, a count of 5 and
  // kind(i) = i % 2, the result is 0, 1, 0, 1, 0. A kind beyond the rows makes at() throw while
  // the file is still untouched.
  for (size_t i = 0; i < count; ++i) rows.push_back(kinds.at(kind(i)));
  table.zap();
  table.append_all(rows);
  table.flush();
}

void ProgramFolder::set_period(dbf::Date from, dbf::Date to) {
  session.state.settings._vmfechaini = from;
  session.state.settings._vmfechafin = to;
  // Only the start date picks the folder; a period that ends in a later year still works from the
  // first one.
  session.state._pathanno = year_folder(from.year());
  fs::create_directories(session.state._pathanno);
}

const std::vector<FieldDef>& establec_fields() {
  // Built once, at the first call, and kept until the program ends, so callers may hold on to the
  // reference.
  static const std::vector<FieldDef> fields = field_defs(kEstablec);
  return fields;
}

const std::vector<FieldDef>& tabetnia_fields() {
  static const std::vector<FieldDef> fields = field_defs(kTabetnia);
  return fields;
}

const std::vector<FieldDef>& mstrpers_fields() {
  static const std::vector<FieldDef> fields = field_defs(kMstrpers);
  return fields;
}

const std::vector<FieldDef>& red_fields() {
  static const std::vector<FieldDef> fields = field_defs(kRed);
  return fields;
}

void write_indexed(const fs::path& table, const std::vector<FieldDef>& fields, const std::vector<std::string>& rows,
                   std::string_view key) {
  fixtures::write_table(table, fields, rows);
  // The last letter of the extension decides: ".DBF" gives ".IDX" and ".dbf" gives ".idx". The
  // table name must have an extension, because back() on an empty text is undefined. The cast
  // keeps isupper from being handed a negative value.
  const bool upper = std::isupper(static_cast<unsigned char>(table.extension().string().back()));
  fs::path index = table;
  index.replace_extension(upper ? ".IDX" : ".idx");
  // The index is built by reading the table back from disk, so the table has to be written first.
  dbf::Index::build(dbf::Table::open(table, dbf::Access::ReadOnly), key).save(index);
}

void write_record_catalogs(const ProgramFolder& folder, const std::vector<std::string>& establec,
                           const std::vector<std::string>& tabetnia, const std::vector<std::string>& mstrpers) {
  write_record_catalogs(folder.datos(), establec, tabetnia, mstrpers);
}

void write_record_catalogs(const std::filesystem::path& datos, const std::vector<std::string>& establec,
                           const std::vector<std::string>& tabetnia, const std::vector<std::string>& mstrpers) {
  // An empty list of rows still produces the table and its index, which the opener needs to find
  // even when a test has no use for the catalog's content.
  write_indexed(datos / "establec.dbf", establec_fields(), establec, "cod_estab");
  write_indexed(datos / "tabetnia.dbf", tabetnia_fields(), tabetnia, "cod_etni");
  write_indexed(datos / "mstrpers.dbf", mstrpers_fields(), mstrpers, "codpsal");
}

}  // namespace vok::talvero::testing
