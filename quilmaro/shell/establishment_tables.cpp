/*
 * Joins the register's catalogs with the renaes registry into Final.dbf, and makes the checked
 * copies of Final and of the diagnosis catalog. build_final opens all its sources first, then
 * switches their first byte, then joins in memory and writes the distinct rows in one pass.
 * copy_final passes that result on to Final2.dbf and from there to backup.dbf, so it has to follow
 * build_final for the copies to show a refresh. Missing and refused sources leave as exceptions,
 * and session.current_table tells the error box which table was being worked on.
 */
#include "quilmaro/shell/establishment_tables.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/general.h"
#include "register/marker.h"
#include "register/table_check.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// The source's own definition is reused, so a Final column takes over the type and width of the
// field it is copied from.
dbf::FieldDef def_of(const dbf::Table& table, std::string_view name) {
  return table.fields()[table.field(name).index];
}

// A catalog row as the join reads it.
struct Codes {
  // Kept so that the join can go back to the full row for the other fields.
  uint32_t recno;
  // Views that own no text: the table they were read from must outlive them. Levels that were not
  // read stay empty.
  std::string_view cod_disa, cod_red, cod_mic;
};

// The first `levels` of cod_disa, cod_red, cod_mic of every live row.
std::vector<Codes> read_codes(const dbf::Table& table, size_t levels) {
  static constexpr std::string_view kNames[] = {"cod_disa", "cod_red", "cod_mic"};
  std::vector<dbf::Field> fields;
  for (size_t i = 0; i < levels; ++i) fields.push_back(table.field(kNames[i]));
  std::vector<Codes> out;
  table.scan([&](const dbf::Row& row) {
    Codes c{row.recno(), {}, {}, {}};
    std::string_view* codes[] = {&c.cod_disa, &c.cod_red, &c.cod_mic};
    for (size_t i = 0; i < fields.size(); ++i) *codes[i] = row.text(fields[i]);
    out.push_back(c);
  });
  return out;
}

// "01" and "0102" count as the same code, so one row can match several rows of the level above.
bool same(std::string_view a, std::string_view b) { return dbf::equal_to_shorter(a, b); }

fs::path final_path(const Session& session, std::string_view name) {
  return host(session, session.state.rutaestablecimientos + std::string(name));
}

// The fields the program reads of each catalog the refresh reads or copies.
constexpr std::string_view kDisaFields[] = {"cod_disa", "desc_disa"};
// The upper codes are read along with a level's own code, because the join matches a Red on its
// DISA too and a Microred on both DISA and Red.
constexpr std::string_view kRedFields[] = {"cod_disa", "cod_red", "desc_red"};
constexpr std::string_view kMicroredFields[] = {"cod_disa", "cod_red", "cod_mic", "desc_micro"};
constexpr std::string_view kEstablecFields[] = {"cod_estab", "desc_estab", "cod_disa", "cod_red", "cod_mic"};
constexpr std::string_view kRenaesFields[] = {"cod_estab", "cat_estab", "ambito"};
// The same eleven names that build_final gives its columns. A column renamed there but not here
// would make copy_final refuse the new Final.
constexpr std::string_view kFinalFields[] = {"disa",    "cod_disa",  "desc_disa",  "cod_red", "desc_red", "cod_mic",
                                             "desc_micro", "cod_estab", "cat_estab", "desc_estab", "ambito"};

// `to_folder` + `to` replaced by a byte-for-byte copy of `from_folder` + `from` once the
// source reads whole: the copy is written beside and renamed over, so the old one stays
// until the new one is complete, and a source cut short leaves it untouched.
void copy_whole_table(const Session& session, const std::string& from_folder, std::string_view from,
                      const std::string& to_folder, std::string_view to, std::span<const std::string_view> fields) {
  (void)open_whole_table(session, from_folder, from, fields);
  // The table opened above was a temporary used only for its checks and is already gone; a failed
  // check throws before this line, with the target untouched.
  files::copy_file_atomically(host(session, from_folder + std::string(from)), host(session, to_folder + std::string(to)));
}

}  // namespace

int64_t disa_number(std::string_view cod_disa) { return dbf::parse_integer(dbf::trim(cod_disa)); }

void require_file(const Session& session, const std::string& folder, std::string_view name) {
  if (!files::path_exists(host(session, folder + std::string(name)))) throw MissingFile{std::string(name)};
}

dbf::Table open_whole_table(const Session& session, const std::string& folder, std::string_view name,
                            std::span<const std::string_view> fields) {
  require_file(session, folder, name);
  reg::CheckedTable checked = reg::open_whole_table(host(session, folder + std::string(name)), fields);
  // The refusal text travels in the exception, for the caller to show.
  if (!checked.table) throw RefusedTable{std::move(checked.refusal)};
  return std::move(*checked.table);
}

void build_final(Session& session) {
  const State& s = session.state;
  // Presence is checked for all five sources before the first is opened, so a missing one is
  // reported by its name even when an earlier one would be refused.
  for (const std::string_view name : kFinalSources) require_file(session, s.rutabase, name);
  require_file(session, s.rutaestablecimientos, kRenaes);
  // Each source is read whole or refused before any is switched or Final is touched.
  const dbf::Table disa = open_whole_table(session, s.rutabase, "disa.dbf", kDisaFields);
  const dbf::Table red = open_whole_table(session, s.rutabase, "red.dbf", kRedFields);
  const dbf::Table microred = open_whole_table(session, s.rutabase, "microred.dbf", kMicroredFields);
  const dbf::Table establec = open_whole_table(session, s.rutabase, "establec.dbf", kEstablecFields);
  const dbf::Table renaes = open_whole_table(session, s.rutaestablecimientos, kRenaes, kRenaesFields);
  for (const std::string_view name : kFinalSources) reg::FAbrir(host(session, s.rutabase + std::string(name)));
  reg::FAbrir(host(session, s.rutaestablecimientos + std::string(kRenaes)));
  // The error box names the registry, the last source opened, while Final is made.
  session.current_table = host(session, s.rutaestablecimientos + std::string(kRenaes)).string();

  // The order here is Final's column order, and the positions are used again below: 8 and 10 for
  // the nullable columns, 0 to 10 for the column copies. It also decides how the rows sort. Moving
  // a column means changing all of these together.
  std::vector<dbf::FieldDef> defs = {
      dbf::FieldDef::numeric("disa", 2), def_of(disa, "cod_disa"), def_of(disa, "desc_disa"),
      def_of(red, "cod_red"), def_of(red, "desc_red"), def_of(microred, "cod_mic"),
      def_of(microred, "desc_micro"), def_of(establec, "cod_estab"), def_of(renaes, "cat_estab"),
      def_of(establec, "desc_estab"), def_of(renaes, "ambito")};
  // Only the registry's two values can be left without one, by the outer join.
  for (size_t i = 0; i < defs.size(); ++i) defs[i].nullable = i == 8 || i == 10;
  // The code page is that of establec.dbf, whichever catalog a text comes from.
  xbase::TableWriter writer(final_path(session, "Final.dbf"), defs,
                            dbf::CreateOptions{dbf::Format::FoxPro, establec.codepage()});
  const dbf::Table& out = writer.table();
  // Ties a source field to the Final column at position `to`; the positions must agree with
  // `defs`.
  const auto column = [&](const dbf::Table& from, std::string_view name, size_t to) {
    return xbase::ColumnCopy(from, from.field(name), out, out.field(to));
  };
  const xbase::ColumnCopy cod_disa = column(disa, "cod_disa", 1), desc_disa = column(disa, "desc_disa", 2),
                          cod_red = column(red, "cod_red", 3), desc_red = column(red, "desc_red", 4),
                          cod_mic = column(microred, "cod_mic", 5), desc_micro = column(microred, "desc_micro", 6),
                          cod_estab = column(establec, "cod_estab", 7), cat_estab = column(renaes, "cat_estab", 8),
                          desc_estab = column(establec, "desc_estab", 9), ambito = column(renaes, "ambito", 10);
  const dbf::Field disa_field = out.field(size_t{0});

  // The registry rows of an establishment are found by its number: "000006208" is 6208. An
  // establishment the registry lists twice gives a Final row for each listing.
  std::multimap<int64_t, uint32_t> registry;
  const dbf::Field registry_code = renaes.field("cod_estab");
  renaes.scan([&](const dbf::Row& row) { registry.emplace(row.integer(registry_code), row.recno()); });
  const dbf::Field establishment_code = establec.field("cod_estab");

  // Each catalog is read only to the depth it is compared at: a DISA by one code, a Red by two,
  // the others by three. The join never looks at a level left empty.
  const std::vector<Codes> disas = read_codes(disa, 1), reds = read_codes(red, 2),
                           micros = read_codes(microred, 3), estabs = read_codes(establec, 3);
  // The record starts with the DISA number, so " 7" comes before "10": a space sorts below a
  // digit. Two combinations with equal bytes collapse into one row.
  std::set<std::string> rows;  // distinct, in the order of their bytes: the fields' order
  // One buffer serves every combination. Nothing is left over from the previous row because all
  // eleven columns are set again before each insert; a new column has to be set in both the listed
  // and the unlisted case.
  dbf::RecordBuffer record = out.blank_record();
  for (const Codes& e : estabs) {
    const dbf::Row estab_row = establec.row(e.recno);
    // Both sides are reduced to a number, so differing leading zeros still meet. An empty range
    // means that the registry does not list the establishment.
    const auto [first_listing, end_listing] =
        registry.equal_range(dbf::parse_integer(dbf::trim(estab_row.text(establishment_code))));
    for (const Codes& m : micros) {
      // The join climbs from the establishment to its Microred, Red and DISA. An establishment
      // that finds no match at some level gives no row, and one that matches two Microreds is
      // carried up through both.
      if (!same(m.cod_disa, e.cod_disa) || !same(m.cod_red, e.cod_red) || !same(m.cod_mic, e.cod_mic)) continue;
      for (const Codes& r : reds) {
        if (!same(r.cod_disa, m.cod_disa) || !same(r.cod_red, m.cod_red)) continue;
        for (const Codes& d : disas) {
          if (!same(d.cod_disa, r.cod_disa)) continue;
          const dbf::Row disa_row = disa.row(d.recno), red_row = red.row(r.recno), micro_row = microred.row(m.recno);
          record.set_integer(disa_field, disa_number(d.cod_disa));
          cod_disa.copy(disa_row, record);
          desc_disa.copy(disa_row, record);
          cod_red.copy(red_row, record);
          desc_red.copy(red_row, record);
          cod_mic.copy(micro_row, record);
          desc_micro.copy(micro_row, record);
          cod_estab.copy(estab_row, record);
          desc_estab.copy(estab_row, record);
          // Not listed: one row with the two registry values empty. The loop below then has
          // nothing to go through.
          if (first_listing == end_listing) {
            cat_estab.set_empty(record);
            ambito.set_empty(record);
            rows.insert(record.bytes());
          }
          // Two listings that differ in cat_estab or ambito give two rows; two that agree in both
          // give the same bytes and so one row.
          for (auto listing = first_listing; listing != end_listing; ++listing) {
            cat_estab.copy(renaes.row(listing->second), record);
            ambito.copy(renaes.row(listing->second), record);
            rows.insert(record.bytes());
          }
        }
      }
    }
  }
  for (const std::string& bytes : rows) writer.append(dbf::RecordBuffer(bytes));
  // From here an error concerns the new table, not the registry. The name is cleared only after
  // the commit, so a throw leaves it for the error box.
  session.current_table = writer.new_path().string();
  writer.commit();
  session.current_table.clear();
}

void copy_final(Session& session) {
  // The copies are chained, and each checks its source. If Final is refused, neither copy is
  // touched; backup.dbf is only reached once Final2.dbf has been replaced and reads whole.
  copy_whole_table(session, session.state.rutaestablecimientos, "Final.dbf", session.state.rutaestablecimientos,
                   "Final2.dbf", kFinalFields);
  copy_whole_table(session, session.state.rutaestablecimientos, "Final2.dbf", session.state.rutaestablecimientos,
                   "backup.dbf", kFinalFields);
}

void copy_final_when_missing(Session& session) {
  // One missing copy remakes both, overwriting the one still there, so that the two come from the
  // same Final.
  if (!files::path_exists(final_path(session, "Final2.dbf")) || !files::path_exists(final_path(session, "backup.dbf")))
    copy_final(session);
}

void copy_tabdiag(Session& session) {
  copy_whole_table(session, session.state.rutabase, "Tabdiag.dbf", session.state.rutadiagnosticos, "tabdiag.dbf",
                   kTabdiagFields);
}

std::vector<DisaEntry> disa_entries(const Session& session) {
  require_file(session, session.state.rutaestablecimientos, "Final.dbf");
  const dbf::Table final_table = dbf::Table::open(final_path(session, "Final.dbf"), dbf::Access::ReadOnly);
  const dbf::Field code = final_table.field("cod_disa"), desc = final_table.field("desc_disa");
  // Sorted by code, then description. A code that appears with two descriptions gives two entries.
  std::set<std::pair<std::string, std::string>> pairs;  // (cod_disa, desc_disa)
  final_table.scan([&](const dbf::Row& row) {
    pairs.emplace(std::string(dbf::trim_right(row.text(code))), std::string(dbf::trim_right(row.text(desc))));
  });
  std::vector<DisaEntry> out;
  // DisaEntry takes the description first, the reverse of the pair's order.
  for (const auto& [cod, des] : pairs) out.push_back({des, cod});
  return out;
}

}  // namespace vok::quilmaro
