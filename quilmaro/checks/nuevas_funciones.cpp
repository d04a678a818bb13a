#include "quilmaro/checks/nuevas_funciones.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/checks/eye_health_check.h"
#include "quilmaro/checks/family_planning_check.h"
#include "quilmaro/checks/general_checks.h"
#include "quilmaro/checks/rule_check.h"
#include "quilmaro/checks/standard_columns.h"
#include "quilmaro/checks/thematic_rules.h"
#include "quilmaro/checks/vaccine_check.h"
#include "quilmaro/checks/vaccine_rules.h"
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

// What the stage's pass over the working table finds for the checks after the thematic
// tables and the flags, for those whose rule tables could be read before it.
struct LaterFindings {
  std::optional<dbf::Table> working;  // held open from the pass to the end of the stage
  std::optional<FoundVaccineErrors> vaccine;
  std::optional<FoundRuleJobs> family_planning, eye_health;
};

// The rule tables of the later checks, read quietly: each check reads its own again when
// its turn comes, tells what it tells, and takes what the pass found only for the same rules.
void read_later_rules(const Session& session, const dbf::Table& working, LaterFindings& later) {
  if (std::optional<Validacion> v = read_validacion_quietly(session)) {
    later.vaccine = FoundVaccineErrors{std::move(*v), {}};
    try {
      later.vaccine->table = std::make_unique<VaccineErrorTable>(session, working);
    } catch (const std::exception&) {
      // the table is made when its rows are written, and fails then in its turn
    }
  }
  const auto read_rules = [&](const RuleCheckPlan& plan, std::optional<FoundRuleJobs>& into) {
    if (auto entries = read_rule_codes_quietly(session, plan.code_table))
      into = FoundRuleJobs{.entries = std::move(*entries), .rule_tables = read_rule_tables_quietly(session, plan)};
  };
  read_rules(family_planning_plan(), later.family_planning);
  read_rules(eye_health_plan(), later.eye_health);
}

// A search of a later check, or none when the working table lacks a field it reads: the
// check then searches by itself and fails in its turn.
std::optional<VaccineScan> vaccine_scan(std::optional<FoundVaccineErrors>& found, const dbf::Table& working) {
  if (!found) return std::nullopt;
  try {
    return std::optional<VaccineScan>(std::in_place, working, found->validacion, vaccine_check_rules());
  } catch (const std::exception&) {
    found.reset();
    return std::nullopt;
  }
}

// The one search for the family-planning and eye-health codes (those whose tables were read).
std::optional<RuleJobScan> rule_job_scan(LaterFindings& found, const dbf::Table& working) {
  if (!found.family_planning && !found.eye_health) return std::nullopt;
  try {
    return std::optional<RuleJobScan>(
        std::in_place, working,
        std::vector<const std::vector<RuleCodeEntry>*>{found.family_planning ? &found.family_planning->entries : nullptr,
                                                       found.eye_health ? &found.eye_health->entries : nullptr});
  } catch (const std::exception&) {
    found.family_planning.reset();
    found.eye_health.reset();
    return std::nullopt;
  }
}

// What one part of the pass gathers.
struct PartFindings {
  std::vector<std::vector<Hit>> hits;  // per thematic rule
  std::vector<uint32_t> inactive_labs;  // the rows with a lab value situacio marks inactive
  VaccineScan::Part vaccine;
  std::array<std::vector<RuleJob>, 2> rule_jobs;  // family planning, eye health
};

// What the pass over the working table finds, part by part: each table's writing joins the
// parts' findings it takes, so that no table waits for the joining of another's.
struct PassFindings {
  std::vector<xbase::PartState<PartFindings>> parts;

  size_t hit_count(size_t rule) const {
    size_t n = 0;
    for (const auto& part : parts) n += part.state.hits[rule].size();
    return n;
  }
  // A thematic rule's rows, in row order.
  std::vector<Hit> hits(size_t rule) const {
    std::vector<Hit> out;
    out.reserve(hit_count(rule));
    for (const auto& part : parts) out.insert(out.end(), part.state.hits[rule].begin(), part.state.hits[rule].end());
    return out;
  }
  // The only rows that can fail a check 093-098, in row order: those the checks then test.
  std::vector<uint32_t> inactive_labs() const {
    std::vector<uint32_t> out;
    for (const auto& part : parts)
      out.insert(out.end(), part.state.inactive_labs.begin(), part.state.inactive_labs.end());
    return out;
  }
  // The vaccine errors, part by part, into `into`; takes them from the parts.
  void take_vaccine_errors(FoundVaccineErrors& into) {
    into.errors.clear();
    for (auto& part : parts) into.errors.push_back(std::move(part.state.vaccine.errors));
  }
  // The jobs of list `list` (0 family planning, 1 eye health), into `into`; takes them from the parts.
  void join_rule_jobs(size_t list, FoundRuleJobs& into) {
    std::vector<xbase::PartState<std::vector<RuleJob>>> states(parts.size());
    for (size_t part = 0; part < parts.size(); ++part) states[part].state = std::move(parts[part].state.rule_jobs[list]);
    into.jobs = RuleJobScan::join(states);
  }
};

// The pages of QOTA_Errores laid while the pass runs, on a thread of their own, as far as
// the vaccine errors found so far reach: a new file's pages cost its writing most of its
// time, and the rows written over laid pages go in sooner.
class AheadLaying {
 public:
  // How often, in rows, a part tells how many errors it has found.
  static constexpr uint32_t kRowsBetween = 8192;

  AheadLaying(VaccineErrorTable& table, size_t parts) : table_(table), counts_(parts) {
    try {
      thread_ = std::thread([this] { lay(); });
    } catch (const std::system_error&) {
      // without a thread of its own nothing is laid ahead
    }
  }
  AheadLaying(const AheadLaying&) = delete;
  AheadLaying& operator=(const AheadLaying&) = delete;
  // Ends the laying, once its block in hand is laid.
  ~AheadLaying() {
    over_ = true;
    told_.fetch_add(1);
    told_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  // Part `part` has found `errors` so far (a count that only grows).
  void publish(size_t part, const std::vector<std::vector<VaccineError>>& errors) {
    size_t n = 0;
    for (const auto& of_vaccine : errors) n += of_vaccine.size();
    counts_[part].state.store(n, std::memory_order_relaxed);
    told_.fetch_add(1);
    told_.notify_one();
  }

 private:
  void lay() {
    const size_t block_rows = 4096;
    size_t laid = 0;
    for (;;) {
      const uint64_t told = told_.load();
      if (over_) return;
      size_t found = 0;
      for (const auto& count : counts_) found += count.state.load(std::memory_order_relaxed);
      // A block at a time, so that the end of the pass waits for one block at most.
      while (laid < found && !over_) {
        laid = std::min(found, laid + block_rows);
        table_.lay_ahead(static_cast<uint32_t>(std::min<size_t>(laid, UINT32_MAX)));
      }
      told_.wait(told);
    }
  }

  VaccineErrorTable& table_;
  std::vector<xbase::PartState<std::atomic<size_t>>> counts_;
  std::atomic<uint64_t> told_ = 0;
  std::atomic<bool> over_ = false;
  std::thread thread_;
};

// Tests every working row against every rule in one pass, and makes the searches of the
// later checks in the same pass (`later`, when given).
PassFindings collect_hits(const dbf::Table& working, const ThematicCatalogs& catalogs, LaterFindings* later) {
  const std::vector<ThematicRule>& rules = thematic_rules();
  const ThematicFields fields = ThematicFields::of(working);
  LaterFindings none;
  LaterFindings& found = later ? *later : none;
  // The searches of the later checks made in the pass.
  const std::optional<VaccineScan> vaccines = vaccine_scan(found.vaccine, working);
  const std::optional<RuleJobScan> rule_jobs = rule_job_scan(found, working);
  PassFindings findings;
  // Consecutive parts of the rows, each with findings of its own, joined in part order. A
  // few threads take the parts in turn, each with its own facts of the codes: parts several
  // times as many as the threads, so that a thread the machine holds back delays only its own.
  const uint32_t rows = working.record_count();
  // The rows end to end, the whole table mapped here, before the threads read it.
  const char* const stored = working.rows_bytes(0, rows).data();
  const size_t parts = std::clamp<size_t>(rows / 16384, 1, 4 * xbase::worker_count());
  std::vector<xbase::PartState<PartFindings>>& part_findings = findings.parts;
  part_findings.resize(parts);
  // The parts shrink as the pass goes on: the threads take them in order.
  const auto part_first = [&](size_t part) { return static_cast<uint32_t>(xbase::shrinking_part_begin(part, parts, rows)); };
  // Each distinct slot code is looked up once for all three: where the searches take codes
  // of six characters, the facts of the codes carry their numbers in the searches' indexes.
  const CodeIndexes indexes{vaccines ? vaccines->slot_codes() : nullptr, rule_jobs ? rule_jobs->slot_codes() : nullptr};
  std::optional<AheadLaying> laying;
  if (vaccines && found.vaccine->table) laying.emplace(*found.vaccine->table, parts);
  const auto scan_part = [&](size_t part, ThematicFacts& facts, std::optional<xbase::FixedKeyMemo>& job_codes) {
    PartFindings& own = part_findings[part].state;
    own.hits.resize(rules.size());
    const uint32_t begin = part_first(part), end = part_first(part + 1);
    if (vaccines) own.vaccine = vaccines->start(begin);
    std::array<uint32_t, 6> numbers;
    const auto numbers_of = [&](const ThematicRow& r, size_t index) -> const std::array<uint32_t, 6>& {
      for (int k = 1; k <= 6; ++k) numbers[static_cast<size_t>(k - 1)] = r.code_number(k, index);
      return numbers;
    };
    const size_t length = working.record_length();
    for (uint32_t recno = begin; recno < end; ++recno) {
      if (laying && (recno - begin) % AheadLaying::kRowsBetween == 0) laying->publish(part, own.vaccine.errors);
      const char* data = stored + size_t{recno} * length;
      const dbf::Row row(data, recno);
      if (row.deleted()) continue;
      const ThematicRow r(data, fields, facts);
      for (uint32_t todo = thematic_candidates(r); todo != 0; todo &= todo - 1) {
        const auto i = static_cast<size_t>(std::countr_zero(todo));
        if (thematic_written(rules[i], r)) own.hits[i].push_back({recno, thematic_flags(rules[i], r)});
      }
      if (r.any_lab_listed(kSituacioInactive)) own.inactive_labs.push_back(recno);
      if (vaccines) {
        if (indexes[0])
          vaccines->meet(own.vaccine, row, numbers_of(r, 0));
        else
          vaccines->meet(own.vaccine, row);
      }
      if (rule_jobs) {
        if (indexes[1])
          rule_jobs->meet(own.rule_jobs, row, numbers_of(r, 1));
        else
          rule_jobs->meet(own.rule_jobs, row, *job_codes);
      }
    }
    if (laying) laying->publish(part, own.vaccine.errors);
    own.vaccine.codes.reset();  // the search's own, which ends with the pass
  };
  std::atomic<size_t> next_part = 0;
  xbase::run_parts(std::min(parts, xbase::worker_count()), [&](size_t) {
    std::optional<xbase::FixedKeyMemo> job_codes;
    if (rule_jobs && !indexes[1]) job_codes.emplace(rule_jobs->memo());
    ThematicFacts facts(catalogs, indexes);
    for (size_t part = next_part++; part < parts; part = next_part++) scan_part(part, facts, job_codes);
  });
  return findings;
}

std::vector<dbf::FieldDef> flag_columns(FlagLayout layout) {
  std::vector<dbf::FieldDef> out;
  for (int n = 1; n <= flag_count(layout); ++n) out.push_back(dbf::FieldDef::numeric("t_error" + std::to_string(n), 1));
  if (layout != FlagLayout::SingleFlag) out.push_back(dbf::FieldDef::numeric("modified", 1));
  return out;
}

// A thematic table's new table beside its place, empty; reads the session only.
std::unique_ptr<xbase::TableWriter> new_thematic_table(const Session& session, const dbf::Table& working,
                                                       const ThematicRule& rule) {
  const State& s = session.state;
  const StandardColumns standard(working, s.campos_estandar);
  // Like every result table, remade by any "OK" that finds it not whole: not flushed to the disk.
  return std::make_unique<xbase::TableWriter>(
      host(session, s.rutacalidad + std::string(rule.name) + ".dbf"),
      standard.defs(flag_columns(rule.layout), rule.format == dbf::Format::FoxPro),
      dbf::CreateOptions{.format = rule.format, .codepage = working.codepage(), .durability = dbf::Durability::Never});
}

// The thematic tables' new tables, made beside their places one after another on a thread of
// their own while the pass runs: made at once by the threads that write them, in one folder,
// each would wait for the others.
class AheadTables {
 public:
  AheadTables(const Session& session, const dbf::Table& working)
      : writers_(thematic_rules().size()), errors_(thematic_rules().size()) {
    try {
      thread_ = std::thread([this, &session, &working] {
        for (size_t i = 0; i < writers_.size(); ++i) {
          try {
            writers_[i] = new_thematic_table(session, working, thematic_rules()[i]);
          } catch (...) {
            errors_[i] = std::current_exception();
          }
        }
      });
    } catch (const std::system_error&) {
      // without a thread of its own each table is made when it is written
    }
  }
  AheadTables(const AheadTables&) = delete;
  AheadTables& operator=(const AheadTables&) = delete;
  ~AheadTables() { wait(); }
  // Waits until the tables are made.
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  // Rule i's new table, none when it was not made ahead; throws what making it threw.
  // REQUIRES: wait() has returned; each rule taken once.
  std::unique_ptr<xbase::TableWriter> take(size_t i) {
    if (errors_[i]) std::rethrow_exception(errors_[i]);
    return std::move(writers_[i]);
  }

 private:
  std::vector<std::unique_ptr<xbase::TableWriter>> writers_;
  std::vector<std::exception_ptr> errors_;
  std::thread thread_;
};

// Writes one thematic table, into `made` when it was made ahead (new_thematic_table); reads
// the session only, so that several run at once.
void write_thematic_table(const Session& session, const dbf::Table& working, const ThematicRule& rule,
                          const std::vector<Hit>& hits, std::unique_ptr<xbase::TableWriter> made) {
  const State& s = session.state;
  if (!made) made = new_thematic_table(session, working, rule);
  xbase::TableWriter& writer = *made;
  const StandardColumns standard(working, s.campos_estandar);
  const std::vector<dbf::FieldDef> flags = flag_columns(rule.layout);
  const RowCopy columns = standard.row_copy(writer.table());
  std::vector<dbf::Field> flag_fields;
  for (size_t i = 0; i < flags.size(); ++i) flag_fields.push_back(writer.table().field(standard.size() + i));
  // The tables are written beside one another: a table takes more threads of its own only
  // when it is large (xbase::parts_for_bytes), each making consecutive rows in a small block.
  const size_t length = writer.table().record_length(), parts = xbase::parts_for_bytes(uint64_t{hits.size()} * length);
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
        constexpr size_t ahead = RowCopy::kPrefetchAhead;
        for (size_t n = xbase::part_begin(part, parts, hits.size()); n < end; ++n) {
          if (n + ahead < end) columns.prefetch(working.row(hits[n + ahead].recno));
          record.bytes() = blank.bytes();
          columns.copy(working.row(hits[n].recno), record);
          // Each flag is an N(1) of one digit; modified, after the flags, has no bit in
          // hit.flags: it starts at 0.
          for (size_t i = 0; i < flag_fields.size(); ++i)
            record.bytes()[flag_fields[i].offset] = static_cast<char>('0' + ((hits[n].flags >> i) & 1u));
          std::memcpy(made.next(), record.bytes().data(), length);
        }
      });
  writer.commit();
}

// Whether a thematic table copies sw or one of the flags 093-098 from the working rows.
bool tables_copy_flags(const Session& session, const dbf::Table& working) {
  const StandardColumns standard(working, session.state.campos_estandar);
  if (standard.holds(working.field("sw"))) return true;
  for (int n = 93; n <= 98; ++n)
    if (standard.holds(working.field(flag_field_name(n)))) return true;
  return false;
}

// The thematic tables of thematic_rules() and, after Anemia's, the flags 093-098 on the rows
// `found` lists. A few threads take the tables in turn, largest first, the vaccine errors
// with threads of their own; each is written beside and renamed into place; a failure is the first one's in that sequence, and a table's error names its file.
// The flags change no column the tables copy, so they are set at the same time; where the
// standard columns hold one of them, the tables after Anemia wait for the flags. The later
// checks' error tables found in the pass, which copy no flag, are written beside the last
// tables.
void write_tables_and_flags(Session& session, const dbf::Table& working, PassFindings& found,
                            const CheckCatalogs& general, LaterFindings* later, AheadTables& ahead) {
  const State& s = session.state;
  require_file(session, s.rutacalidad, s.nombrevoka + ".dbf");
  session.current_table = host(session, s.rutacalidad).string();
  // The vaccine errors, the largest table, bound the writing: their rows are made by a few
  // threads of their own, and with the threads that take the other tables in turn they are
  // no more threads than a pass uses; more would only hold back the ones making its rows.
  const size_t vaccine_threads = later && later->vaccine ? std::max<size_t>(xbase::worker_count() / 3, 1) : 1;
  const size_t table_threads = xbase::worker_count() - (vaccine_threads - 1);
  std::vector<std::function<void()>> later_tables;
  // The threads that run out of tables help make the vaccine errors' rows.
  xbase::JoinableWork vaccine_rows;
  if (later && later->vaccine)
    later_tables.emplace_back([&] {
      found.take_vaccine_errors(*later->vaccine);
      write_found_vaccine_errors(session, working, *later->vaccine, vaccine_threads, &vaccine_rows);
    });
  // A rule check's rows are judged here too; a failure leaves the check to judge them again.
  if (later && later->family_planning)
    later_tables.emplace_back([&] {
      found.join_rule_jobs(0, *later->family_planning);
      write_found_rule_errors(session, family_planning_plan(), working, *later->family_planning);
    });
  if (later && later->eye_health)
    later_tables.emplace_back([&] {
      found.join_rule_jobs(1, *later->eye_health);
      write_found_rule_errors(session, eye_health_plan(), working, *later->eye_health);
    });
  const auto inactive_lab_flags = [&] {
    const std::vector<uint32_t> rows = found.inactive_labs();
    run_general_checks(session, general, 93, 98, &rows);
  };
  // The item after kInactiveLabFlagsAfter sets the flags when they come with the tables; the later
  // tables come after the last ones. The parts are taken in turn by a thread each of a few:
  // the later tables first (the vaccine errors are the largest of all), then the flags and
  // the thematic tables by their rows, most first.
  const auto tables = [&](size_t first, size_t last, bool with_flags, bool with_later) {
    const size_t flags_part = with_flags ? kInactiveLabFlagsAfter - first : SIZE_MAX;
    const size_t parts = last - first + (with_flags ? 1 : 0);
    const auto rule_of = [&](size_t i) { return first + (i > flags_part ? i - 1 : i); };
    std::vector<size_t> order;
    for (size_t i = parts; i < parts + (with_later ? later_tables.size() : 0); ++i) order.push_back(i);
    if (with_flags) order.push_back(flags_part);
    const size_t thematic_from = order.size();
    for (size_t i = 0; i < parts; ++i)
      if (i != flags_part) order.push_back(i);
    std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(thematic_from), order.end(), [&](size_t a, size_t b) {
      return found.hit_count(rule_of(a)) > found.hit_count(rule_of(b));
    });
    xbase::run_items_in_turn(
        order, with_later ? table_threads : xbase::worker_count(),
        [&](size_t i) {
          if (i >= parts) return later_tables[i - parts]();
          if (i == flags_part) return inactive_lab_flags();
          write_thematic_table(session, working, thematic_rules()[rule_of(i)], found.hits(rule_of(i)),
                               ahead.take(rule_of(i)));
        },
        [&] { vaccine_rows.join(); });
  };
  if (tables_copy_flags(session, working)) {
    tables(0, kInactiveLabFlagsAfter, false, false);
    inactive_lab_flags();
    tables(kInactiveLabFlagsAfter, thematic_rules().size(), false, true);
  } else {
    tables(0, thematic_rules().size(), true, true);
  }
  session.current_table.clear();
}

// write_thematic_tables_and_flags, whose pass also makes the searches of the later checks
// into `later` when it is given.
void thematic_tables_and_flags(Session& session, LaterFindings* later) {
  const State& s = session.state;
  session.ui.status(kStatus);
  const StageCatalogs catalogs = load_stage_catalogs(session);
  // One mapping of the working table for the whole stage: the flags write theirs through
  // the file, which the mapping shows.
  std::optional<dbf::Table> own;
  std::optional<dbf::Table>& held = later ? later->working : own;
  const dbf::Table& working = held.emplace(open_read_only(session, s.rutacalidad, s.nombrevoka + ".dbf"));
  if (later) read_later_rules(session, working, *later);
  AheadTables ahead(session, working);
  PassFindings found = collect_hits(working, catalogs.thematic, later);
  ahead.wait();
  write_tables_and_flags(session, working, found, catalogs.general, later, ahead);
}

}  // namespace

// The later checks read only the rule and code fields of the working rows, which the flags
// leave as they are: the stage searches the working table for all of them in one pass.
void Nuevas_Funciones(Session& session) {
  LaterFindings later;
  thematic_tables_and_flags(session, &later);
  if (later.vaccine) later.vaccine->working = &*later.working;
  if (later.family_planning) later.family_planning->working = &*later.working;
  if (later.eye_health) later.eye_health->working = &*later.working;
  vaccine_check(session, later.vaccine ? &*later.vaccine : nullptr);
  family_planning_check(session, later.family_planning ? &*later.family_planning : nullptr);
  eye_health_check(session, later.eye_health ? &*later.eye_health : nullptr);
}

void write_thematic_tables_and_flags(Session& session) { thematic_tables_and_flags(session, nullptr); }

}  // namespace vok::quilmaro
