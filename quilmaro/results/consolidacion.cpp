/*
 * Joins the same kind of table from two or three month folders into one dBASE III table. Each
 * public function only fills a Consolidation and passes it to consolidate, which does all the
 * work. That runs in a fixed order: the target must be absent, every source must be present, and
 * only then are the session's folder and table changed and rows copied. The first source supplies
 * the field layout and code page, and the others are matched to it by field name. The result takes
 * its final name at commit.
 */
#include "quilmaro/results/consolidacion.h"

#include <fmt/format.h>

#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/named_copy.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// One consolidation: its titles and texts, and the month tables in order.
struct Consolidation {
  std::string_view title;   // of every box
  std::string_view kind;    // "Bimestre" or "Trimestre"
  std::string missing;      // the message for a missing table
  std::string_view closing;  // the status text before the table is put in place
  // Same length and order as names: consolidate uses one index for both. The front table goes in
  // first and decides the layout.
  std::vector<std::string> tables;  // rcalmatriz + cmes + tab, Windows form
  std::vector<std::string_view> names;  // tab1, tab2, ...
};

// Only cmes is trimmed and nothing is put between the parts, so the separators and the extension
// must come with the arguments. "C:\R\" + "01 " + "\gen.dbf" gives "C:\R\01\gen.dbf".
std::string month_table(std::string_view rcalmatriz, std::string_view cmes, std::string_view tab) {
  return std::string(rcalmatriz) + std::string(dbf::trim(cmes)) + std::string(tab);
}

void consolidate(Session& session, const Consolidation& c, std::string_view raniocons, int ind) {
  const std::string target = fmt::format("{}Consolidado_{}_{}.dbf", raniocons, c.kind, ind);
  // The disk is looked at again after each Retry, so the user can move the old table away while
  // the box is open.
  while (files::path_exists(host(session, target))) {
    if (session.ui.message(kConsolidadaYaExiste, c.title, ui::Icon::Stop, ui::Buttons::RetryCancel) != ui::Answer::Retry)
      return;
  }
  // Every source is checked before the writer is created, so a missing third month can't leave a
  // table made of the first two.
  for (const std::string& table : c.tables) {
    if (!files::path_exists(host(session, table))) {
      session.ui.message(c.missing, c.title, ui::Icon::Stop, ui::Buttons::Ok);
      return;
    }
  }
  session.state.default_folder = std::string(raniocons);
  // Set before the open, so if opening or copying throws, the session still names the table being
  // read.
  session.current_table = host(session, c.tables.front()).string();
  const dbf::Table first = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  std::vector<dbf::FieldDef> defs = first.fields();
  for (dbf::FieldDef& d : defs) d.nullable = false;  // a plain dBASE III table has no null flags
  xbase::TableWriter writer(host(session, target), defs, dbf::CreateOptions{dbf::Format::DBase3, first.codepage()});
  const auto append = [&](const dbf::Table& from) {
    // The copy is built anew for each source, because its fields may stand in a different order
    // from the target's.
    const xbase::NamedCopy copy(from, writer.table());
    from.scan([&](const dbf::Row& row) {
      // Starting from a blank record keeps the previous row's values out of fields this source
      // lacks.
      dbf::RecordBuffer& record = writer.blank_row();
      copy.copy(row, record);
      writer.append(record);
    });
  };
  append(first);
  // Starts at 1 because the first table, already open for its layout, has just been appended.
  for (size_t i = 1; i < c.tables.size(); ++i) {
    session.ui.status("Anexando la tabla: " + std::string(c.names[i]));
    session.current_table = host(session, c.tables[i]).string();
    append(dbf::Table::open(session.current_table, dbf::Access::ReadOnly));
  }
  session.ui.status(c.closing);
  writer.commit();
  session.current_table.clear();
  session.ui.clear_status();
  session.ui.message("Consolidación satisfactoria. Ruta: " + shown(session, target), c.title, ui::Icon::Information, ui::Buttons::Ok);
}

}  // namespace

void ConsolidacionBim(Session& session, std::string_view cmes1, std::string_view cmes2, std::string_view tab1,
                      std::string_view tab2, std::string_view rcalmatriz, std::string_view raniocons, int ind) {
  consolidate(session,
              {"Consolidación Bimestral", "Bimestre",
               fmt::format("No se encuentran las 2 tablas {} y {}, o falta una", tab1, tab2), "Consolidando... ",
               {month_table(rcalmatriz, cmes1, tab1), month_table(rcalmatriz, cmes2, tab2)},
               {tab1, tab2}},
              raniocons, ind);
}

void ConsolidacionTrim(Session& session, std::string_view cmes1, std::string_view cmes2, std::string_view cmes3,
                       std::string_view tab1, std::string_view tab2, std::string_view tab3,
                       std::string_view rcalmatriz, std::string_view raniocons, int ind) {
  consolidate(session,
              {"Consolidación Trimestral", "Trimestre",
               fmt::format("No se encuentran todas las 3 tablas {},{},{}.", tab1, tab2, tab3), "Consolidando...",
               {month_table(rcalmatriz, cmes1, tab1), month_table(rcalmatriz, cmes2, tab2),
                month_table(rcalmatriz, cmes3, tab3)},
               {tab1, tab2, tab3}},
              raniocons, ind);
}

}  // namespace vok::quilmaro
