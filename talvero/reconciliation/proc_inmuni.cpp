/*
 * Backs the launcher's three steps and the file list shown beside them. The list is a snapshot of
 * the two input folders: it is taken at construction and again after the extract or a successful
 * copy, and is not refreshed otherwise. The steps share the session, through which they show boxes
 * and report an early end. Step 2 needs the jux folder to exist already, and step 3 changes
 * medicamento before it asks its question.
 */
#include "talvero/reconciliation/proc_inmuni.h"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/table_writer.h"
#include "register/table_check.h"
#include "talvero/reconciliation/qota_jux.h"
#include "talvero/reconciliation/r_inmun_fto_b1_b2_n.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kQotaFolder = "QOTA_JUX/dbfprocesar/qota";
constexpr std::string_view kJuxFolder = "QOTA_JUX/dbfprocesar/jux";
constexpr std::string_view kVaricella = "38268";
// This code's row is added when absent, whereas the row of kVaricella is only updated when
// present.
constexpr std::string_view kVaricellaRow = "32251";
constexpr std::string_view kVaricellaCpt = "90716";

// The first row (not deleted) whose cod_medica, trimmed, is `code`; none when no row is.
std::optional<size_t> first_of(const std::vector<dbf::RecordBuffer>& rows, const dbf::Field& code, std::string_view wanted) {
  // Gives an index rather than a pointer, so the caller can write to the row in its own vector.
  for (size_t r = 0; r < rows.size(); ++r) {
    const dbf::Row row = rows[r].row();
    if (!row.deleted() && dbf::trim(row.raw(code)) == wanted) return r;
  }
  return std::nullopt;
}

// The varicella row the launcher adds when the table has none.
dbf::RecordBuffer varicella_row(const dbf::Table& t) {
  // Starts from the table's own layout, so the new record fits the other rows when the table is
  // written again.
  dbf::RecordBuffer r = t.blank_record();
  r.set_text(t.field("gp_vacuna"), "31");
  r.set_text(t.field("cod_medica"), kVaricellaRow);
  r.set_text(t.field("gp_medicam"), kVaricellaRow);
  r.set_text(t.field("descripcio"), "VACUNA CON");
  r.set_number(t.field("factor"), 0);
  r.set_text(t.field("cpt"), kVaricellaCpt);
  r.set_number(t.field("rendimient"), 1);
  r.set_number(t.field("fp_min"), 0);
  r.set_number(t.field("fp_maxi"), 0);
  r.set_text(t.field("tpres"), "1");
  r.set_text(t.field("vac_descri"), "VARICELA");
  return r;
}

}  // namespace

std::string launcher_file_line(const std::string& name, std::filesystem::file_time_type changed) {
  // File times run on their own clock, so the time is moved to the system clock and cut to the
  // duration to_time_t takes.
  const std::time_t when = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(changed)));
  std::tm local{};
  localtime_r(&when, &local);
  // tm counts months from 0 and years from 1900, hence the additions. A file a.dbf changed on 5
  // March 2019 at 14:07:09 gives " - a.dbf  (05-03-2019 14:07:09)".
  return fmt::format(" - {}  ({:02}-{:02}-{:04} {:02}:{:02}:{:02})", name, local.tm_mday, local.tm_mon + 1,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
}

namespace {

// A line per file of the folder of `file`, in the folder's order; none when it is missing.
void rutaarchivo(std::vector<std::string>& list, const std::filesystem::path& file) {
  // Only the parent folder of `file` is used; the file itself need not exist.
  const std::filesystem::path folder = files::resolve(file.parent_path());
  if (!std::filesystem::is_directory(folder)) return;
  for (const std::string& name : files::list_folder(folder)) {
    // With an error code, a file that vanishes during the loop is skipped instead of throwing.
    std::error_code error;
    const std::filesystem::path entry = folder / name;
    if (!std::filesystem::is_regular_file(entry, error)) continue;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(entry, error);
    if (error) continue;  // gone since the folder was listed
    list.push_back(launcher_file_line(name, changed));
  }
}

// Both folders' headings, rules and lines; `count`, when given, follows the QOTA files.
std::vector<std::string> input_file_list(const State& state, const std::optional<uint32_t>& count) {
  const std::string rule(67, '-');
  std::vector<std::string> list = {"ARCHIVO QOTA", rule};
  rutaarchivo(list, qota_jux::path(state, kQotaFolder) / "infovalidado.dbf");
  if (count) list.push_back(fmt::format("        cantidad de Registro :{:>10}", *count));
  list.emplace_back();
  list.push_back("ARCHIVO JUX");
  list.push_back(rule);
  rutaarchivo(list, qota_jux::path(state, qota_jux::kConsumption));
  list.emplace_back();
  return list;
}

}  // namespace

std::vector<std::string> comparison_file_list(const State& state, uint32_t tcantidad) {
  // A count of 0 still prints its line, since only an absent count leaves it out.
  return input_file_list(state, tcantidad);
}

ProcInmuni::ProcInmuni(Session& session) : session_(session) { rutaubica(); }

void ProcInmuni::rutaubica() { list_ = input_file_list(session_.state, std::nullopt); }

// The list is rebuilt because the extract may have changed the folders; if the extract throws, the
// old list stays.
void ProcInmuni::procesar() {
  r_inmun_fto_b1_b2_n(session_);
  rutaubica();
}

void ProcInmuni::ubicar(const std::optional<std::filesystem::path>& chosen) {
  if (!chosen) {
    // Cancelling leaves text1_ and ended_early as they were, unlike the two refusals below.
    session_.ui.message("Seleccione Archivo a Procesar", "Aviso al usuario", ui::Icon::Information, ui::Buttons::Ok);
    return;
  }
  // Set before the checks, so text1_ shows the chosen path even when the table is then refused. A
  // path with no Windows form is shown as it is.
  text1_ = session_.drives.to_windows(*chosen).value_or(chosen->string());
  const std::filesystem::path folder = files::resolve(qota_jux::path(session_.state, kJuxFolder));
  if (!std::filesystem::is_directory(folder)) {
    const std::string shown = session_.drives.shown(folder);
    session_.ui.message(fmt::format("No existe la carpeta {}: ejecute antes (1) Procesar.", shown), "Aviso al usuario",
                        ui::Icon::Exclamation, ui::Buttons::Ok);
    session_.ended_early = true;
    return;
  }
  // Only a consumption table is taken in: anything else would fail the next comparison.
  const std::vector<dbf::FieldDef> defs = qota_jux::consumption_fields();
  // Holds views of the names in defs, so defs must outlive the check.
  std::vector<std::string_view> fields;
  for (const dbf::FieldDef& def : defs) fields.push_back(def.name);
  const reg::CheckedTable checked = reg::open_whole_table(*chosen, fields);
  if (!checked.table) {
    session_.ui.message(fmt::format("{}: no se toma como tabla de consumo.\n{}", checked.refusal, session_.drives.shown(*chosen)),
                        "Aviso al usuario", ui::Icon::Exclamation, ui::Buttons::Ok);
    session_.ended_early = true;
    return;
  }
  // The copy gets the fixed name the comparison reads, whatever the chosen file was called.
  files::copy_file_atomically(*chosen, files::resolve(qota_jux::path(session_.state, qota_jux::kConsumption)));
  rutaubica();
}

bool ProcInmuni::procesar_comparativo() {
  // The block closes the exclusively opened table before the question is shown.
  const std::filesystem::path path = files::resolve(qota_jux::path(session_.state, qota_jux::kMedicamento));
  {
    const dbf::Table old = dbf::Table::open(path, dbf::Access::Exclusive);
    const dbf::Field cod_medica = old.field("cod_medica"), cpt = old.field("cpt");
    std::vector<dbf::RecordBuffer> rows;
    // Deleted records are taken along too, so rewriting the table does not pack it.
    for (uint32_t r = 0; r < old.record_count(); ++r) rows.push_back(old.read_record(r));
    // Only the first undeleted row of the code is changed; further rows of it keep their cpt.
    if (const std::optional<size_t> r = first_of(rows, cod_medica, kVaricella)) rows[*r].set_text(cpt, kVaricellaCpt);
    if (const std::optional<size_t> r = first_of(rows, cod_medica, kVaricellaRow))
      rows[*r].set_text(cpt, kVaricellaCpt);
    else
      rows.push_back(varicella_row(old));
    // Fields, format and code page come from the old table, so only the rows differ.
    xbase::TableWriter writer(path, old.fields(), {.format = old.format(), .codepage = old.codepage()});
    for (const dbf::RecordBuffer& r : rows) writer.append(r);
    writer.commit();
  }
  const ui::Answer answer = session_.ui.message(
      "Verfique que exista un unico archivo DBF en QOTA y Archivo JUX\nQu se muestra en el listado de este formulario. \n"
      "¿ Seguro de Procesar ?",
      "Aviso al usaurio", ui::Icon::Information, ui::Buttons::YesNoDefaultNo);
  // By now medicamento is already rewritten, so answering no stops the comparison but does not
  // undo the change.
  return answer == ui::Answer::Yes;
}

}  // namespace vok::talvero
