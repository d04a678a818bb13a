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

// Calls f(row, text) for each row of dbfmedesta, text(field) its trimmed text in UTF-8.
template <class F>
void each_compared(const State& state, F&& f) {
  const dbf::Table t = dbf::Table::open(files::resolve(qota_jux::path(state, qota_jux::kMedesta)), dbf::Access::ReadOnly);
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    f(t, row, [&](const char* field) { return dbf::to_utf8(dbf::trim(row.raw(t.field(field))), t.codepage()); });
  }
}

}  // namespace

std::vector<DetailEstablishment> search_establishments(const State& state, const std::string& search) {
  std::string wanted(dbf::trim(search));
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::toupper(c); });
  std::set<std::tuple<std::string, std::string, std::string, std::string>> found;
  each_compared(state, [&](const dbf::Table&, const dbf::Row&, const auto& text) {
    const std::string name = text("desc_estab");
    if (name.find(wanted) == std::string::npos) return;
    found.emplace(text("cod_2000"), name, text("nomb_disa"),
                  fmt::format("{}/{}/{}", text("desc_dpto"), text("desc_prov"), text("desc_dist")));
  });
  std::vector<DetailEstablishment> out;
  for (const auto& [code, name, disa, place] : found) out.push_back({code, name, disa, place});
  return out;
}

std::vector<DetailRow> establishment_detail(const State& state, const std::string& cod_2000, const std::string& vaccine) {
  const std::string code(dbf::trim(cod_2000)), chosen(dbf::trim(vaccine));
  const bool every = chosen.empty() || chosen == "Seleccione...";
  std::vector<std::pair<int, DetailRow>> rows;
  each_compared(state, [&](const dbf::Table& t, const dbf::Row& row, const auto& text) {
    if (text("cod_2000") != code || (!every && text("des_vacu") != chosen)) return;
    const int64_t anio = row.integer(t.field("anio")), mes = row.integer(t.field("mes"));
    rows.push_back({static_cast<int>(anio * 100 + mes),
                    {fmt::format("{:04}-{:02}", anio, mes), text("desc_estab"), text("nomb_disa"),
                     fmt::format("{} / {} / {}", text("desc_dpto"), text("desc_prov"), text("desc_dist")), text("des_vacu"),
                     row.number(t.field("cantqota")), row.number(t.field("cant_jux")), row.number(t.field("ren_jux"))}});
  });
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DetailRow> out;
  for (auto& [month, row] : rows) out.push_back(std::move(row));
  return out;
}

}  // namespace vok::talvero
