#include "quilmaro/checks/rule_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/dbf/compare.h"
#include "platform/xbase/fixed_key_index.h"
#include "platform/xbase/parallel_parts.h"
#include "platform/xbase/part_rows.h"
#include "platform/xbase/table_writer.h"
#include "quilmaro/checks/standard_columns.h"
#include "quilmaro/shell/establishment_tables.h"
#include "quilmaro/shell/general.h"
#include "register/eye_care.h"
#include "register/tables.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kCodeWidth = 6;

// A code of the code table as the slots hold it: six characters, blank-padded.
std::string slot_form(std::string_view cod_ant) {
  std::string code(dbf::trim_right(cod_ant).substr(0, kCodeWidth));
  code.resize(kCodeWidth, ' ');
  return code;
}

using CodeEntry = RuleCodeEntry;

struct ReadCodes {
  std::vector<CodeEntry> entries;
  uint32_t rows;  // of the table
  bool numbered;  // the ids run from 1 to the row count without gaps
};

// The first row of each distinct id, by ascending id.
ReadCodes read_codes(const dbf::Table& table) {
  const dbf::Field id = table.field("id"), cod_ant = table.field("cod_ant"), tabla = table.field("tabla");
  std::map<int64_t, CodeEntry> first_of_id;
  uint32_t rows = 0;
  table.scan([&](const dbf::Row& row) {
    ++rows;
    first_of_id.try_emplace(row.integer(id), CodeEntry{slot_form(row.text(cod_ant)), row.integer(tabla)});
  });
  ReadCodes out;
  out.rows = rows;
  out.numbered = first_of_id.size() == rows &&
                 (rows == 0 || (first_of_id.begin()->first == 1 && first_of_id.rbegin()->first == rows));
  for (auto& [n, entry] : first_of_id) out.entries.push_back(std::move(entry));
  return out;
}

std::string code_table_file(std::string_view name) { return std::string(name) + ".dbf"; }

// read_codes of the plan's code table, telling when its ids have gaps.
std::vector<CodeEntry> load_codes(Session& session, std::string_view name) {
  const std::string& folder = session.state.rutadiagnosticos;
  const std::string file = code_table_file(name);
  require_file(session, folder, file);
  session.current_table = host(session, folder + file).string();
  ReadCodes codes = read_codes(dbf::Table::open(session.current_table, dbf::Access::ReadOnly));
  if (!codes.numbered)
    session.ui.message(fmt::format("Los id de {} no van de 1 a {} sin huecos: se toma la primera fila de cada id.",
                                   name, codes.rows),
                       "Tablas de reglas", ui::Icon::Exclamation, ui::Buttons::Ok);
  return std::move(codes.entries);
}

// The rule tables of the plan, each loaded once; `naming`, when given, names each table
// while it is read.
RuleTables load_rule_tables(const Session& session, const RuleCheckPlan& plan, Session* naming) {
  RuleTables out;
  for (const RuleKind& kind : plan.kinds)
    for (const RuleStep& step : kind.steps) {
      if (out.contains(step.table)) continue;
      const std::string file = std::string(step.table) + ".dbf";
      require_file(session, session.state.rutadiagnosticos, file);
      const fs::path path = host(session, session.state.rutadiagnosticos + file);
      if (naming) naming->current_table = path.string();
      out.emplace(step.table, RuleTable::load(path, step.fields_read));
    }
  return out;
}

using Job = RuleJob;

// Whether a record holds an eye-care code (reg::is_eye_care_code), each distinct slot code
// worked out once and kept in a small cache: a month's few thousand codes fill every slot.
class EyeCareCodes {
 public:
  explicit EyeCareCodes(const RuleRecordFields& fields) : fields_(fields), entries_(kEntries) {}
  bool held_by(const dbf::Row& row) {
    for (const dbf::Field& codigo : fields_.codigo)
      if (eye_care(row.text(codigo))) return true;
    return false;
  }

 private:
  static constexpr size_t kEntries = 1024;
  struct Entry {
    uint64_t key = 0;  // 0: empty
    bool eye_care = false;
  };
  bool eye_care(std::string_view code) {
    if (code.size() > 7) return reg::is_eye_care_code(code);
    uint64_t key = 0;
    std::memcpy(&key, code.data(), code.size());
    key |= uint64_t{code.size() + 1} << 56;
    Entry& entry = entries_[static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54)];
    if (entry.key != key) entry = {key, reg::is_eye_care_code(code)};
    return entry.eye_care;
  }

  const RuleRecordFields& fields_;
  std::vector<Entry> entries_;
};

std::vector<Job> find_jobs(const dbf::Table& working, const std::vector<CodeEntry>& entries) {
  const RuleJobScan scan(working, {&entries});
  // Consecutive parts of the rows at once, their jobs joined in part order (record order).
  const uint32_t rows = working.record_count();
  if (rows > 0) working.row(rows - 1);  // maps the whole table here, before the threads read it
  const size_t parts = xbase::parts_for(rows, 16384);
  std::vector<xbase::PartState<std::vector<Job>>> part_jobs(parts);
  xbase::run_parts(parts, [&](size_t part) {
    xbase::FixedKeyMemo codes = scan.memo();
    const auto end = static_cast<uint32_t>(xbase::part_begin(part + 1, parts, rows));
    for (auto recno = static_cast<uint32_t>(xbase::part_begin(part, parts, rows)); recno < end; ++recno) {
      const dbf::Row row = working.row(recno);
      if (!row.deleted()) scan.meet(std::span(&part_jobs[part].state, 1), row, codes);
    }
  });
  return RuleJobScan::join(part_jobs);
}

// The error table: the record's fields as stored and the error.
class ErrorRows {
 public:
  ErrorRows(const fs::path& dest, const dbf::Table& working)
      // A result table, remade by any "OK" that finds it not whole: not flushed to the disk.
      : writer_(dest, defs(working),
                {.format = dbf::Format::DBase3, .codepage = working.codepage(), .durability = dbf::Durability::Never}) {
    const dbf::Table& out = writer_.table();
    const std::vector<std::string> names = record_names();
    std::vector<RowCopy::Pair> pairs;
    for (size_t i = 0; i < names.size(); ++i) pairs.emplace_back(working.field(names[i]), out.field(i));
    columns_.emplace(working, out, pairs);
    blank_ = out.blank_record();
    tip_error_ = out.field(names.size());
    n_codigo_ = out.field(names.size() + 1);
    num_error_ = out.field(names.size() + 2);
  }

  xbase::TableWriter& writer() { return writer_; }
  // The error row of `row` into `record`, a record of the table's own: rows are made on
  // several threads at once.
  void fill(const dbf::Row& row, int slot, const RuleError& error, dbf::RecordBuffer& record) const {
    record.bytes() = blank_.bytes();
    columns_->copy(row, record);
    record.set_text(tip_error_, error.tip_error);
    record.set_integer(n_codigo_, slot);
    record.set_integer(num_error_, error.num_error);
  }

  // With `naming`, the session names the table while it is put in place.
  void commit(Session* naming) {
    if (naming) naming->current_table = writer_.new_path().string();
    writer_.commit();
  }

 private:
  static std::vector<std::string> record_names() {
    std::vector<std::string> names;
    for (const dbf::FieldDef& d : reg::voka_fields()) names.push_back(d.name);
    for (const char* name : {"plaza", "disa", "cod_disa", "cod_red", "cod_mic"}) names.emplace_back(name);
    return names;
  }
  static std::vector<dbf::FieldDef> defs(const dbf::Table& working) {
    std::vector<dbf::FieldDef> out;
    for (const std::string& name : record_names()) {
      dbf::FieldDef d = working.fields()[working.field(name).index];
      d.nullable = false;  // plain dBASE has no null flags
      out.push_back(d);
    }
    for (const dbf::FieldDef& d : rule_error_fields()) out.push_back(d);
    return out;
  }

  xbase::TableWriter writer_;
  std::optional<RowCopy> columns_;  // set once the writer's table exists
  dbf::RecordBuffer blank_;
  dbf::Field tip_error_, n_codigo_, num_error_;
};

// Judges `jobs` over `working` and writes the plan's error table: one row per error, by
// job, then procedure. Reads the session only; `naming`, when given, names the table.
void write_rule_errors(const Session& session, const RuleCheckPlan& plan, const dbf::Table& working,
                       const std::vector<CodeEntry>& entries, const RuleTables& rule_tables,
                       const std::vector<Job>& jobs, Session* naming) {
  ErrorRows errors(host(session, session.state.rutacalidad + std::string(plan.result_table) + ".dbf"), working);
  const RuleRecord::Fields fields(working);
  // Consecutive parts of the jobs judged at once, each part's errors in job order, and made
  // into rows at their place in part order.
  struct Found {
    uint32_t recno;
    int slot;
    RuleError error;
  };
  const size_t parts = xbase::parts_for(jobs.size(), 4096);
  std::vector<xbase::PartState<std::vector<Found>>> errors_of(parts);
  const auto judge = [&](size_t part) {
    RuleRecord record;
    EyeCareCodes eye_care(fields.items);
    const size_t end = xbase::part_begin(part + 1, parts, jobs.size());
    for (size_t n = xbase::part_begin(part, parts, jobs.size()); n < end; ++n) {
      const Job& job = jobs[n];
      const CodeEntry& entry = entries[job.entry];
      const auto kind = std::find_if(plan.kinds.begin(), plan.kinds.end(),
                                     [&](const RuleKind& k) { return k.tabla == entry.tabla; });
      if (kind == plan.kinds.end()) continue;
      const dbf::Row row = working.row(job.recno);
      if (kind->needs_eye_care && !eye_care.held_by(row)) continue;
      record.fill(row, fields);
      for (const RuleStep& step : kind->steps) {
        const RuleTable& table = rule_tables.at(step.table);
        for (const RuleProcedure procedure : step.procedures)
          if (const RuleError error = run_rule(procedure, table, entry.code, record, job.slot))
            errors_of[part].state.push_back({job.recno, job.slot, error});
      }
    }
    return static_cast<uint32_t>(errors_of[part].state.size());
  };
  const size_t length = errors.writer().table().record_length();
  xbase::write_by_parts(errors.writer(), parts, judge, [&](size_t part, xbase::PartRows& made) {
    dbf::RecordBuffer record;
    for (const Found& f : errors_of[part].state) {
      errors.fill(working.row(f.recno), f.slot, f.error, record);
      std::memcpy(made.next(), record.bytes().data(), length);
    }
  });
  errors.commit(naming);
}

}  // namespace

RuleJobScan::RuleJobScan(const dbf::Table& working, const std::vector<const std::vector<RuleCodeEntry>*>& lists)
    : codes_(kCodeWidth) {
  for (uint32_t list = 0; list < lists.size(); ++list)
    for (uint32_t e = 0; lists[list] && e < lists[list]->size(); ++e) {
      const uint32_t code = codes_.add((*lists[list])[e].code.data());
      code_start_[static_cast<unsigned char>((*lists[list])[e].code[0])] = true;
      if (code == entries_of_code_.size()) entries_of_code_.emplace_back();
      entries_of_code_[code].push_back({list, e});
    }
  for (size_t k = 0; k < 6; ++k) slots_[k] = working.field(fmt::format("codigo{}", k + 1));
  six_wide_slots_ = std::all_of(slots_.begin(), slots_.end(), [](const dbf::Field& f) { return f.length == kCodeWidth; });
}

void RuleJobScan::meet(std::span<std::vector<RuleJob>> jobs, const dbf::Row& row, xbase::FixedKeyMemo& codes) const {
  std::array<uint32_t, 6> numbers;
  for (size_t k = 0; k < numbers.size(); ++k) {
    char key[kCodeWidth];
    const std::string_view text = row.text(slots_[k]);
    const char* code = text.data();
    // A slot of six characters is its own key; others are padded or cut to six.
    if (text.size() != kCodeWidth) {
      std::memset(key, ' ', kCodeWidth);
      std::memcpy(key, text.data(), std::min(text.size(), kCodeWidth));
      code = key;
    }
    numbers[k] = code_start_[static_cast<unsigned char>(code[0])] ? codes.find(code) : xbase::FixedKeyIndex::kNone;
  }
  meet(jobs, row, numbers);
}

void RuleJobScan::meet(std::span<std::vector<RuleJob>> jobs, const dbf::Row& row,
                       const std::array<uint32_t, 6>& numbers) const {
  for (uint8_t k = 0; k < 6; ++k) {
    const uint32_t code = numbers[k];
    // A code is judged at its first slot only.
    if (code == xbase::FixedKeyIndex::kNone || std::find(numbers.begin(), numbers.begin() + k, code) != numbers.begin() + k)
      continue;
    for (const ListEntry& e : entries_of_code_[code])
      jobs[e.list].push_back({e.entry, row.recno(), static_cast<uint8_t>(k + 1)});
  }
}

std::vector<RuleJob> RuleJobScan::join(const std::vector<xbase::PartState<std::vector<RuleJob>>>& parts) {
  // A stable sort by entry in two passes: each job goes after the jobs of the entries before
  // its own and those of its own entry met before it.
  std::vector<size_t> at;
  for (const auto& part : parts)
    for (const RuleJob& job : part.state) {
      if (job.entry >= at.size()) at.resize(job.entry + 1, 0);
      ++at[job.entry];
    }
  size_t total = 0;
  for (size_t& n : at) total += std::exchange(n, total);
  std::vector<RuleJob> jobs(total);
  for (const auto& part : parts)
    for (const RuleJob& job : part.state) jobs[at[job.entry]++] = job;
  return jobs;
}

std::optional<std::vector<RuleCodeEntry>> read_rule_codes_quietly(const Session& session, std::string_view code_table) {
  try {
    const fs::path path = host(session, session.state.rutadiagnosticos + code_table_file(code_table));
    if (!fs::exists(path)) return std::nullopt;
    return read_codes(dbf::Table::open(path, dbf::Access::ReadOnly)).entries;
  } catch (const std::exception&) {
    return std::nullopt;  // the check reads it again and tells what is wrong
  }
}

std::vector<dbf::FieldDef> rule_error_fields() {
  return {dbf::FieldDef::character("tip_error", 55), dbf::FieldDef::numeric("n_codigo", 1),
          dbf::FieldDef::numeric("num_error", 2)};
}

void run_rule_check(Session& session, const RuleCheckPlan& plan, const FoundRuleJobs* found) {
  const State& s = session.state;
  const std::string working_file = s.nombrevoka + ".dbf";
  require_file(session, s.rutacalidad, working_file);
  const std::vector<CodeEntry> entries = load_codes(session, plan.code_table);
  const RuleTables rule_tables = load_rule_tables(session, plan, &session);

  session.current_table = host(session, s.rutacalidad + working_file).string();
  std::optional<dbf::Table> own;
  const dbf::Table& working = found && found->working
                                  ? *found->working
                                  : own.emplace(dbf::Table::open(session.current_table, dbf::Access::ReadOnly));
  // Jobs found beforehand serve only for the very entries just read, and a table written
  // beforehand only for the very rules just read as well.
  const bool same_entries = found && found->entries == entries;
  if (same_entries && found->written && found->rule_tables == rule_tables) {
    session.current_table.clear();
    return;
  }
  const std::vector<Job> jobs = same_entries ? found->jobs : find_jobs(working, entries);
  write_rule_errors(session, plan, working, entries, rule_tables, jobs, &session);
  session.current_table.clear();
}

std::optional<RuleTables> read_rule_tables_quietly(const Session& session, const RuleCheckPlan& plan) {
  try {
    return load_rule_tables(session, plan, nullptr);
  } catch (const std::exception&) {
    return std::nullopt;  // the check reads them again and tells what is wrong
  }
}

void write_found_rule_errors(const Session& session, const RuleCheckPlan& plan, const dbf::Table& working,
                             FoundRuleJobs& found) {
  if (!found.rule_tables) return;
  try {
    write_rule_errors(session, plan, working, found.entries, *found.rule_tables, found.jobs, nullptr);
    found.written = true;
  } catch (const std::exception&) {
    // The check judges the jobs again in its turn and tells what is wrong.
  }
}

}  // namespace vok::quilmaro
