/*
 * Sets the vaccine doses of QOTA beside the consumption of JUX, by establishment, month and
 * medicine, and writes the result to dbfmedesta. read_comparison_opening first counts the QOTA
 * rows and finds their period; procesar_comparativo_qota_jux takes that count and, if it is not
 * zero, gathers registry, medicine master, doses and consumption. compare() joins them in memory,
 * and the three result tables are written after that. A missing input or a failed step ends the
 * pass earlier with false.
 */
#include "talvero/reconciliation/comparison_pass.h"

#include <fmt/format.h>

#include <map>
#include <set>
#include <tuple>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "platform/xbase/table_writer.h"
#include "talvero/reconciliation/consumption_summary.h"
#include "talvero/reconciliation/dose_aggregator.h"
#include "talvero/reconciliation/qota_columnas.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {
namespace {

// Consumption under this medicine code is left out of the comparison.
constexpr std::string_view kNoCode = "SINCODIGO";

// A row of dbfmedesta; the key is cod_2000, anio, mes, ubigeo and codfarqon.
struct MedestaRow {
  std::string cod_2000;
  int anio = 0, mes = 0;
  std::string ubigeo, codfarqon, des_vacu;
  // cantqota holds doses from QOTA; cant_jux is the JUX quantity as counted, and ren_jux the same
  // quantity multiplied by rendimient where that is above 1.
  double factor = 0, rendimient = 0, cantqota = 0, cant_jux = 0, ren_jux = 0;
  RegistryRow names;
};

std::string trimmed(std::string_view text) { return std::string(dbf::trim(text)); }

void tell(Session& session, std::string_view text) {
  session.ui.message(text, "Aviso al usuario", ui::Icon::Exclamation, ui::Buttons::Ok);
}

// Rewrites the table at `relative` with its own fields and no rows; a missing one is left so.
void empty_table(const State& state, std::string_view relative) {
  const std::filesystem::path path = files::resolve(qota_jux::path(state, relative));
  if (!files::path_exists(path)) return;
  std::vector<dbf::FieldDef> fields;
  dbf::CreateOptions options;
  {
    // The inner block closes the exclusive table before the writer takes the same path. Fields,
    // format and codepage are copied out first, so the emptied file keeps its structure.
    const dbf::Table t = dbf::Table::open(path, dbf::Access::Exclusive);
    fields = t.fields();
    options = {.format = t.format(), .codepage = t.codepage()};
  }
  xbase::TableWriter writer(path, fields, options);
  writer.commit();
}

// The master tables and infovalidado that the pass reads; false after naming a missing one.
bool inputs_present(Session& session) {
  for (const std::string_view relative :
       {qota_jux::kMedicamento, qota_jux::kQotaIgualar, qota_jux::kInfovalidado}) {
    const std::filesystem::path path = files::resolve(qota_jux::path(session.state, relative));
    if (files::path_exists(path)) continue;
    tell(session, "No existe la tabla " + session.drives.shown(path));
    return false;
  }
  return true;
}

void write_medesta(const State& state, const std::vector<MedestaRow>& rows) {
  xbase::TableWriter writer(files::resolve(qota_jux::path(state, qota_jux::kMedesta)), qota_jux::medesta_fields(), {});
  const dbf::Table& t = writer.table();
  // Fields are looked up by name once, before the loop, and the handles serve every row.
  const auto f = [&](const char* name) { return t.field(name); };
  const dbf::Field cod_2000 = f("cod_2000"), anio = f("anio"), mes = f("mes"), ubigeo = f("ubigeo"), codfarqon = f("codfarqon"),
                   des_vacu = f("des_vacu"), factor = f("factor"), rendimient = f("rendimient"), cantqota = f("cantqota"),
                   cant_jux = f("cant_jux"), ren_jux = f("ren_jux"), estab = f("desc_estab"), dpto = f("desc_dpto"),
                   prov = f("desc_prov"), dist = f("desc_dist"), red = f("desc_red"), mred = f("desc_mred"),
                   disa = f("nomb_disa");
  for (const MedestaRow& r : rows) {
    dbf::RecordBuffer& b = writer.blank_row();
    b.set_text(cod_2000, r.cod_2000);
    b.set_integer(anio, r.anio);
    b.set_integer(mes, r.mes);
    b.set_text(ubigeo, r.ubigeo);
    b.set_text(codfarqon, r.codfarqon);
    b.set_text(des_vacu, r.des_vacu);
    b.set_number(factor, r.factor);
    b.set_number(rendimient, r.rendimient);
    b.set_number(cantqota, r.cantqota);
    b.set_number(cant_jux, r.cant_jux);
    b.set_number(ren_jux, r.ren_jux);
    b.set_text(estab, r.names.desc_estab);
    b.set_text(dpto, r.names.desc_dpto);
    b.set_text(prov, r.names.desc_prov);
    b.set_text(dist, r.names.desc_dist);
    b.set_text(red, r.names.desc_red);
    b.set_text(mred, r.names.desc_mred);
    b.set_text(disa, r.names.diris);
    writer.append(b);
  }
  writer.commit();
}

// Steps QOTA rows to names: the doses of each group, then the consumption joined to them.
std::vector<MedestaRow> compare(Session& session, const MedicineMaster& master, const std::vector<DoseGroup>& groups,
                                const std::vector<std::string>& codes, const std::vector<UltimoRow>& ultimo,
                                const std::vector<ConsumptionRow>& consumption, const Registry& registry,
                                std::vector<double>& t_dosis, const BusyLabel& busy) {
  std::vector<MedestaRow> rows;
  // Holds positions in `rows`, not pointers, because the vector moves its elements as it grows.
  std::map<std::tuple<std::string, int, int, std::string, std::string>, size_t> row_of;
  show_step(session, busy, "Grupo");
  for (const DoseGroup& g : groups) {
    show_step(session, busy, "Procesando Grupo ");
    const Medicine* medicine = nullptr;
    // The first master row of the group supplies code, description and factors. A group without
    // one still gets its rows, with an empty code and zero factors.
    for (const Medicine& m : master.rows)
      if (m.gp_vacuna == g.gr_vacu) {
        medicine = &m;
        break;
      }
    // Started afresh for each group, so after the loop it holds the sums of the last group, one
    // for each row of `ultimo`. The caller hands it to write_ultimo.
    t_dosis.assign(ultimo.size(), 0);
    for (size_t u = 0; u < ultimo.size(); ++u) {
      const UltimoRow& q = ultimo[u];
      // A code's position in `codes` is also its column in q.doses, so each code of a group must
      // be in `codes`. With codes at positions 0 and 2 and doses 5, 1, 3 the sum is 8.
      for (const std::string& c : g.codes)
        t_dosis[u] += q.doses[static_cast<size_t>(std::find(codes.begin(), codes.end(), c) - codes.begin())];
      MedestaRow r{q.cod_2000, q.ano, q.mes, q.names.ubigeo, medicine ? medicine->cod_medica : "",
                   medicine ? medicine->vac_descri : "", medicine ? medicine->factor : 0,
                   medicine ? medicine->rendimient : 0, t_dosis[u], 0, 0, q.names};
      r.names.desc_prov.clear(), r.names.desc_dist.clear();
      // Must come before the push, while rows.size() is still the index the new row will get and
      // `r` is not yet moved from. If the key exists, the row is added all the same, but
      // consumption goes to the first one.
      row_of.try_emplace({r.cod_2000, r.anio, r.mes, r.ubigeo, r.codfarqon}, rows.size());
      rows.push_back(std::move(r));
    }
  }
  show_step(session, busy, "QOTA = JUX");
  for (const ConsumptionRow& c : consumption) {
    if (c.cdofarqon == kNoCode || c.tipsum != "S") continue;
    // Consumption counts only when its establishment code is a number that the registry knows;
    // other rows are passed over without a message.
    const std::optional<int64_t> number = qota_jux::digits_number(c.codigo_pre);
    if (!number) continue;
    const RegistryRow* place = registry.find(*number);
    if (place == nullptr) continue;
    const auto medicine = master.by_gp_medicam.find(c.cdofarqon);
    const Medicine* m = medicine == master.by_gp_medicam.end() ? nullptr : &master.rows[medicine->second];
    // annomes is year then month: "201303" is cut into "2013" and "03". A part that gives no
    // number becomes 0.
    const int anio = static_cast<int>(qota_jux::digits_number(trimmed(c.annomes.substr(0, 4))).value_or(0));
    const int mes = static_cast<int>(qota_jux::digits_number(c.annomes.size() >= 6 ? c.annomes.substr(4, 2) : "").value_or(0));
    // The code is padded to nine digits, 1234 becoming "000001234", because the key compares text
    // and must match cod_2000 of the QOTA rows.
    const auto key = std::make_tuple(fmt::format("{:09}", *number), anio, mes, place->ubigeo, c.cdofarqon);
    auto [it, added] = row_of.try_emplace(key, rows.size());
    // Consumption without a matching dose row gets a row of its own, with cantqota left at 0.
    if (added) rows.push_back({std::get<0>(key), anio, mes, place->ubigeo, c.cdofarqon});
    MedestaRow& r = rows[it->second];
    // These replace what the dose row had. A medicine missing from the master is marked "NO", and
    // its zero rendimient makes ren_jux grow by the plain quantity.
    r.des_vacu = m ? m->vac_descri : "NO";
    r.factor = m ? m->factor : 0;
    r.rendimient = m ? m->rendimient : 0;
    // Two rows of one key are both consumption of the establishment's month and medicine.
    r.cant_jux += c.ccantidad;
    // With rendimient 10, a quantity of 3 adds 30; with rendimient 0 or 1 it adds 3.
    r.ren_jux += r.rendimient > 1 ? c.ccantidad * r.rendimient : c.ccantidad;
  }
  // Completes the names once both sources are in, which also restores the province and district
  // cleared above. A row whose code the registry does not find keeps what it has.
  for (MedestaRow& r : rows)
    if (const std::optional<int64_t> n = qota_jux::digits_number(r.cod_2000)) {
      if (const RegistryRow* place = registry.find(*n)) r.names = *place;
    }
  return rows;
}

}  // namespace

std::vector<std::string> vaccine_descriptions(const State& state) {
  // The set sorts the descriptions and drops repeated ones.
  std::set<std::string> vaccines;
  for (const Medicine& m : MedicineMaster::read(state).rows) vaccines.insert(m.vac_descri);
  return {vaccines.begin(), vaccines.end()};
}

ComparisonOpening read_comparison_opening(const State& state) {
  ComparisonOpening o;
  o.vaccines = vaccine_descriptions(state);
  const dbf::Table t = dbf::Table::open(
      files::resolve(qota_jux::path(state, qota_jux::kInfovalidado)), dbf::Access::ReadOnly);
  const dbf::Field ano = t.field("ano"), mes = t.field("mes");
  bool first = true;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    ++o.tcantidad;
    const int m = static_cast<int>(qota_jux::digits_number(trimmed(row.raw(mes))).value_or(0));
    // The year comes from the first row not deleted, while the months span all such rows: 3, 1, 5
    // give 1 to 5. A month that cannot be read counts as 0 and so lowers mes_min.
    if (first) o.year = fmt::format("{:04}", row.integer(ano)), o.mes_min = o.mes_max = m;
    o.mes_min = std::min(o.mes_min, m), o.mes_max = std::max(o.mes_max, m);
    first = false;
  }
  return o;
}

void show_step(Session& session, const BusyLabel& busy, std::string_view step) {
  session.ui.status(step);
  if (busy) busy(step);
}

// Returns true when the tables were written or there was nothing to compare, false when an input
// was missing or a step gave no result.
bool procesar_comparativo_qota_jux(Session& session, const ComparisonOpening& opening, const BusyLabel& busy) {
  const State& state = session.state;
  if (opening.tcantidad == 0) {
    session.ui.message("En el archivo QOTA, no cuenta con registro", "Aviso al usuario", ui::Icon::Information,
                       ui::Buttons::Ok);
    // Without QOTA rows the earlier results are emptied, so that they do not pass for those of
    // this run.
    empty_table(state, qota_jux::kUltimo);
    empty_table(state, qota_jux::kMedesta);
    return true;
  }
  if (!inputs_present(session)) return false;
  const std::optional<Registry> registry = Registry::read(session);
  if (!registry) return false;
  const MedicineMaster master = MedicineMaster::read(state);
  const std::vector<DoseGroup> groups = dose_groups(state, master);
  const std::vector<std::string> codes = dose_codes(state, master);
  // Declared outside the try block because the join needs it later. Only QotaColumnsError becomes
  // a message; other exceptions reach the caller.
  std::optional<std::vector<UltimoRow>> ultimo;
  try {
    const QotaColumns mapping = QotaColumns::read(state);
    show_step(session, busy, "Procesando QOTA");
    ultimo = aggregate_doses(session, mapping, codes, *registry);
  } catch (const QotaColumnsError& e) {
    tell(session, e.what());
    return false;
  }
  if (!ultimo) return false;
  show_step(session, busy, "Procesando JUX");
  const std::optional<std::vector<ConsumptionRow>> consumption = summarize_consumption(session, master);
  if (!consumption) return false;
  show_step(session, busy, "Abriendo... Tablas");
  std::vector<double> t_dosis;
  const std::vector<MedestaRow> rows =
      compare(session, master, groups, codes, *ultimo, *consumption, *registry, t_dosis, busy);
  show_step(session, busy, "Limpiando");
  // Has to follow compare(), which fills t_dosis.
  write_ultimo(state, codes, *ultimo, t_dosis);
  write_consumption_summary(state, *consumption);
  write_medesta(state, rows);
  session.ui.message("Termino de Relacionar QOTA y JUX", "Aviso al Usuario", ui::Icon::Information, ui::Buttons::Ok);
  return true;
}

}  // namespace vok::talvero
