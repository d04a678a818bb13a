/*
 * Sums the supply system's consumption tables into rows keyed by four texts, gives each row its
 * master medicine code and writes the rows out as one table. The MedicineMaster has to be read
 * first, because codes are mapped while a table's groups become rows. Summing and writing are
 * separate calls: when a table lacks a field, summarize_consumption returns none, and its caller
 * can stop before write_consumption_summary replaces the old result.
 */
#include "talvero/reconciliation/consumption_summary.h"

#include <fmt/format.h>

#include <map>
#include <tuple>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/table_writer.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kJuxFolder = "QOTA_JUX/dbfprocesar/jux";
constexpr std::string_view kNoCode = "SINCODIGO";
constexpr size_t kEstabDigits = 5;  // the supply system's code begins with the registry's number

std::string trimmed(std::string_view text) { return std::string(dbf::trim(text)); }

// The table's fields that the summary reads, in the order of the layout; none when one is
// missing, the box naming it shown.
std::optional<std::vector<dbf::Field>> consumption_fields_of(Session& session, const dbf::Table& t,
                                                             const std::filesystem::path& path) {
  // The order is part of the contract: summarize_consumption takes positions 0 to 3 as keys and
  // sums everything from 4 on, so reordering consumption_fields() would change the totals.
  std::vector<dbf::Field> fields;
  for (const dbf::FieldDef& def : qota_jux::consumption_fields()) {
    const std::optional<dbf::Field> f = t.find_field(def.name);
    if (!f) {
      const std::string shown = session.drives.shown(path);
      session.ui.message(fmt::format("La tabla {} no tiene el campo {}", shown, def.name), "Aviso al usuario",
                         ui::Icon::Exclamation, ui::Buttons::Ok);
      return std::nullopt;
    }
    fields.push_back(*f);
  }
  return fields;
}

}  // namespace

MedicineMaster MedicineMaster::read(const State& state) {
  const dbf::Table t = dbf::Table::open(files::resolve(qota_jux::path(state, qota_jux::kMedicamento)), dbf::Access::ReadOnly);
  const dbf::Field gp_vacuna = t.field("gp_vacuna"), cod_medica = t.field("cod_medica"), gp_medicam = t.field("gp_medicam"),
                   vac_descri = t.field("vac_descri"), factor = t.field("factor"), rendimient = t.field("rendimient");
  MedicineMaster m;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    m.rows.push_back({trimmed(row.raw(gp_vacuna)), trimmed(row.raw(cod_medica)), trimmed(row.raw(gp_medicam)),
                      trimmed(row.raw(vac_descri)), row.number(factor), row.number(rendimient)});
    // try_emplace keeps the first row of a repeated code. The maps hold indexes and not pointers,
    // since rows may reallocate as it grows.
    m.by_gp_medicam.try_emplace(m.rows.back().gp_medicam, m.rows.size() - 1);
    m.by_cod_medica.try_emplace(m.rows.back().cod_medica, m.rows.size() - 1);
  }
  return m;
}

std::optional<std::string> MedicineMaster::master_code(const std::string& codigo_med) const {
  // The maps are keyed by trimmed text, so an untrimmed code would miss.
  const std::string code = trimmed(codigo_med);
  if (const auto it = by_gp_medicam.find(code); it != by_gp_medicam.end()) return rows[it->second].cod_medica;
  if (const auto it = by_cod_medica.find(code); it != by_cod_medica.end()) return rows[it->second].cod_medica;
  return std::nullopt;
}

std::optional<std::vector<ConsumptionRow>> summarize_consumption(Session& session, const MedicineMaster& master) {
  std::vector<ConsumptionRow> out;
  const std::filesystem::path folder = files::resolve(qota_jux::path(session.state, kJuxFolder));
  const std::vector<std::string> names = files::list_folder(folder);
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    // Subfolders are passed over, but every regular file is opened as a table, whatever its
    // extension.
    if (!std::filesystem::is_regular_file(path)) continue;
    session.ui.status(" Abriendo Tabla Libre Inmunizaciones " + session.drives.shown(path));
    const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
    const std::optional<std::vector<dbf::Field>> fields = consumption_fields_of(session, t, path);
    // Gives up the rows of the tables already summed as well, so no partial result gets out.
    if (!fields) return std::nullopt;
    // The four keys, then the eighteen outflows whose sum is the consumption.
    std::map<std::tuple<std::string, std::string, std::string, std::string>, double> groups;
    // The groups belong to one table: the same keys in two tables give two rows in the result, not
    // one sum.
    for (uint32_t r = 0; r < t.record_count(); ++r) {
      const dbf::Row row = t.row(r);
      if (row.deleted()) continue;
      double consumption = 0;
      for (size_t f = 4; f < fields->size(); ++f) consumption += row.number((*fields)[f]);
      // Grouping uses the untrimmed full codes; the cut to five characters comes later. "01234A01"
      // and "01234B02" therefore stay two rows, both with codigo_pre "01234".
      groups[{std::string(row.raw((*fields)[0])), std::string(row.raw((*fields)[1])), std::string(row.raw((*fields)[2])),
              std::string(row.raw((*fields)[3]))}] += consumption;
    }
    for (const auto& [key, quantity] : groups) {
      const auto& [codigo_pre, tipsum, annomes, codigo_med] = key;
      // Starts as "SINCODIGO", so a medicine unknown to the master keeps its row and its quantity.
      ConsumptionRow row{trimmed(codigo_pre).substr(0, kEstabDigits), trimmed(tipsum), trimmed(annomes), trimmed(codigo_med),
                         quantity, std::string(kNoCode)};
      if (const std::optional<std::string> code = master.master_code(row.codigo_med)) {
        row.cdofarqon = *code;
        session.ui.status("Reeemplazando");
      }
      out.push_back(std::move(row));
    }
    session.ui.status(" Termino la carga en la Tabla Matriz con ---->" + path.stem().string());
  }
  return out;
}

void write_consumption_summary(const State& state, const std::vector<ConsumptionRow>& rows) {
  xbase::TableWriter writer(files::resolve(qota_jux::path(state, qota_jux::kConsumptionSummary)),
                            qota_jux::consumption_summary_fields(), {});
  const dbf::Table& t = writer.table();
  const dbf::Field codigo_pre = t.field("codigo_pre"), tipsum = t.field("tipsum"), annomes = t.field("annomes"),
                   codigo_med = t.field("codigo_med"), ccantidad = t.field("ccantidad"), cdofarqon = t.field("cdofarqon");
  for (const ConsumptionRow& r : rows) {
    dbf::RecordBuffer& b = writer.blank_row();
    b.set_text(codigo_pre, r.codigo_pre);
    b.set_text(tipsum, r.tipsum);
    b.set_text(annomes, r.annomes);
    b.set_text(codigo_med, r.codigo_med);
    b.set_number(ccantidad, r.ccantidad);
    b.set_text(cdofarqon, r.cdofarqon);
    writer.append(b);
  }
  // Has to follow the last append, since it puts the finished table in the old one's place.
  writer.commit();
}

}  // namespace vok::talvero
