/*
 * Answers two read-only queries over the comparison table: establishments whose name contains a
 * text, and the monthly rows of one establishment. Both run through each_compared, which opens the
 * table anew on each call and hands every undeleted row to a callback, so no state is kept between
 * them. The code returned by the search is the key that the detail query compares.
 */
#include "talvero/reconciliation/detaqotajux.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <tuple>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/resolve.h"
#include "talvero/reconciliation/qota_jux.h"

namespace vok::talvero {
namespace {

// The fields of dbfmedesta that the detail window reads.
struct MedestaFields {
  dbf::Field cod_2000, desc_estab, nomb_disa, desc_dpto, desc_prov, desc_dist, des_vacu, anio, mes, cantqota, cant_jux,
      ren_jux;
};

// Calls f(row, fields, text) for each row of dbfmedesta, the fields found once, text(field) a
// field's trimmed text in UTF-8.
template <class F>
void each_compared(const State& state, F&& f) {
  const dbf::Table t = dbf::Table::open(files::resolve(qota_jux::path(state, qota_jux::kMedesta)), dbf::Access::ReadOnly);
  const MedestaFields m{t.field("cod_2000"),  t.field("desc_estab"), t.field("nomb_disa"), t.field("desc_dpto"),
                        t.field("desc_prov"), t.field("desc_dist"),  t.field("des_vacu"),  t.field("anio"),
                        t.field("mes"),       t.field("cantqota"),   t.field("cant_jux"),  t.field("ren_jux")};
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    // Conversion happens only when the callback asks for a field, so a row rejected on its first
    // field costs little. The lambda refers to the current row and must not be kept beyond the
    // call.
    f(row, m, [&](const dbf::Field& field) { return dbf::to_utf8(dbf::trim(row.raw(field)), t.codepage()); });
  }
}

}  // namespace

std::vector<DetailEstablishment> search_establishments(const State& state, const std::string& search) {
  std::string wanted(dbf::trim(search));
  // Only the search text is upper-cased: "san" finds "SAN JUAN". An empty text is found in every
  // name and lists all establishments.
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::toupper(c); });
  // The table repeats an establishment for each month and medicine; the set leaves one entry,
  // sorted by code.
  std::set<std::tuple<std::string, std::string, std::string, std::string>> found;
  each_compared(state, [&](const dbf::Row&, const MedestaFields& m, const auto& text) {
    const std::string name = text(m.desc_estab);
    if (name.find(wanted) == std::string::npos) return;
    found.emplace(text(m.cod_2000), name, text(m.nomb_disa),
                  fmt::format("{}/{}/{}", text(m.desc_dpto), text(m.desc_prov), text(m.desc_dist)));
  });
  std::vector<DetailEstablishment> out;
  for (const auto& [code, name, disa, place] : found) out.push_back({code, name, disa, place});
  return out;
}

std::vector<DetailRow> establishment_detail(const State& state, const std::string& cod_2000, const std::string& vaccine) {
  const std::string code(dbf::trim(cod_2000)), chosen(dbf::trim(vaccine));
  const bool every = chosen.empty() || chosen == "Seleccione...";
  std::vector<std::pair<int, DetailRow>> rows;
  each_compared(state, [&](const dbf::Row& row, const MedestaFields& m, const auto& text) {
    if (text(m.cod_2000) != code || (!every && text(m.des_vacu) != chosen)) return;
    const int64_t anio = row.integer(m.anio), mes = row.integer(m.mes);
    // Year times 100 plus month sorts across years: December 2023 is 202312 and March 2024 is
    // 202403.
    rows.push_back({static_cast<int>(anio * 100 + mes),
                    {fmt::format("{:04}-{:02}", anio, mes), text(m.desc_estab), text(m.nomb_disa),
                     fmt::format("{} / {} / {}", text(m.desc_dpto), text(m.desc_prov), text(m.desc_dist)),
                     text(m.des_vacu), row.number(m.cantqota), row.number(m.cant_jux), row.number(m.ren_jux)}});
  });
  // The stable sort keeps rows of the same month in table order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DetailRow> out;
  for (auto& [month, row] : rows) out.push_back(std::move(row));
  return out;
}

}  // namespace vok::talvero
