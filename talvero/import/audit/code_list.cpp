#include "talvero/import/audit/code_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/numeric.h"
#include "platform/text/latin_case.h"

namespace vok::talvero {
namespace {

std::string trimmed(std::string_view s) { return std::string(dbf::trim(s)); }

int number_of(std::string_view raw) { return dbf::is_blank(raw) ? 0 : static_cast<int>(dbf::parse_number(raw)); }

bool is_activity_class(std::string_view clase) {
  return clase.size() == 1 && std::string_view("2346789").find(clase[0]) != std::string_view::npos;
}

// The ages of a catalog row, from its min_tipo, min_edad, max_tipo and max_edad.
void read_ages(const dbf::Table& t, const dbf::Row& row, CodeEntry& e) {
  e.edadmin = catalog_age(dbf::trim(row.raw(t.field("min_tipo"))), number_of(row.raw(t.field("min_edad"))));
  e.edadmax = catalog_age(dbf::trim(row.raw(t.field("max_tipo"))), number_of(row.raw(t.field("max_edad"))));
}

// A catalog name, decoded, in capitals.
std::string upper(std::string_view s, dbf::Codepage cp) { return text::upper_latin(dbf::to_utf8(dbf::trim(s), cp)); }

}  // namespace

int catalog_age(std::string_view unit, int number) {
  if (unit == "A") return number + 100;
  if (unit == "M") return number + 50;
  if (unit == "D") return number;
  return 0;
}

int record_age(std::string_view tip_edad, std::string_view edad) {
  if (dbf::is_blank(edad)) return 0;
  const std::string_view unit = dbf::trim(tip_edad);
  const int number = number_of(edad);
  if (unit == "D") return number;
  if (unit == "M") return number + 50;
  if (unit == "A") return number + 100;
  return -1;
}

CodeList::CodeList(const dbf::Table& codienf, const dbf::Table& cie, const dbf::Table& cpt) {
  std::map<std::pair<std::string, std::string>, std::string> names;  // (cod_enf, cod_cat) -> desc_enf
  const dbf::Field cie_cat = cie.field("cod_cat"), cie_enf = cie.field("cod_enf"), cie_desc = cie.field("desc_enf");
  cie.scan([&](const dbf::Row& row) {
    names.emplace(std::pair(trimmed(row.raw(cie_enf)), trimmed(row.raw(cie_cat))), std::string(row.raw(cie_desc)));
  });
  const dbf::Field est = codienf.field("est"), cat = codienf.field("cod_cat"), enf = codienf.field("cod_enf");
  codienf.scan([&](const dbf::Row& row) {
    if (dbf::trim(row.raw(est)) != "A") return;
    const auto name = names.find(std::pair(trimmed(row.raw(enf)), trimmed(row.raw(cat))));
    if (name == names.end()) return;  // the join keeps diseases that cie names
    CodeEntry e;
    e.lab = trimmed(row.raw(codienf.field("lab")));
    e.subcodigo = std::string(row.raw(codienf.field("codigo")));
    e.cod_diag = trimmed(row.raw(cat)) + trimmed(row.raw(enf));
    e.desc_enf = upper(name->second, cie.codepage());
    e.clase = trimmed(row.raw(codienf.field("clase")));
    e.sexo = trimmed(row.raw(codienf.field("sexo")));
    e.est = "A";
    read_ages(codienf, row, e);
    entries_.push_back(std::move(e));
  });
  const dbf::Field cpt_est = cpt.field("est");
  cpt.scan([&](const dbf::Row& row) {
    if (dbf::trim(row.raw(cpt_est)) != "A") return;
    CodeEntry e;
    e.subcodigo = std::string(row.raw(cpt.field("codigo")));
    e.cod_diag = trimmed(row.raw(cpt.field("cod_cpt")));
    e.desc_enf = upper(row.raw(cpt.field("desc_cpt")), cpt.codepage());
    e.clase = trimmed(row.raw(cpt.field("clase")));
    e.sexo = trimmed(row.raw(cpt.field("sexo")));
    e.est = "A";
    read_ages(cpt, row, e);
    entries_.push_back(std::move(e));
  });
  build_indexes();
}

CodeList::CodeList(std::vector<CodeEntry> entries) : entries_(std::move(entries)) {
  for (CodeEntry& e : entries_) e.cod_diag = trimmed(e.cod_diag);
  build_indexes();
}

void CodeList::build_indexes() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const CodeEntry& a, const CodeEntry& b) { return a.subcodigo < b.subcodigo; });
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CodeEntry& e = entries_[i];
    all_.emplace(e.cod_diag, i);
    if (!e.sexo.empty()) sexed_.emplace(e.cod_diag, i);
    if (is_activity_class(e.clase)) activities_.emplace(e.cod_diag, i);
    if (e.edadmax > 0) aged_.emplace(e.cod_diag, i);
  }
}

const CodeEntry* CodeList::find(const Index& index, std::string_view code) const {
  const auto found = index.find(trimmed(code));
  return found == index.end() ? nullptr : &entries_[found->second];
}

}  // namespace vok::talvero
