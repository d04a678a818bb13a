/*
 * Merges the active rows of two catalogs into one list of entries and answers lookups by code. The
 * constructors fill entries_, then build_indexes() sorts it and notes the position of a code's
 * first entry, over the whole list and within three narrower groups. The lookups go through find()
 * on one of these indexes. The two age functions put catalog bounds and record ages on one scale,
 * so that they compare as plain integers.
 */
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

// The fields that codienf and cpt share, resolved once per table.
struct EntryFields {
  explicit EntryFields(const dbf::Table& t)
      : codigo(t.field("codigo")),
        clase(t.field("clase")),
        sexo(t.field("sexo")),
        min_tipo(t.field("min_tipo")),
        min_edad(t.field("min_edad")),
        max_tipo(t.field("max_tipo")),
        max_edad(t.field("max_edad")) {}

  // The entry's subcodigo, clase, sexo and ages from a catalog row; est "A".
  void read(const dbf::Row& row, CodeEntry& e) const {
    // Kept with its padding, unlike the other codes; this is the text the list is sorted by.
    e.subcodigo = std::string(row.raw(codigo));
    e.clase = trimmed(row.raw(clase));
    e.sexo = trimmed(row.raw(sexo));
    e.est = "A";
    e.edadmin = catalog_age(dbf::trim(row.raw(min_tipo)), number_of(row.raw(min_edad)));
    e.edadmax = catalog_age(dbf::trim(row.raw(max_tipo)), number_of(row.raw(max_edad)));
  }

  dbf::Field codigo, clase, sexo, min_tipo, min_edad, max_tipo, max_edad;
};

// A catalog name, decoded, in capitals.
std::string upper(std::string_view s, dbf::Codepage cp) { return text::upper_latin(dbf::to_utf8(dbf::trim(s), cp)); }

}  // namespace

// Twelve years give 112, six months 56 and 20 days 20, so the units rank by age. The ranking holds
// while day and month counts stay below 50: 50 months would equal 0 years.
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
    // emplace keeps the first name when cie repeats a key.
    names.emplace(std::pair(trimmed(row.raw(cie_enf)), trimmed(row.raw(cie_cat))), std::string(row.raw(cie_desc)));
  });
  const dbf::Field est = codienf.field("est"), cat = codienf.field("cod_cat"), enf = codienf.field("cod_enf"),
                   lab = codienf.field("lab");
  const EntryFields disease(codienf);
  codienf.scan([&](const dbf::Row& row) {
    if (dbf::trim(row.raw(est)) != "A") return;
    const auto name = names.find(std::pair(trimmed(row.raw(enf)), trimmed(row.raw(cat))));
    if (name == names.end()) return;  // the join keeps diseases that cie names
    CodeEntry e;
    disease.read(row, e);
    e.lab = trimmed(row.raw(lab));
    // The category goes first here, while the names are keyed disease first: "A09" and "0" make
    // "A090".
    e.cod_diag = trimmed(row.raw(cat)) + trimmed(row.raw(enf));
    e.desc_enf = upper(name->second, cie.codepage());
    entries_.push_back(std::move(e));
  });
  const dbf::Field cpt_est = cpt.field("est"), cod_cpt = cpt.field("cod_cpt"), desc_cpt = cpt.field("desc_cpt");
  const EntryFields procedure(cpt);
  cpt.scan([&](const dbf::Row& row) {
    if (dbf::trim(row.raw(cpt_est)) != "A") return;
    CodeEntry e;
    procedure.read(row, e);
    e.cod_diag = trimmed(row.raw(cod_cpt));
    e.desc_enf = upper(row.raw(desc_cpt), cpt.codepage());
    entries_.push_back(std::move(e));
  });
  build_indexes();
}

CodeList::CodeList(std::vector<CodeEntry> entries) : entries_(std::move(entries)) {
  for (CodeEntry& e : entries_) e.cod_diag = trimmed(e.cod_diag);
  build_indexes();
}

void CodeList::build_indexes() {
  // Sorting comes before indexing, as the indexes hold positions. The catalog constructor adds
  // diseases first, so at an equal subcodigo they stay ahead of procedures.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const CodeEntry& a, const CodeEntry& b) { return a.subcodigo < b.subcodigo; });
  for (size_t i = 0; i < entries_.size(); ++i) {
    const CodeEntry& e = entries_[i];
    // emplace ignores a code already present, so the lowest subcodigo wins in each index
    // separately. If a code's first entry has no sex and its second has one, all_ points to the
    // first and sexed_ to the second.
    all_.emplace(e.cod_diag, i);
    if (!e.sexo.empty()) sexed_.emplace(e.cod_diag, i);
    if (is_activity_class(e.clase)) activities_.emplace(e.cod_diag, i);
    // An upper age of unknown unit was turned into 0, so such an entry sets no age limits.
    if (e.edadmax > 0) aged_.emplace(e.cod_diag, i);
  }
}

const CodeEntry* CodeList::find(const Index& index, std::string_view code) const {
  const auto found = index.find(trimmed(code));
  return found == index.end() ? nullptr : &entries_[found->second];
}

}  // namespace vok::talvero
