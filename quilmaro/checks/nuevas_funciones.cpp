#include "quilmaro/checks/nuevas_funciones.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/checks/eye_health_check.h"
#include "quilmaro/checks/family_planning_check.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/checks/standard_columns.h"
#include "quilmaro/checks/thematic_rules.h"
#include "quilmaro/checks/vaccine_check.h"
#include "quilmaro/checks/working_table.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"

namespace vok::quilmaro {
namespace {

constexpr std::string_view kStatus =
    "Revisando la estructura lógica del VOK....Por favor, dejar que termine el proceso.";

constexpr size_t kCodeWidth = 6, kLabWidth = 3, kStaffWidth = 11;

// The code tables of Tablas Diagnosticos_servicios, each read for its field codigo.
constexpr struct {
  const char* file;
  CodeList list;
} kCodeTables[] = {
    {"Codigos_D.dbf", kCodigosD},     {"Codigos_DR.dbf", kCodigosDR},
    {"Observados.dbf", kObservados},  {"Codigos_DP.dbf", kCodigosDP},
    {"Codigos_DPR.dbf", kCodigosDPR}, {"Proced_NoMenor12anos.dbf", kProcedNoMenor12anos},
    {"solo_mujeres.dbf", kSoloMujeres}, {"no_vok.dbf", kNoVok},
};

dbf::Table open_read_only(const Session& session, const std::string& folder, std::string_view name) {
  require_file(session, folder, name);
  return dbf::Table::open(host(session, folder + std::string(name)), dbf::Access::ReadOnly);
}

void add_values(ListedValues& values, const dbf::Table& table, std::string_view field, size_t text_width,
                uint16_t bits) {
  const dbf::Field f = table.field(field);
  table.scan([&](const dbf::Row& row) { values.add(row.text(f), f.length, text_width, bits); });
}

void load_tabdiag(ListedValues& codes, const dbf::Table& tabdiag) {
  const dbf::Field diag = tabdiag.field("diag"), est = tabdiag.field("est"), clase = tabdiag.field("clase");
  tabdiag.scan([&](const dbf::Row& row) {
    const std::string_view state = dbf::trim_right(row.text(est));
    const int64_t c = dbf::parse_integer(dbf::trim(row.text(clase)));
    uint16_t bits = 0;
    if (state == "I") bits |= kTabdiagInactive;
    if (state != "A" && (c == 1 || c == 2 || c == 5 || c == 7)) bits |= kTabdiagCieNotActive;
    if (state != "A" && c == 4) bits |= kTabdiagCptNotActive;
    codes.add(row.text(diag), diag.length, kCodeWidth, bits);
  });
}

// situacio's valores, and those marked inactive, for both the thematic rules and 093-098.
void load_situacio(const dbf::Table& situacio, ThematicCatalogs& thematic, CheckCatalogs& general) {
  const dbf::Field valores = situacio.field("valores"), est = situacio.field("est");
  general.lab_width = std::min<size_t>(valores.length, kLabWidth);
  situacio.scan([&](const dbf::Row& row) {
    const bool inactive = dbf::trim_right(row.text(est)) == "I";
    thematic.labs.add(row.text(valores), valores.length, kLabWidth,
                      kSituacioListed | (inactive ? kSituacioInactive : 0));
    if (inactive)
      general.inactive_labs.insert(
          general.key_storage.emplace_back(row.text(valores).substr(0, general.lab_width)));
  });
}

struct StageCatalogs {
  ThematicCatalogs thematic;
  CheckCatalogs general;
};

StageCatalogs load_stage_catalogs(const Session& session) {
  const State& s = session.state;
  std::vector<dbf::Table> code_tables;
  for (const auto& t : kCodeTables) code_tables.push_back(open_read_only(session, s.rutadiagnosticos, t.file));
  const dbf::Table tabdiag = open_read_only(session, s.rutabase, "tabdiag.dbf");
  const dbf::Table situacio = open_read_only(session, s.rutabase, "situacio.dbf");
  const dbf::Table mstrpers = open_read_only(session, s.rutabase, "mstrpers.dbf");
  StageCatalogs c;
  for (size_t i = 0; i < code_tables.size(); ++i)
    add_values(c.thematic.codes, code_tables[i], "codigo", kCodeWidth, kCodeTables[i].list);
  load_tabdiag(c.thematic.codes, tabdiag);
  load_situacio(situacio, c.thematic, c.general);
  add_values(c.thematic.staff, mstrpers, "codpsal", kStaffWidth, 1);
  return c;
}

// A working row a thematic table takes, with its flags (bit n-1 for t_error<n>).
struct Hit {
  uint32_t recno;
  uint16_t flags;
};

// Tests every working row against every rule in one pass; the hits of each rule, in row order.
std::vector<std::vector<Hit>> collect_hits(const dbf::Table& working, const ThematicCatalogs& catalogs) {
  const std::vector<ThematicRule>& rules = thematic_rules();
  const ThematicFields fields = ThematicFields::of(working);
  // Consecutive parts of the rows at once, each with hits of its own, joined in part order.
  const uint32_t rows = working.record_count();
  if (rows > 0) working.row(rows - 1);  // maps the whole table here, before the threads read it
  const size_t parts = xbase::parts_for(rows, 16384);
  std::vector<xbase::PartState<std::vector<std::vector<Hit>>>> part_hits(parts);
  xbase::run_parts(parts, [&](size_t part) {
    std::vector<std::vector<Hit>>& own = part_hits[part].state;
    own.resize(rules.size());
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno) {
      const dbf::Row row = working.row(recno);
      if (row.deleted()) continue;
      const ThematicRow r(row.data(), fields, catalogs);
      for (size_t i = 0; i < rules.size(); ++i)
        if (thematic_written(rules[i], r)) own[i].push_back({recno, thematic_flags(rules[i], r)});
    }
  });
  std::vector<std::vector<Hit>> hits(rules.size());
  for (size_t i = 0; i < rules.size(); ++i)
    for (const auto& part : part_hits) hits[i].insert(hits[i].end(), part.state[i].begin(), part.state[i].end());
  return hits;
}

std::vector<dbf::FieldDef> flag_columns(FlagLayout layout) {
  std::vector<dbf::FieldDef> out;
  for (int n = 1; n <= flag_count(layout); ++n) out.push_back(dbf::FieldDef::numeric("t_error" + std::to_string(n), 1));
  if (layout != FlagLayout::SingleFlag) out.push_back(dbf::FieldDef::numeric("modified", 1));
  return out;
}

// Writes one thematic table; reads the session only, so that several run at once.
void write_thematic_table(const Session& session, const dbf::Table& working, const ThematicRule& rule,
                          const std::vector<Hit>& hits) {
  const State& s = session.state;
  const StandardColumns standard(working, s.campos_estandar);
  const std::vector<dbf::FieldDef> flags = flag_columns(rule.layout);
  xbase::TableWriter writer(host(session, s.rutacalidad + std::string(rule.name) + ".dbf"),
                            standard.defs(flags, rule.format == dbf::Format::FoxPro),
                            {.format = rule.format, .codepage = working.codepage()});
  const RowCopy columns = standard.row_copy(writer.table());
  std::vector<dbf::Field> flag_fields;
  for (size_t i = 0; i < flags.size(); ++i) flag_fields.push_back(writer.table().field(standard.size() + i));
  // Consecutive parts of the rows made at once, each in a small block of its own.
  const size_t parts = xbase::parts_for(hits.size(), 8192), length = writer.table().record_length();
  const dbf::RecordBuffer blank = writer.table().blank_record();
  xbase::write_by_parts(
      writer, parts,
      [&](size_t part) {
        return static_cast<uint32_t>(xbase::part_begin(part + 1, parts, hits.size()) -
                                     xbase::part_begin(part, parts, hits.size()));
      },
      [&](size_t part, xbase::PartRows& made) {
        dbf::RecordBuffer record = blank;
        const size_t end = xbase::part_begin(part + 1, parts, hits.size());
        for (size_t n = xbase::part_begin(part, parts, hits.size()); n < end; ++n) {
          record.bytes() = blank.bytes();
          columns.copy(working.row(hits[n].recno), record);
          // modified, after the flags, has no bit in hit.flags: it starts at 0.
          for (size_t i = 0; i < flag_fields.size(); ++i) record.set_integer(flag_fields[i], (hits[n].flags >> i) & 1u);
          std::memcpy(made.next(), record.bytes().data(), length);
        }
      });
  writer.commit();
}

// The thematic tables [first, last) of thematic_rules(), from the working table as it is now.
void write_thematic_tables(Session& session, const std::vector<std::vector<Hit>>& hits, size_t first, size_t last) {
  const State& s = session.state;
  const dbf::Table working = open_read_only(session, s.rutacalidad, s.nombrevoka + ".dbf");
  if (working.record_count() > 0) working.row(working.record_count() - 1);  // mapped before the threads read it
  // Each table on a thread of its own, each written beside and renamed into place; a failure
  // is the lowest-numbered table's, whose error names its file.
  session.current_table = host(session, s.rutacalidad).string();
  xbase::run_parts(last - first, [&](size_t i) {
    write_thematic_table(session, working, thematic_rules()[first + i], hits[first + i]);
  });
  session.current_table.clear();
}

}  // namespace

void Nuevas_Funciones(Session& session) {
  write_thematic_tables_and_flags(session);
  vaccine_check(session);
  family_planning_check(session);
  eye_health_check(session);
}

void write_thematic_tables_and_flags(Session& session) {
  const State& s = session.state;
  session.ui.status(kStatus);
  const StageCatalogs catalogs = load_stage_catalogs(session);
  std::vector<std::vector<Hit>> hits;
  {
    const dbf::Table working = open_read_only(session, s.rutacalidad, s.nombrevoka + ".dbf");
    hits = collect_hits(working, catalogs.thematic);
  }
  write_thematic_tables(session, hits, 0, kInactiveLabFlagsAfter);
  run_general_checks(session, catalogs.general, 93, 98);
  write_thematic_tables(session, hits, kInactiveLabFlagsAfter, thematic_rules().size());
}

}  // namespace vok::quilmaro
