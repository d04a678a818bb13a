#include "quilmaro/shell/localizacion.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/block_scan.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/month_layout.h"
#include "register/marker.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Empties `folder` (a folder of the program's own), or stops the command when it is refused.
void empty_folder(Session& session, const std::string& folder) {
  if (!EliminarTemp(session, folder, "*", "*")) throw CommandAbandoned{};
}

// cie10.dbf of rutadiagnosticos anew: diag (as codigo) and descrip of the register's
// tabdiag.dbf, the rows marked deleted left out.
void rebuild_cie10(Session& session) {
  const State& s = session.state;
  require_file(session, s.rutabase, "tabdiag.dbf");
  session.current_table = host(session, s.rutabase + "tabdiag.dbf").string();
  const dbf::Table tabdiag = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  const dbf::Field diag = tabdiag.field("diag"), descrip = tabdiag.field("descrip");
  dbf::FieldDef codigo = tabdiag.fields()[diag.index];
  codigo.name = "codigo";
  xbase::TableWriter writer(host(session, s.rutadiagnosticos + "cie10.dbf"),
                            {codigo, tabdiag.fields()[descrip.index]},
                            dbf::CreateOptions{dbf::Format::FoxPro, tabdiag.codepage()});
  const xbase::ColumnCopy to_codigo(tabdiag, diag, writer.table(), writer.table().field(size_t{0}));
  const xbase::ColumnCopy to_descrip(tabdiag, descrip, writer.table(), writer.table().field(size_t{1}));
  tabdiag.scan([&](const dbf::Row& row) {
    dbf::RecordBuffer& record = writer.blank_row();
    to_codigo.copy(row, record);
    to_descrip.copy(row, record);
    writer.append(record);
  });
  writer.commit();
  session.current_table.clear();
}

void prepare_scratch_folders(Session& session) {
  const State& s = session.state;
  const std::string rutacalidadtemp = s.rutacalidadmatriz + "temp\\";
  if (!files::path_exists(host(session, rutacalidadtemp))) {
    files::make_folder(host(session, rutacalidadtemp));
    return;
  }
  empty_folder(session, rutacalidadtemp);
  empty_folder(session, s.rutatemporal);
}

// The distinct cod_2000 of the month's live records. The table is read with its openable
// first byte and given back the byte it had.
std::set<std::string, std::less<>> month_establishments(Session& session) {
  const State& s = session.state;
  const fs::path voka = host(session, s.rutaarchivovoka);
  if (!files::path_exists(voka)) throw MissingFile{s.nombrevoka};
  const reg::OpenMarkerRestored marker(voka, session.markers);
  session.current_table = voka.string();
  const dbf::Table records = dbf::Table::open(voka, dbf::Access::ReadOnly);
  const dbf::Field cod_2000 = records.field("cod_2000");
  // Each scanning thread gathers the codes of its blocks, merged when all are read.
  const size_t threads = xbase::worker_count();
  std::vector<std::set<std::string, std::less<>>> found(threads);
  xbase::scan_blocks_in_any_order(records, {.threads = threads}, [&](size_t worker, const xbase::RowBlock& block, size_t) {
    std::set<std::string, std::less<>>& codes = found[worker];
    std::string_view last;  // a sheet's records follow one another: most rows repeat the last code
    for (uint32_t i = 0; i < block.count(); ++i) {
      const dbf::Row row = block.row(i);
      if (row.deleted()) continue;
      const std::string_view code = row.text(cod_2000);
      if (code == last) continue;
      last = *codes.emplace(code).first;
    }
  });
  std::set<std::string, std::less<>> codes = std::move(found[0]);
  for (size_t worker = 1; worker < threads; ++worker) codes.merge(found[worker]);
  session.current_table.clear();
  return codes;
}

// True when an establishment of the register's Establec.dbf belongs to valordisa and has a
// record in the month; codes are compared as far as the shorter text reaches.
bool disa_has_records(Session& session) {
  const State& s = session.state;
  const std::set<std::string, std::less<>> codes = month_establishments(session);
  require_file(session, s.rutabase, "Establec.dbf");
  session.current_table = host(session, s.rutabase + "Establec.dbf").string();
  const dbf::Table establec = dbf::Table::open(session.current_table, dbf::Access::ReadOnly);
  const dbf::Field cod_disa = establec.field("cod_disa"), cod_estab = establec.field("cod_estab");
  bool found = false;
  establec.scan([&](const dbf::Row& row) {
    if (found || !dbf::equal_to_shorter(row.text(cod_disa), s.valordisa)) return;
    found = std::any_of(codes.begin(), codes.end(),
                        [&](const std::string& code) { return dbf::equal_to_shorter(row.text(cod_estab), code); });
  });
  session.current_table.clear();
  return found;
}

void accept_disa(State& s) {
  PrincipalControls& c = s.principal;
  c.contLocalizacion_enabled = c.ComboDisa_enabled = c.btnLocalizacion_enabled = false;
  s.niveladmin = 1;
  s.banderadisa = true;
  s.banderatekar = false;
  s.flagcobertura = false;
}

// True when the table at `path` opens and its file holds every record its header counts.
bool table_whole(const fs::path& path) {
  try {
    (void)dbf::Table::open(path, dbf::Access::ReadOnly);
    return true;
  } catch (const dbf::TableError&) {
    return false;
  }
}

// Exactly kSkipFileCount files, and every table of a complete evaluation among them, each
// whole: a count alone would skip a folder that lacks a table, the stages leave their
// tables unflushed so that a power loss can cut one short, and re-evaluating is always safe.
bool result_folder_complete(const Session& session) {
  const fs::path folder = host(session, session.state.rutacalidad);
  std::set<std::string> files;
  for (const std::string& name : files::list_folder(folder)) {
    std::error_code ec;
    if (fs::is_regular_file(folder / name, ec)) files.insert(lower(name));
  }
  if (files.size() != kSkipFileCount) return false;
  if (!files.count(lower(session.state.nombrevoka + ".dbf"))) return false;
  if (!std::all_of(kResultTables.begin(), kResultTables.end(),
                   [&](std::string_view table) { return files.count(lower(table) + ".dbf") > 0; }))
    return false;
  for (const std::string& name : files::list_folder(folder))
    if (lower(name).ends_with(".dbf") && !table_whole(folder / name)) return false;
  return true;
}

void run_stages(Session& session, const std::vector<PipelineStage>& stages) {
  for (const PipelineStage& stage : stages) {
    const auto work = [&] { stage.run(session); };
    if (!session.run_step) {
      work();
    } else if (!session.run_step(stage.name, work)) {
      throw CommandAbandoned{};
    }
  }
}

void evaluate(Session& session, const std::vector<PipelineStage>& stages) {
  State& s = session.state;
  const std::string caption = s.principal.Caption;
  s.principal.Caption = caption + std::string(kProcesando);
  empty_folder(session, s.rutacalidad);
  // Stage 1 reads backup.dbf and the results window Final2.dbf.
  copy_final_when_missing(session);
  try {
    run_stages(session, stages);
  } catch (...) {
    s.principal.Caption = caption;
    throw;
  }
  // The last stage's progress text goes with the evaluation, not beside its box.
  session.ui.clear_status();
  session.ui.message(kRevisionConcluida, "Revisión completada", ui::Icon::Information, ui::Buttons::Ok);
  s.principal.Caption = caption;
  write_generales(session);
  empty_folder(session, s.rutavoktemp);
}

}  // namespace

void ComboDisa_changed(State& state, std::string_view cod_disa) {
  state.principal.ComboDisa = std::string(cod_disa);
  state.valordisa = std::string(cod_disa);
}

void write_generales(Session& session) {
  const State& s = session.state;
  const fs::path working = host(session, s.rutacalidad + s.nombrevoka + ".dbf");
  if (!files::path_exists(working)) return;
  session.current_table = working.string();
  const dbf::Table table = dbf::Table::open(working, dbf::Access::ReadOnly);
  const dbf::Field sw = table.field("sw");
  const fs::path generales = host(session, s.rutacalidad + "Generales.dbf");
  // Like the stages' tables, Generales is made anew whenever the result folder is not
  // whole, so it is spared the flush.
  xbase::TableWriter writer(generales, table.fields(),
                            {.format = dbf::Format::FoxPro, .codepage = table.codepage(),
                             .durability = dbf::Durability::Never});
  const dbf::Table& out = writer.table();
  if (!xbase::same_row_layout(table, out)) {
    std::vector<uint32_t> failing;
    table.scan([&](const dbf::Row& row) {
      if (row.integer(sw) == 1) failing.push_back(row.recno());
    });
    xbase::copy_rows(table, failing, generales, dbf::Format::FoxPro);
    session.current_table.clear();
    return;
  }
  // Each failing row is copied whole and undeleted, its null fields emptied as a column copy
  // empties them; the scanning threads each fill a record of their own.
  std::vector<dbf::Field> nullable;
  for (size_t i = 0; i < out.fields().size(); ++i)
    if (out.field(i).null_bit >= 0) nullable.push_back(out.field(i));
  const std::optional<dbf::Field>& flags = out.null_flags_field();
  const size_t length = table.record_length(), threads = xbase::worker_count();
  std::vector<dbf::RecordBuffer> records(threads, out.blank_record());
  xbase::scan_blocks<std::string>(
      table, {.threads = threads},
      [&](size_t worker, const xbase::RowBlock& block, std::string& rows) {
        rows.clear();
        dbf::RecordBuffer& record = records[worker];
        for (uint32_t i = 0; i < block.count(); ++i) {
          const dbf::Row row = block.row(i);
          if (row.deleted() || row.integer(sw) != 1) continue;
          std::memcpy(record.bytes().data() + 1, row.data() + 1, length - 1);
          for (const dbf::Field& field : nullable)
            if (row.is_null(field, flags)) record.set_null(field, flags, true);
          rows += record.bytes();
        }
      },
      [&](const std::string& rows) { writer.append_rows(rows); });
  writer.commit();
  session.current_table.clear();
}

void btnLocalizacion(Session& session, PrincipalDesktop& desktop, const std::vector<PipelineStage>& stages) {
  State& s = session.state;
  require_month_layout(session, s.lruta);
  rebuild_cie10(session);
  prepare_scratch_folders(session);
  s.rutacalidad = s.rutacalidadmatriz + s.valormes + s.anio + "\\";
  files::make_folder(host(session, s.rutacalidad));
  s.rutaexportados = s.rutamatriz + "Exportados\\" + s.valormes + s.anio + "\\";
  files::make_folder(host(session, s.rutaexportados));

  if (s.principal.ComboDisa.empty()) return;
  if (!disa_has_records(session)) {
    session.ui.message(kLocalizacionIncorrecta, "Datos de Localización incorrectos", ui::Icon::Exclamation,
                       ui::Buttons::Ok);
    s.principal.ComboDisa.clear();
    return;
  }
  accept_disa(s);

  if (result_folder_complete(session)) {
    session.ui.message(kPasamosAReportes, "Aviso.", ui::Icon::Information, ui::Buttons::Ok);
  } else {
    session.ui.message(kSeRealizaEvaluacion, "Aviso.", ui::Icon::Information, ui::Buttons::Ok);
    evaluate(session, stages);
  }
  s.default_folder = s.rutamatriz;
  desktop.open_cobertura();
}

}  // namespace vok::quilmaro
