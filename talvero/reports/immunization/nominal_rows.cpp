#include "talvero/reports/immunization/nominal_rows.h"

#include <algorithm>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "talvero/framework/opener.h"

namespace vok::talvero {
namespace {

constexpr size_t kNameWidth = 30;

std::unordered_map<std::string, std::string> catalog_names(Session& session, std::string_view name,
                                                           std::initializer_list<std::string_view> key,
                                                           std::string_view desc) {
  std::unordered_map<std::string, std::string> names;
  opendbf(session, name);
  xbase::WorkArea& area = session.areas.area(name);
  const dbf::Table& t = area.table();
  std::vector<dbf::Field> key_fields;
  for (const std::string_view k : key) key_fields.push_back(t.field(k));
  const dbf::Field d = t.field(desc);
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    std::string k;
    for (const dbf::Field& f : key_fields) k += row.raw(f);
    names.try_emplace(k, dbf::to_utf8(dbf::trim(row.raw(d).substr(0, std::min<size_t>(kNameWidth, d.length))),
                                      t.codepage()));
  }
  session.areas.close(area.number());
  return names;
}

}  // namespace

std::string estab_number(std::string_view code) {
  code = dbf::trim(code);
  size_t digits = 0;
  while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
  code = code.substr(0, digits);
  while (code.size() > 1 && code.front() == '0') code.remove_prefix(1);
  return code.empty() ? "0" : std::string(code);
}

bool passed_over_identity(std::string_view dni) {
  const std::string_view id = dbf::trim_right(dni);
  return id.empty() || id == "00000000";
}

ResidenceNames ResidenceNames::read(Session& session) {
  ResidenceNames n;
  n.dpto = catalog_names(session, "dpto", {"cod_dpto"}, "desc_dpto");
  n.prov = catalog_names(session, "prov", {"cod_dpto", "cod_prov"}, "desc_prov");
  n.dist = catalog_names(session, "dist", {"cod_dpto", "cod_prov", "cod_dist"}, "desc_dist");
  return n;
}

std::string ResidenceNames::find(const std::unordered_map<std::string, std::string>& names, const std::string& key) {
  const auto it = names.find(key);
  return it == names.end() ? std::string() : it->second;
}

}  // namespace vok::talvero
