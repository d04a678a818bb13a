/*
 * Sets up a program folder on disk, runs single import passes in it and reads the resulting tables
 * back as text that tests can compare. The constructor lays out the folders, the settings and the
 * year templates; write_month then fills the register folder, and month() makes the parameters and
 * the year folder that a pass writes to. The two run functions wrap their pass in a journaled
 * transaction and commit it, so the tables can be read as soon as they return. The diagnosis pass
 * reads the year's care table, so that table has to exist first, from the care pass or written by
 * the test.
 */
#include "tests/talvero/import/monthly/import_folder.h"

#include <fmt/format.h>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "register/tables.h"
#include "talvero/import/monthly/genera_cod.h"
#include "talvero/import/monthly/genera_vok.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero::testing {

namespace fs = std::filesystem;

std::vector<std::string> read_rows(const fs::path& path, const std::vector<std::string>& names) {
  const dbf::Table table = dbf::Table::open(path, dbf::Access::ReadOnly);
  std::vector<dbf::Field> fields;
  // Fields are looked up once, before the scan, and stay in the order asked for, which need not be
  // the order of the table.
  for (const std::string& name : names) fields.push_back(table.field(name));
  std::vector<std::string> rows;
  table.scan([&](const dbf::Row& row) {
    std::string line;
    for (const dbf::Field& f : fields) {
      // Comparing addresses puts a bar before every field but the first, so a blank value keeps
      // its place: a blank last field gives "AMS001|0|00|".
      if (&f != &fields.front()) line += '|';
      if (f.type == dbf::type::Numeric)
        line += std::to_string(row.integer(f));
      else if (f.type == dbf::type::Date)
        line += std::string(dbf::trim(row.date(f).dtos()));
      else
        line += std::string(dbf::trim(row.text(f)));
    }
    rows.push_back(line);
  });
  return rows;
}

// An error thrown by the pass leaves this function before the commit and reaches the test as it
// is.
ImportedRows run_genera_vok(ImportFolder& folder, const ImportMonth& month, const MonthFiles& files) {
  dbf::Transaction transaction(journal_file(folder.session.state));
  const MonthReplacement care = GeneraVok(folder.session, month, files, transaction);
  transaction.commit();
  return imported_rows(care);
}

void run_genera_cod(ImportFolder& folder, const ImportMonth& month, const ImportedRows& rows) {
  // The care table stays open for reading during the whole pass and its commit. Only the diagnosis
  // table is replaced, so the two do not get in each other's way.
  const dbf::Table care = dbf::Table::open(folder.year_table("vok", month.year), dbf::Access::ReadOnly);
  dbf::Transaction transaction(journal_file(folder.session.state));
  const MonthReplacement diagnoses = GeneraCod(folder.session, month, care, rows, transaction);
  transaction.commit();
}

void BrowsingUi::browse_table(const fs::path& table, std::string_view title) {
  RecordingUi::browse_table(table, title);
  // The rows are read during the call, so they show the table as the user saw it, whatever later
  // becomes of the file.
  browsed_rows.push_back(read_rows(table, browse_fields));
}

ImportFolder::ImportFolder() : session(ui, files::DriveMap()) {
  State& state = session.state;
  state._pathraiz = dir.path();
  state._pathdatos = datos();
  // The session starts in 2018, not in the year the tests import, so a pass that used this path
  // instead of the month's own folder would write to the wrong place.
  state._pathanno = dir / "2018";
  fs::create_directories(datos());
  fs::create_directories(dir / "Temp");
  fs::create_directories(register_folder());
  // The setting holds the folder with a separator at its end.
  state.settings._vmpathvokdat = register_folder().string() + "/";
  fixtures::write_year_templates(datos());
}

fs::path ImportFolder::year_table(const std::string& kind, int year) const {
  return dir / fmt::format("{:04}", year) / reg::year_table_file_name(kind, year);
}

MonthFiles ImportFolder::write_month(const std::vector<fixtures::Line>& records,
                                     const std::vector<fixtures::Line>& pages, int year, int month,
                                     fixtures::MonthLayout layout) const {
  const fixtures::MonthFiles written = fixtures::write_month(register_folder(), year, month, records, pages, layout);
  return {written.voka, written.vok1};
}

// Year and month are kept both as numbers and as padded text: 2019 and 3 give "2019" and "03".
// Though const, the call makes the year folder on disk.
ImportMonth ImportFolder::month(int year, int month, uint32_t lregistros) const {
  ImportMonth m;
  m.lanno = fmt::format("{:04}", year);
  m.lmes = fmt::format("{:02}", month);
  m.year = year;
  m.month = month;
  m.year_folder = dir / m.lanno;
  m.lregistros = lregistros;
  fs::create_directories(m.year_folder);
  return m;
}

// The only page is number 1, so the second record, on page 2, has no staff. The last record fails
// on three conditions at once but is still one observed record.
MonthFiles write_acceptance_month(const ImportFolder& folder) {
  using fixtures::page;
  using fixtures::rec;
  return folder.write_month({rec("dia=15 edad=25 tip_edad=A fi=1", {"DZ001     "}),
                             rec("dia=15 num_pag=2"),
                             rec("dia=15 edad=0"),
                             rec("dia=15 establec=X servicio=Q et=")},
                            {page("num_pag=1 plaza=12345678901 cod_servsa=301101")});
}

}  // namespace vok::talvero::testing
