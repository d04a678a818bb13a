/*
 * Unpivots a table that holds six diagnosis slots side by side in each row into a table with one
 * row per filled slot. Each public procedure supplies a list of target fields and the slot fields
 * among them; transpose() does the work and leaves the source alone. Four procedures then delete
 * the source, while the fifth filters the result and writes it over the source. The session's
 * current_table follows the table being read and is cleared once that file is gone or replaced.
 */
#include "quilmaro/results/transposicion.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_ops.h"
#include "platform/xbase/named_copy.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

// Must stay a single digit: slot_name() adds it to '0' and ord is one digit wide.
constexpr int kSlots = 6;

// A transposition: the target fields in order (slot 1's fields among them) and the slot-1
// fields whose blanks drop a row. A slot field is named as slot 1's, its slot-k name made by
// slot_name().
struct Transposition {
  // Has to include every name in slot_fields, because transpose() looks those up in the new table.
  std::vector<std::string_view> targets;
  std::vector<std::string_view> slot_fields;  // slot 1's names, also the ones that drop a row
};

// Slot k's name of slot 1's field `name`: diagnost1 -> diagnost<k>, clase_a -> clase_<letter>.
std::string slot_name(std::string_view name, int k) {
  // For k = 3, codigo1 becomes codigo3 and codigo_a becomes codigo_c; for k = 1 the name comes
  // back unchanged. A name with neither ending is returned as it is.
  std::string out(name);
  if (out.ends_with('1')) out.back() = static_cast<char>('0' + k);
  if (out.ends_with("_a") || out.ends_with("_A")) out.back() = static_cast<char>('a' + k - 1);
  return out;
}

bool is_slot_field(const Transposition& t, std::string_view name) {
  for (const std::string_view slot : t.slot_fields)
    if (dbf::same_field_name(slot, name)) return true;
  return false;
}

// Blank as an empty value is: blanks, or a number 0.
bool empty_value(const dbf::Row& row, const dbf::Field& f) {
  // Character fields return here, so number() is asked only of the other types, where a stored 0
  // also means an unused slot.
  if (f.type == dbf::type::Character) return dbf::is_blank(row.raw(f));
  return dbf::is_blank(row.raw(f)) || row.number(f) == 0;
}

// Writes rutacalidad + "vok3_" + dato + ".dbf" from the source; gives its host path. The
// source stays; the caller deletes it.
fs::path transpose(Session& session, const Transposition& t, std::string_view dato, std::string_view rutacalidad) {
  const std::string folder(rutacalidad), name(dato);
  session.state.default_folder = folder;
  require_file(session, folder, name + ".dbf");
  session.current_table = host(session, folder + name + ".dbf").string();
  const dbf::Table source = dbf::Table::open(session.current_table, dbf::Access::Exclusive);
  std::vector<dbf::FieldDef> defs;
  for (const std::string_view target : t.targets) {
    // Slots 2 to 6 are written into slot 1's fields, so they take slot 1's type and width.
    dbf::FieldDef def = source.fields()[source.field(target).index];
    def.nullable = false;
    defs.push_back(def);
  }
  defs.push_back(dbf::FieldDef::numeric("reg", 8));
  defs.push_back(dbf::FieldDef::numeric("ord", 1));
  const fs::path dest = host(session, folder + "vok3_" + name + ".dbf");
  xbase::TableWriter writer(dest, defs, {source.format(), source.codepage()});
  const dbf::Table& out = writer.table();
  std::vector<xbase::NamedCopy> slots;
  // One copier per slot, set up before the scan and reused for every row. The callback answers
  // which source field feeds a target field.
  for (int k = 1; k <= kSlots; ++k)
    slots.emplace_back(source, out, [&](std::string_view field) -> std::optional<std::string> {
      // These two are set by the scan below, so a source that happens to have fields with these
      // names does not feed them.
      if (dbf::same_field_name(field, "reg") || dbf::same_field_name(field, "ord")) return std::nullopt;
      return is_slot_field(t, field) ? slot_name(field, k) : std::string(field);
    });
  // Resolved in the new table, not the source: each slot's values land under slot 1's names, so
  // one list serves the blank test for all six.
  std::vector<dbf::Field> kept;
  for (const std::string_view slot : t.slot_fields) kept.push_back(out.field(slot));
  const dbf::Field reg = out.field("reg"), ord = out.field("ord");
  int64_t number = 0;
  source.scan([&](const dbf::Row& row) {
    // Counts before the slots are tested, so a row without filled slots still uses up a number. If
    // row 2 is empty and row 3 fills slots 1 and 4, the output has reg 3 with ord 1 and reg 3 with
    // ord 4, and no reg 2.
    ++number;
    for (int k = 1; k <= kSlots; ++k) {
      dbf::RecordBuffer& record = writer.blank_row();
      slots[static_cast<size_t>(k - 1)].copy(row, record);
      const dbf::Row written = record.row();
      // One filled slot field is enough to keep the slot. Skipping before append() leaves nothing
      // of it in the table; repeated fields such as dni don't count, or every slot would pass.
      if (std::all_of(kept.begin(), kept.end(), [&](const dbf::Field& f) { return empty_value(written, f); })) continue;
      record.set_integer(reg, number);
      record.set_integer(ord, k);
      writer.append(record);
    }
  });
  // Has to succeed before transpose() returns, since callers delete or replace the source right
  // after.
  writer.commit();
  return dest;
}

// Call it only after transpose() has returned, when the exclusive handle on the source is closed.
void remove_source(Session& session, std::string_view dato, std::string_view rutacalidad) {
  files::remove_file(host(session, std::string(rutacalidad) + std::string(dato) + ".dbf"));
  session.current_table.clear();
}

void transpose_in_place(Session& session, const Transposition& t, std::string_view dato, std::string_view rutacalidad) {
  // An exception here skips the deletion, so the source survives a failed transposition. The
  // result keeps its vok3_ name.
  transpose(session, t, dato, rutacalidad);
  remove_source(session, dato, rutacalidad);
}

// The distinct rows of the slots whose codigo_a is not 0, as Temp\ dato + "a", copied over the
// source; the transposed table goes.
void keep_coded_slots(Session& session, const fs::path& transposed, std::string_view dato,
                      std::string_view rutacalidad) {
  struct Column {
    std::string_view from, as;
  };
  // reg is left out, so equal slots of different source rows merge into one; ord is kept, so two
  // slots of the same row never do.
  constexpr std::array<Column, 15> kColumns = {{{"cod_2000", "cod_2000"}, {"ano", "ano"},
                                                {"mes", "mes"},           {"dia", "dia"},
                                                {"nom_lote", "nom_lote"}, {"num_pag", "num_pag"},
                                                {"num_reg", "num_reg"},   {"fichafam", "fichafam"},
                                                {"dni", "dni"},           {"sexo", "sexo"},
                                                {"codigo1", "codigo"},    {"diagnost1", "diagnost"},
                                                {"codigo_a", "codigo_a"}, {"ord", "ord"},
                                                {"disa", "disa"}}};
  session.current_table = transposed.string();
  // The block below closes both tables before the files are copied and removed. The reduced table
  // itself stays in the temporary folder.
  const fs::path reduced = host(session, session.state.rutatemporal + std::string(dato) + "a.dbf");
  {
    const dbf::Table table = dbf::Table::open(transposed, dbf::Access::ReadOnly);
    std::vector<dbf::FieldDef> defs;
    std::vector<dbf::Field> from;
    for (const Column& c : kColumns) {
      from.push_back(table.field(c.from));
      // from and defs grow together, so column i of the new table always belongs to from[i]; the
      // raw copy below relies on that.
      defs.push_back(table.fields()[from.back().index]);
      defs.back().name = std::string(c.as);
    }
    const dbf::Field codigo_a = table.field("codigo_a");
    xbase::TableWriter writer(reduced, defs, {table.format(), table.codepage()});
    std::set<std::string> seen;
    std::string key;
    table.scan([&](const dbf::Row& row) {
      // Stricter than the blank test in transpose(): a slot with a diagnosis but codigo_a 0 got a
      // row there and loses it here.
      if (row.number(codigo_a) == 0) return;
      key.clear();
      // Fields have fixed widths, so joining their raw bytes without a separator can't make two
      // different rows look equal.
      for (const dbf::Field& f : from) key.append(row.raw(f));
      if (!seen.insert(key).second) return;
      dbf::RecordBuffer& record = writer.blank_row();
      for (size_t i = 0; i < from.size(); ++i) record.set_raw(writer.table().field(i), row.raw(from[i]));
      writer.append(record);
    });
    writer.commit();
  }
  files::copy_file_atomically(reduced, host(session, std::string(rutacalidad) + std::string(dato) + ".dbf"));
  // Removed only after the copy has succeeded; if the copy throws, the transposed table is still
  // there.
  files::remove_file(transposed);
  session.current_table.clear();
}

}  // namespace

void trasponer(Session& session, std::string_view dato, std::string_view rutacalidad) {
  transpose_in_place(session,
                     {{"cod_2000", "ano", "mes", "dia", "nom_lote", "num_pag", "num_reg", "fichafam", "dni", "codigo1",
                       "diagnost1", "labconf1", "disa", "cod_disa", "cod_red", "cod_mic", "desc_estab", "cod_dpto",
                       "cod_prov", "cod_dist", "sexo", "establec", "servicio", "mt", "et", "fi", "edad", "tip_edad",
                       "cat_estab", "ambito"},
                      {"diagnost1", "labconf1", "codigo1"}},
                     dato, rutacalidad);
}

void trasponerLogica(Session& session, std::string_view dato, std::string_view rutacalidad) {
  // Names the same slot fields as trasponer(), so a given source yields the same reg and ord
  // pairs, with fewer columns beside them.
  transpose_in_place(session,
                     {{"cod_2000", "ano", "mes", "nom_lote", "num_pag", "num_reg", "dia", "fichafam", "diagnost1",
                       "labconf1", "codigo1", "dni", "disa", "desc_estab", "cod_disa", "cod_red", "cod_mic"},
                      {"diagnost1", "labconf1", "codigo1"}},
                     dato, rutacalidad);
}

void trasponerLogica2(Session& session, std::string_view dato, std::string_view rutacalidad) {
  transpose_in_place(session,
                     {{"cod_2000", "ano", "mes", "dia", "nom_lote", "num_pag", "num_reg", "fichafam", "dni",
                       "diagnost1", "codigo1", "clase_a", "disa", "cod_dpto", "cod_prov", "cod_dist", "sexo",
                       "establec", "servicio", "mt", "et", "fi"},
                      {"diagnost1", "clase_a", "codigo1"}},
                     dato, rutacalidad);
}

void trasponerLogica4(Session& session, std::string_view dato, std::string_view rutacalidad) {
  // diagnost is not among the fields here, so a slot with a diagnosis but blank est and codigo
  // gives no row.
  transpose_in_place(session,
                     {{"cod_2000", "ano", "mes", "dia", "nom_lote", "num_pag", "num_reg", "fichafam", "dni", "codigo1",
                       "est_a", "disa", "cod_dpto", "cod_prov", "cod_dist", "sexo", "establec", "servicio", "mt", "et",
                       "fi", "edad", "tip_edad"},
                      {"est_a", "codigo1"}},
                     dato, rutacalidad);
}

void trasponerLogica5ah(Session& session, std::string_view dato, std::string_view rutacalidad) {
  // The source must have all these fields, including those such as servicio and edad that
  // keep_coded_slots() then leaves out.
  const fs::path transposed =
      transpose(session,
                {{"cod_2000", "ano", "mes", "dia", "nom_lote", "num_pag", "num_reg", "fichafam", "dni", "sexo",
                  "diagnost1", "codigo1", "codigo_a", "disa", "cod_dpto", "cod_prov", "cod_dist", "establec",
                  "servicio", "mt", "et", "fi", "edad", "tip_edad"},
                 {"diagnost1", "codigo_a", "codigo1"}},
                dato, rutacalidad);
  // The reduced rows take the source's name, replacing it whole.
  keep_coded_slots(session, transposed, dato, rutacalidad);
}

}  // namespace vok::quilmaro
