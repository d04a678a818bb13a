/*
 * Turns the dose extract's tables into the rows of ultimo, first in memory and then on disk.
 * Control runs from the registry and the code list, through aggregate_doses, to write_ultimo. The
 * code list from dose_codes is the shared index: position k in it is position k in each row's
 * doses, so aggregate_doses and write_ultimo must be given the same list in the same order. A
 * missing registry table or a missing key field ends in a box and an empty result, which the
 * caller has to test.
 */
#include "talvero/reconciliation/dose_aggregator.h"

#include <fmt/format.h>

#include <set>
#include <tuple>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/table_writer.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {
namespace {

constexpr std::string_view kQotaFolder = "QOTA_JUX/dbfprocesar/qota";

std::string trimmed(std::string_view text) { return std::string(dbf::trim(text)); }

void name_missing_field(Session& session, const std::filesystem::path& path, std::string_view field) {
  const std::string shown = session.drives.shown(path);
  session.ui.message(fmt::format("La tabla {} no tiene el campo {}", shown, field), "Aviso al usuario", ui::Icon::Exclamation,
                     ui::Buttons::Ok);
}

}  // namespace

std::optional<Registry> Registry::read(Session& session) {
  const std::filesystem::path path = files::resolve(qota_jux::path(session.state, qota_jux::kRenaes));
  if (!files::path_exists(path)) {
    const std::string shown = session.drives.shown(path);
    session.ui.message(fmt::format("No existe la tabla {}", shown), "Aviso al usuario", ui::Icon::Exclamation,
                       ui::Buttons::Ok);
    return std::nullopt;
  }
  // Reached only when the file exists, so a missing table ends in the box above, while an
  // unreadable one throws.
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field cod_estab = t.field("cod_estab"), dpto = t.field("cod_dpto"), prov = t.field("cod_prov"),
                   dist = t.field("cod_dist"), estab = t.field("desc_estab"), ddpto = t.field("desc_dpto"),
                   dprov = t.field("desc_prov"), ddist = t.field("desc_dist"), red = t.field("desc_red"),
                   mred = t.field("desc_mred"), diris = t.field("diris");
  Registry registry;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    // try_emplace leaves a stored number untouched, so a later duplicate can't change the names.
    // The three district parts are trimmed one by one and then joined: "15", "01" and "22" give
    // "150122".
    registry.by_number.try_emplace(
        row.integer(cod_estab),
        RegistryRow{trimmed(row.raw(dpto)) + trimmed(row.raw(prov)) + trimmed(row.raw(dist)), trimmed(row.raw(estab)),
                    trimmed(row.raw(ddpto)), trimmed(row.raw(dprov)), trimmed(row.raw(ddist)), trimmed(row.raw(red)),
                    trimmed(row.raw(mred)), trimmed(row.raw(diris))});
  }
  return registry;
}

// The pointer leads into by_number, so it is good only while this Registry lives and keeps the
// entry; an unknown number gives null.
const RegistryRow* Registry::find(int64_t number) const {
  const auto it = by_number.find(number);
  return it == by_number.end() ? nullptr : &it->second;
}

std::vector<DoseGroup> dose_groups(const State& state, const MedicineMaster& master) {
  std::set<std::string> vaccines;
  // Groups are matched by exact text, so a gp_vacuna "5" does not admit a gr_vacu "05".
  for (const Medicine& m : master.rows) vaccines.insert(m.gp_vacuna);
  const dbf::Table t = dbf::Table::open(files::resolve(qota_jux::path(state, qota_jux::kQotaIgualar)), dbf::Access::ReadOnly);
  const dbf::Field codvirtual = t.field("codvirtual"), gr_vacu = t.field("gr_vacu");
  // The map orders the groups as text, not as numbers: "10" comes before "9".
  std::map<std::string, DoseGroup> groups;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    const std::string group = trimmed(row.raw(gr_vacu)), code = trimmed(row.raw(codvirtual));
    const std::optional<int64_t> n = qota_jux::digits_number(group);
    // Drops rows whose group no medicine uses, whose group is not a number above 0, or whose code
    // is blank. The test comes before groups[group], which would otherwise create an empty group.
    if (!vaccines.contains(group) || !n || *n <= 0 || code.empty()) continue;
    DoseGroup& g = groups[group];
    g.gr_vacu = group;
    if (std::find(g.codes.begin(), g.codes.end(), code) == g.codes.end()) g.codes.push_back(code);
  }
  std::vector<DoseGroup> out;
  for (auto& [code, group] : groups) out.push_back(std::move(group));
  return out;
}

std::vector<std::string> dose_codes(const State& state, const MedicineMaster& master) {
  std::vector<std::string> codes;
  // A code shared by two groups keeps the place it had in the first, so it gets one dose column
  // and is not summed twice.
  for (const DoseGroup& g : dose_groups(state, master))
    for (const std::string& c : g.codes)
      if (std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
  return codes;
}

std::optional<std::vector<UltimoRow>> aggregate_doses(Session& session, const QotaColumns& mapping,
                                                      const std::vector<std::string>& codes, const Registry& registry) {
  // The key merges records of the same year, month and establishment across all the folder's
  // tables, and its order becomes the order of the result.
  std::map<std::tuple<int, int, int64_t>, UltimoRow> rows;
  const std::filesystem::path folder = files::resolve(qota_jux::path(session.state, kQotaFolder));
  for (const std::string& name : files::list_folder(folder)) {
    const std::filesystem::path path = folder / name;
    if (!std::filesystem::is_regular_file(path)) continue;
    session.ui.status(" Abriendo Tabla Libre Inmunizaciones " + session.drives.shown(path));
    const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
    std::vector<dbf::Field> fields;
    for (const char* f : {"ano", "mes", "cod_2000"}) {
      const std::optional<dbf::Field> found = t.find_field(f);
      if (!found) {
        name_missing_field(session, path, f);
        // Leaves the whole aggregation, dropping the sums of the tables already read, so a partial
        // total never reaches the caller.
        return std::nullopt;
      }
      fields.push_back(*found);
    }
    // The counters by column number; a counter the table lacks counts 0.
    std::vector<std::optional<dbf::Field>> counters(qota_jux::kDoseCounters + 1);
    // The vector has one slot more than there are counters so that column 7, co007, sits at index
    // 7; slot 0 stays empty. The columns of the mapping must not go above kDoseCounters.
    for (uint32_t c = 1; c <= qota_jux::kDoseCounters; ++c) counters[c] = t.find_field(fmt::format("co{:03}", c));
    for (uint32_t r = 0; r < t.record_count(); ++r) {
      const dbf::Row row = t.row(r);
      if (row.deleted()) continue;
      const int ano = static_cast<int>(row.integer(fields[0]));
      // mes and cod_2000 are text in the extract: "03" reads as 3. Text that is blank or not all
      // digits reads as 0, so the record is still summed, under month 0 or establishment
      // 000000000.
      const int mes = static_cast<int>(qota_jux::digits_number(row.raw(fields[1])).value_or(0));
      const int64_t estab = qota_jux::digits_number(row.raw(fields[2])).value_or(0);
      auto [it, added] = rows.try_emplace({ano, mes, estab});
      UltimoRow& u = it->second;
      // Names and the zeroed doses are set only when the key is new; later records of the key just
      // add to them.
      if (added) {
        u.ano = ano, u.mes = mes, u.cod_2000 = fmt::format("{:09}", estab);
        if (const RegistryRow* names = registry.find(estab)) u.names = *names;
        u.doses.assign(codes.size(), 0);
      }
      // A code mapped to co001 and co002 adds 7 for a record holding 3 and 4. The lookup is made
      // for every record and code, so one year without a mapping row throws even when its counters
      // are 0.
      for (size_t k = 0; k < codes.size(); ++k)
        for (const uint32_t c : mapping.columns(codes[k], ano))
          if (counters[c]) u.doses[k] += row.number(*counters[c]);
    }
  }
  std::vector<UltimoRow> out;
  for (auto& [key, row] : rows) out.push_back(std::move(row));
  return out;
}

void write_ultimo(const State& state, const std::vector<std::string>& codes, const std::vector<UltimoRow>& rows,
                  const std::vector<double>& t_dosis) {
  xbase::TableWriter writer(files::resolve(qota_jux::path(state, qota_jux::kUltimo)), qota_jux::ultimo_fields(codes), {});
  const dbf::Table& t = writer.table();
  const dbf::Field ano = t.field("ano"), mes = t.field("mes"), ubigeo = t.field("ubigeo"), cod_2000 = t.field("cod_2000"),
                   estab = t.field("desc_estab"), dpto = t.field("desc_dpto"), red = t.field("desc_red"),
                   mred = t.field("desc_mred"), disa = t.field("nomb_disa"), t_dosis_field = t.field("t_dosis");
  std::vector<dbf::Field> doses;
  // Names come from ultimo_dose_field, as in ultimo_fields, so the lookup can't drift from the
  // layout just created.
  for (const std::string& c : codes) doses.push_back(t.field(qota_jux::ultimo_dose_field(c).name));
  for (size_t i = 0; i < rows.size(); ++i) {
    const UltimoRow& r = rows[i];
    dbf::RecordBuffer& b = writer.blank_row();
    b.set_integer(ano, r.ano);
    b.set_integer(mes, r.mes);
    b.set_text(ubigeo, r.names.ubigeo);
    b.set_text(cod_2000, r.cod_2000);
    b.set_text(estab, r.names.desc_estab);
    b.set_text(dpto, r.names.desc_dpto);
    b.set_text(red, r.names.desc_red);
    b.set_text(mred, r.names.desc_mred);
    b.set_text(disa, r.names.diris);
    // Needs at least as many doses in the row as there are codes.
    for (size_t k = 0; k < doses.size(); ++k) b.set_number(doses[k], r.doses[k]);
    // t_dosis is matched to rows by position; rows past its end get 0.
    b.set_number(t_dosis_field, i < t_dosis.size() ? t_dosis[i] : 0);
    writer.append(b);
  }
  writer.commit();
}

}  // namespace vok::talvero
