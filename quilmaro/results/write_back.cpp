#include "quilmaro/results/write_back.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/byte_io.h"
#include "platform/files/confine.h"
#include "platform/files/file_ops.h"
#include "platform/text/latin_case.h"
#include "platform/ui/exception_text.h"
#include "quilmaro/shell/environment.h"
#include "quilmaro/shell/general.h"
#include "quilmaro/shell/principal.h"
#include "register/marker.h"
#include "register/tables.h"

namespace vok::quilmaro {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPageKeyFields = 5;  // the record key without num_reg

constexpr std::string_view kSinRegistro = "ningún registro del mes tiene esa clave";
constexpr std::string_view kVariosRegistros =
    "varios registros del mes tienen esa clave y ninguno, o más de uno, coincide con la fila antes de corregirla";
constexpr std::string_view kMismoRegistro = "otra fila de este guardado corrige el mismo registro";
constexpr std::string_view kSinHoja = "ninguna hoja del mes tiene esa clave de hoja";
constexpr std::string_view kVariasHojas = "varias hojas del mes tienen esa clave de hoja";
constexpr std::string_view kUnidadesDistintas = "filas de una misma hoja dan unidades (cod_servsa) distintas";

bool is_number(const dbf::Field& f) { return f.type == dbf::type::Numeric || f.type == dbf::type::Float; }

// A key as comparable_value() compares it, read from the raw bytes of its fields: a
// character field as stored without its trailing blanks, a numeric one as its whole number.
struct StoredKey {
  std::array<std::string_view, 6> texts{};
  std::array<int64_t, 6> numbers{};
  bool operator==(const StoredKey&) const = default;
};

// A cheap multiply-mix over the key's bytes and numbers: the scan hashes every record.
struct StoredKeyHash {
  static uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0x9e3779b97f4a7c15ULL;
    return h ^ (h >> 29);
  }
  size_t operator()(const StoredKey& k) const {
    uint64_t h = 0;
    for (const std::string_view t : k.texts) {
      h = mix(h, t.size());
      for (size_t i = 0; i < t.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, t.data() + i, std::min<size_t>(8, t.size() - i));
        h = mix(h, word);
      }
    }
    for (const int64_t n : k.numbers) h = mix(h, static_cast<uint64_t>(n));
    return static_cast<size_t>(h);
  }
};

// One month table's records of the keys asked for, found in one pass over the table that
// reads the key fields' bytes without making text of them.
class KeyIndex {
 public:
  using Key = std::array<std::string, 6>;

  // The keys' first `key_fields` values; `wanted` must outlive the index.
  KeyIndex(const dbf::Table& table, size_t key_fields, const std::vector<const Key*>& wanted) {
    for (size_t i = 0; i < key_fields; ++i) fields_.push_back(table.field(kKeyFields[i]));
    for (const Key* key : wanted)
      if (const std::optional<StoredKey> stored = stored_key(*key)) records_.emplace(*stored, std::vector<uint32_t>{});
    if (records_.empty()) return;
    // A bit per hash value seen among the wanted keys: nearly every record is passed over
    // on one bit, without a look into the map.
    std::vector<bool> wanted_bits(kBits);
    for (const auto& [key, _] : records_) wanted_bits[StoredKeyHash{}(key) % kBits] = true;
    table.scan([&](const dbf::Row& row) {
      StoredKey key;
      for (size_t i = 0; i < fields_.size(); ++i) {
        if (is_number(fields_[i])) {
          key.numbers[i] = row.integer(fields_[i]);
        } else {
          key.texts[i] = dbf::trim_right(row.text(fields_[i]));
        }
      }
      if (!wanted_bits[StoredKeyHash{}(key) % kBits]) return;
      if (const auto at = records_.find(key); at != records_.end()) at->second.push_back(row.recno());
    });
  }
  // The records whose key fields equal the key's, in file order.
  const std::vector<uint32_t>& find(const Key& key) const {
    static const std::vector<uint32_t> kNone;
    const std::optional<StoredKey> stored = stored_key(key);
    if (!stored) return kNone;
    const auto at = records_.find(*stored);
    return at == records_.end() ? kNone : at->second;
  }

 private:
  // The key in the table's stored form; none when no record can have it (a value that is
  // no whole number in its decimal form where the table's field is numeric).
  std::optional<StoredKey> stored_key(const Key& key) const {
    StoredKey out;
    for (size_t i = 0; i < fields_.size(); ++i) {
      const std::string& value = key[i];
      if (!is_number(fields_[i])) {
        out.texts[i] = value;
        continue;
      }
      int64_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || std::to_string(n) != value) return std::nullopt;
      out.numbers[i] = n;
    }
    return out;
  }

  static constexpr size_t kBits = size_t{1} << 18;

  std::vector<dbf::Field> fields_;
  std::unordered_map<StoredKey, std::vector<uint32_t>, StoredKeyHash> records_;
};

// A changed row and where its values go.
struct Planned {
  const ChangedRow* row;
  std::map<std::string, std::string> record_values;  // of the 34 fields
  std::optional<std::string> unit;                    // the new care unit
  std::optional<uint32_t> record, page;
  std::string_view refused;  // empty while the row goes through
};

// A month table held for the save: opened once, exclusively, and only then its first byte
// switched open, so that a second saver that can't have the table changes nothing of it;
// the byte is closed again before the table is let go, on every way out.
struct HeldTable {
  explicit HeldTable(const fs::path& path) : table(dbf::Table::open(path, dbf::Access::Exclusive)) {}
  void mark_open(reg::MarkerJournal& journal) { marker.emplace(table.path(), journal); }

  dbf::Table table;
  std::optional<reg::OpenMarker> marker;  // after the table: closed while the table is held
};

std::string backup_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// A month table to copy into Respaldos\ before the save's first change: its host path, its
// name, and its first byte as it was before the save switched it open.
struct BackupJob {
  fs::path table;
  std::string name;
  std::string head;
};

// Copies the job's table into `host_folder` (`folder` in Windows form) as <name>_<stamp>.dbf
// and drops the oldest copies of that table beyond kKeptBackups. Returns the copy's
// Windows-form path.
std::string make_backup(const fs::path& host_folder, const std::string& folder, const BackupJob& job) {
  files::make_folder(host_folder);
  const std::string prefix = text::lower_latin(job.name) + "_";
  std::string file = prefix + backup_stamp() + ".dbf";
  for (int n = 2; files::path_exists(host_folder / file); ++n) file = prefix + backup_stamp() + "-" + std::to_string(n) + ".dbf";
  files::copy_file_atomically(job.table, files::require_inside(host_folder, host_folder / file), job.head);
  std::vector<std::string> kept;
  for (const std::string& entry : files::list_folder(host_folder))
    if (entry.starts_with(prefix) && entry.ends_with(".dbf")) kept.push_back(entry);
  std::sort(kept.begin(), kept.end());
  for (size_t i = 0; i + kKeptBackups < kept.size(); ++i) files::remove_file(host_folder / kept[i]);
  return folder + file;
}

// The backup copies of a save, made one after another on a thread of their own while the
// save opens its tables and finds their records; the first write waits in finish().
class BackupCopies {
 public:
  BackupCopies(Session& session, std::vector<BackupJob> jobs) : jobs_(std::move(jobs)) {
    if (jobs_.empty()) return;
    const std::string folder = session.state.rutamatriz + std::string(kRespaldos);
    const fs::path host_folder = host(session, folder);
    // The copies keep the first byte the tables had before the save switched it open.
    for (BackupJob& job : jobs_)
      if (const std::optional<uint8_t> first = files::read_byte(job.table, 0)) job.head.assign(1, static_cast<char>(*first));
    thread_ = std::thread([this, folder, host_folder] {
      try {
        for (const BackupJob& job : jobs_) made_.push_back(make_backup(host_folder, folder, job));
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  }
  BackupCopies(const BackupCopies&) = delete;
  BackupCopies& operator=(const BackupCopies&) = delete;
  ~BackupCopies() { join(); }

  // Waits until every copy is made and flushed, or rethrows the error that stopped them.
  void finish() {
    join();
    if (error_) std::rethrow_exception(error_);
  }
  // Waits for the thread; the copies made, in Windows form.
  const std::vector<std::string>& made() {
    join();
    return made_;
  }

 private:
  void join() {
    if (thread_.joinable()) thread_.join();
  }

  std::vector<BackupJob> jobs_;
  std::vector<std::string> made_;
  std::exception_ptr error_;
  std::thread thread_;
};

// The record of the row among the records of its key.
void match_record(Planned& p, const dbf::Table& voka, const std::vector<uint32_t>& candidates) {
  if (candidates.empty()) {
    p.refused = kSinRegistro;
    return;
  }
  if (candidates.size() == 1) {
    p.record = candidates.front();
    return;
  }
  std::vector<std::pair<dbf::Field, const std::string*>> compared;
  for (const auto& [name, value] : p.row->before)
    if (name != kCareUnitField) compared.emplace_back(voka.field(name), &value);
  std::vector<uint32_t> equal;
  for (const uint32_t recno : candidates) {
    const dbf::Row row = voka.row(recno);
    if (std::all_of(compared.begin(), compared.end(),
                    [&](const auto& c) { return comparable_value(row, c.first) == *c.second; }))
      equal.push_back(recno);
  }
  if (equal.size() == 1) {
    p.record = equal.front();
  } else {
    p.refused = kVariosRegistros;
  }
}

// Rows of one page must give it one unit; a page whose rows disagree takes none of them.
void refuse_disagreeing_pages(std::vector<Planned>& plan) {
  std::map<uint32_t, std::set<std::string>> units;
  for (const Planned& p : plan)
    if (p.refused.empty() && p.page) units[*p.page].insert(*p.unit);
  for (Planned& p : plan)
    if (p.refused.empty() && p.page && units[*p.page].size() > 1) p.refused = kUnidadesDistintas;
}

void refuse_shared_records(std::vector<Planned>& plan) {
  std::set<uint32_t> taken;
  for (Planned& p : plan)
    if (p.refused.empty() && p.record && !taken.insert(*p.record).second) p.refused = kMismoRegistro;
}

struct Progress {
  uint32_t written = 0, planned = 0;
};

// Replaces the planned fields of each planned record in place, then flushes.
void write_records(Session& session, dbf::Table& table, const std::vector<Planned*>& rows, bool pages,
                   Progress& progress, const WriteBackHooks& hooks) {
  for (const Planned* p : rows) {
    const uint32_t recno = pages ? *p->page : *p->record;
    dbf::RecordBuffer record = table.read_record(recno);
    const auto put = [&](const std::string& name, const std::string& value) {
      const dbf::Field f = table.field(name);
      if (f.type == dbf::type::Numeric || f.type == dbf::type::Float) {
        record.set_integer(f, std::stoll(value));
      } else {
        record.set_text(f, value);
      }
    };
    if (pages) {
      put(std::string(kCareUnitField), *p->unit);
    } else {
      session.ui.status(fmt::format("Actualizando {} registros .  POR FAVOR, NO DETENER LA OPERACIÓN...", p->row->position));
      for (const auto& [name, value] : p->record_values) put(name, value);
    }
    table.write_record(recno, record);
    ++progress.written;
    if (hooks.after_each_write) hooks.after_each_write(progress.written);
  }
  table.flush();
}

std::string refused_lines(const std::vector<Planned>& plan) {
  std::string out = "Filas no guardadas (cod_2000, ano, mes, nom_lote, num_pag, num_reg):";
  for (const Planned& p : plan) {
    if (p.refused.empty()) continue;
    const auto& k = p.row->key;
    out += fmt::format("\n{}, fila {}: {} {} {} {} {} {}: {}", p.row->tabla, p.row->position, k[0], k[1], k[2], k[3], k[4],
                       k[5], p.refused);
  }
  return out;
}

bool same_month(const State& s, std::string_view anio, int mes) {
  const int year = std::atoi(std::string(anio).c_str());
  return !s.nombrevoka.empty() && text::equal_ignoring_latin_case(s.nombrevoka, fmt::format("voka{:02}{:02}", mes, year % 100));
}

class Save {
 public:
  Save(Session& session, Corrections& corrections, const WriteBackHooks& hooks)
      : session_(session), corrections_(corrections), hooks_(hooks), rows_(corrections.changed_rows()) {}

  WriteBackResult run() {
    plan_values();
    const bool to_records = std::any_of(plan_.begin(), plan_.end(), [](const Planned& p) { return !p.record_values.empty(); });
    const bool to_pages = std::any_of(plan_.begin(), plan_.end(), [](const Planned& p) { return p.unit.has_value(); });
    const State& s = session_.state;
    const fs::path voka = host(session_, s.rutaarchivovoka), vok1 = host(session_, s.rutaarchivovok1);
    // Both tables are held before anything is copied or switched: a table another program
    // holds ends the save in the error box with nothing changed.
    std::unique_ptr<HeldTable> records, pages;
    if (to_records) records = std::make_unique<HeldTable>(voka);
    if (to_pages) pages = std::make_unique<HeldTable>(vok1);
    std::vector<BackupJob> jobs;
    if (to_records) jobs.push_back({voka, s.nombrevoka, {}});
    if (to_pages) jobs.push_back({vok1, s.nombrevok1, {}});
    std::unique_ptr<BackupCopies> copies;
    try {
      copies = std::make_unique<BackupCopies>(session_, std::move(jobs));
      try {
        if (records) records->mark_open(session_.markers);
        if (pages) pages->mark_open(session_.markers);
        match(records.get(), pages.get());
      } catch (const std::exception&) {
        // The copies come first: an error of theirs is the one told.
        copies->finish();
        throw;
      }
      copies->finish();
      backups_ = copies->made();
      std::vector<Planned*> record_rows, page_rows;
      for (Planned& p : plan_) {
        if (!p.refused.empty()) continue;
        if (!p.record_values.empty()) record_rows.push_back(&p);
        if (p.unit) page_rows.push_back(&p);
      }
      voka_.planned = static_cast<uint32_t>(record_rows.size());
      vok1_.planned = static_cast<uint32_t>(page_rows.size());
      if (!record_rows.empty()) write_records(session_, records->table, record_rows, false, voka_, hooks_);
      if (!page_rows.empty()) write_records(session_, pages->table, page_rows, true, vok1_, hooks_);
    } catch (const std::exception& e) {
      if (copies) backups_ = copies->made();
      return failed(ui::shown_text(e));
    }
    return done();
  }

 private:
  // What each row writes: its changed fields of the 34, and its care unit.
  void plan_values() {
    for (const ChangedRow& row : rows_) {
      Planned p{&row, {}, {}, {}, {}, {}};
      for (const auto& [name, value] : row.after) {
        if (name == kCareUnitField) {
          p.unit = value;
        } else {
          p.record_values.emplace(name, value);
        }
      }
      plan_.push_back(std::move(p));
    }
  }

  void match(HeldTable* records, HeldTable* pages) {
    std::vector<const KeyIndex::Key*> record_keys, page_keys;
    for (const Planned& p : plan_) {
      if (!p.record_values.empty()) record_keys.push_back(&p.row->key);
      if (p.unit) page_keys.push_back(&p.row->key);
    }
    std::optional<KeyIndex> by_record, by_page;
    if (records) by_record.emplace(records->table, kKeyFields.size(), record_keys);
    if (pages) by_page.emplace(pages->table, kPageKeyFields, page_keys);
    for (Planned& p : plan_) {
      if (!p.record_values.empty()) match_record(p, records->table, by_record->find(p.row->key));
      if (p.refused.empty() && p.unit) {
        const std::vector<uint32_t>& found = by_page->find(p.row->key);
        if (found.size() == 1) {
          p.page = found.front();
        } else {
          p.refused = found.empty() ? kSinHoja : kVariasHojas;
        }
      }
    }
    refuse_disagreeing_pages(plan_);
    refuse_shared_records(plan_);
  }

  WriteBackResult done() {
    const State& s = session_.state;
    WriteBackResult result{false, voka_.written, vok1_.written, 0, false};
    session_.ui.clear_status();  // the last "Actualizando" text ends with the save
    // A save that wrote anything tells both tables, the page table also when it received nothing.
    const bool wrote = voka_.written + vok1_.written > 0;
    if (wrote) {
      for (const auto& [path, progress] : {std::pair{s.rutaarchivovoka, voka_}, std::pair{s.rutaarchivovok1, vok1_}})
        session_.ui.message(fmt::format("Cambios guardados en {} .\nRegistros escritos: {}.", path, progress.written),
                            kRevisionTitle, ui::Icon::Information, ui::Buttons::Ok);
    }
    for (const Planned& p : plan_) result.refused_rows += p.refused.empty() ? 0 : 1;
    if (result.refused_rows > 0) {
      session_.ui.message(refused_lines(plan_), kRevisionTitle, ui::Icon::Exclamation, ui::Buttons::Ok);
    } else if (!wrote) {
      session_.ui.message("No se guardó ningún cambio: ninguna fila corregida cambia un campo del registro.",
                          kRevisionTitle, ui::Icon::Information, ui::Buttons::Ok);
    }
    corrections_.clear();
    return result;
  }

  WriteBackResult failed(std::string_view what) {
    const State& s = session_.state;
    std::string text = fmt::format("El guardado se detuvo por un error: {}\nRegistros escritos en {}: {} de {}.", what,
                                   s.rutaarchivovoka, voka_.written, voka_.planned);
    if (vok1_.planned > 0)
      text += fmt::format("\nRegistros escritos en {}: {} de {}.", s.rutaarchivovok1, vok1_.written, vok1_.planned);
    for (const std::string& backup : backups_) text += "\nCopia de respaldo: " + backup;
    session_.ui.clear_status();
    session_.ui.message(text, kRevisionTitle, ui::Icon::Stop, ui::Buttons::Ok);
    // The rows written are done; the others stay for another save.
    uint32_t records = 0, pages = 0;
    for (const Planned& p : plan_) {
      if (!p.refused.empty()) continue;
      const bool record_done = p.record_values.empty() || (p.record && records++ < voka_.written);
      const bool page_done = !p.unit || (p.page && pages++ < vok1_.written);
      if (record_done && page_done) corrections_.forget(*p.row);
    }
    return {false, voka_.written, vok1_.written, 0, true};
  }

  Session& session_;
  Corrections& corrections_;
  const WriteBackHooks& hooks_;
  std::vector<ChangedRow> rows_;
  std::vector<Planned> plan_;
  std::vector<std::string> backups_;
  Progress voka_, vok1_;
};

}  // namespace

WriteBackResult write_back(Session& session, Corrections& corrections, std::string& caption, std::string_view anio,
                           int mes, const WriteBackHooks& hooks) {
  const State& s = session.state;
  if (!same_month(s, anio, mes)) {
    const std::string confirmed = s.nombrevoka.empty() ? "ninguno" : s.nombrevoka + ".dbf";
    session.ui.message(
        fmt::format("Las filas mostradas son de {} {} y no del mes confirmado en la ventana principal ({}): no se "
                    "guardó ningún cambio.",
                    mes >= 1 && mes <= 12 ? kMeses[static_cast<size_t>(mes - 1)] : "", anio, confirmed),
        kRevisionTitle, ui::Icon::Stop, ui::Buttons::Ok);
    return {true, 0, 0, 0, false};
  }
  session.state.default_folder = s.lruta;
  const std::string kept = caption;
  caption = kept + std::string(kGuardando);
  WriteBackResult result;
  try {
    result = Save(session, corrections, hooks).run();
  } catch (...) {
    caption = kept;
    throw;
  }
  caption = kept;
  return result;
}

}  // namespace vok::quilmaro
