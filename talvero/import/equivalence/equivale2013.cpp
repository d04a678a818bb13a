/*
 * Replaces diagnosis codes in the twelve monthly tables of 2013 by means of a code table, keeping
 * each old month as a backup. equivale2013 loads the code table once and stops if it is refused;
 * then, for each month, recover() settles what an interrupted run left, and convert() runs only if
 * the month exists and has no backup. The backup thus marks a month as done. convert() puts the
 * new month in place first and the backup second, and recover() depends on that order.
 */
#include "talvero/import/equivalence/equivale2013.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/file_error.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "register/care_record.h"
#include "register/marker.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

constexpr int kShowSeconds = 5;
// Rows are gathered up to 4 << 20 = 4,194,304 bytes before each append, so memory use doesn't grow
// with the size of the month.
constexpr size_t kBatchBytes = size_t{4} << 20;

// Fills up with blanks to six characters and cuts what is longer, so codes can be compared whole:
// "Z240" becomes "Z240" and two blanks, as in a six-character field.
constexpr SlotCode code_of(std::string_view text) {
  SlotCode c{' ', ' ', ' ', ' ', ' ', ' '};
  for (size_t i = 0; i < text.size() && i < c.size(); ++i) c[i] = text[i];
  return c;
}
constexpr SlotCode kQota = code_of("Z240");
constexpr SlotCode kQotaWithOther = code_of("90713");
constexpr SlotCode kQotaAlone = code_of("90712");
constexpr SlotCode kOtherVaccine = code_of("Z2061");

std::string_view view(const SlotCode& c) { return {c.data(), c.size()}; }

SlotCode stored_code(std::string_view raw) {
  SlotCode c = code_of("");
  std::copy_n(raw.data(), std::min(raw.size(), c.size()), c.begin());
  return c;
}

bool is_file(const fs::path& p) {
  // With the error_code form, a path that can't be examined counts as no file instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

void remove_if_file(const fs::path& p) {
  if (is_file(p)) files::remove_file(p);
}

// The month's fields as the new tables take them: every field but a null-flags field,
// which a plain dBASE III table has no room for.
std::vector<dbf::FieldDef> plain_fields(const dbf::Table& month) {
  std::vector<dbf::FieldDef> defs;
  const std::optional<dbf::Field>& flags = month.null_flags_field();
  for (size_t i = 0; i < month.fields().size(); ++i)
    if (!flags || i != flags->index) defs.push_back(month.fields()[i]);
  return defs;
}

// Writes a new plain dBASE III table `path` with the month's fields and first byte
// `marker`, from the month's rows: the live ones through `change`, or all of them as they
// are (deleted ones marked so) when `change` is empty. Flushed before it returns.
template <class Change>
void write_month_table(const dbf::Table& month, const fs::path& path, uint8_t marker, const Change* change) {
  const std::vector<dbf::FieldDef> defs = plain_fields(month);
  dbf::Table out = dbf::Table::create(
      path, defs, {.format = dbf::Format::DBase3, .codepage = month.codepage(), .version_byte = marker});
  std::vector<std::pair<dbf::Field, dbf::Field>> fields;
  // Paired by name, because leaving out the null-flags field shifts the positions of the fields
  // after it.
  for (const dbf::FieldDef& def : defs) fields.emplace_back(month.field(def.name), out.field(def.name));
  const reg::SlotFields slots_in(month), slots(out);
  dbf::RecordBuffer record = out.blank_record();
  std::string rows;
  for (uint32_t i = 0; i < month.record_count(); ++i) {
    const dbf::Row row = month.row(i);
    if (row.deleted() && change != nullptr) continue;
    // Byte 0 of a dBASE record is its deletion mark. `record` is reused, so it has to be set for
    // live rows too.
    record.bytes()[0] = row.deleted() ? '*' : ' ';
    // Raw bytes are copied so that numbers and dates stay exactly as stored.
    for (const auto& [from, to] : fields) record.set_raw(to, row.raw(from));
    if (change != nullptr) {
      // All the codes of a row are changed together, since the vaccine rule compares slots with
      // each other; they then overwrite the copies made just above.
      SlotCodes codes;
      for (size_t k = 0; k < reg::kSlots; ++k) codes[k] = stored_code(row.raw(slots_in[k].codigo));
      (*change)(codes);
      for (size_t k = 0; k < reg::kSlots; ++k) record.set_raw(slots[k].codigo, view(codes[k]));
    }
    rows += record.bytes();
    if (rows.size() >= kBatchBytes) {
      out.append_rows(rows);
      rows.clear();
    }
  }
  // Writes the rest, which is empty when the month has no rows or the last row completed a batch.
  out.append_rows(rows);
  // The rows must be on disk before a rename gives this file its final name.
  out.flush();
}

std::string upper_name(std::string_view period) { return fmt::format("VOKA{}", period); }

// Finishes or undoes what an interrupted conversion of this month left.
void recover(const ConversionFiles& f) {
  // convert() creates new_month before new_backup and also moves it away first. new_backup alone
  // therefore means that the month was already switched, and only the last rename is done here. In
  // the other cases the month is still the old one, and any leftovers can go because convert()
  // writes them again.
  const bool new_month = is_file(f.new_month), new_backup = is_file(f.new_backup);
  if (new_backup && !new_month) {
    // The new month is in place already: only the backup's rename was left.
    files::rename_file(f.new_backup, f.backup);
    files::sync_folder(f.backup.parent_path());
    return;
  }
  remove_if_file(f.new_backup);
  remove_if_file(f.new_month);
}

// Converts one month, whose backup does not exist yet.
void convert(const ConversionFiles& f, const Equivalences& table, bool vaccine_rule, reg::MarkerJournal& markers) {
  // Held exclusively until the new month is in place: the marker switches only while no
  // other program reads or writes the month.
  const dbf::Table month = dbf::Table::open(f.month, dbf::Access::Exclusive);
  const reg::OpenMarker marker(f.month, markers);
  try {
    const auto change = [&](SlotCodes& codes) {
      equivalencia(codes, table);
      // Runs on codes already replaced, so a code that the table turns into Z240 falls under the
      // rule too.
      if (vaccine_rule) reemplazar_qota(codes);
    };
    write_month_table(month, f.new_month, reg::kMarkerClosedDbase, &change);
    // A null pointer of the same type selects the branch that copies all rows unchanged, deleted
    // ones included.
    const decltype(change)* none = nullptr;
    write_month_table(month, f.new_backup, reg::kMarkerOpenDbase, none);
    std::error_code ec;
    // By now the copy of the old rows is complete and flushed. Replacing the month any earlier
    // could leave those rows nowhere.
    fs::rename(f.new_month, f.month, ec);
    if (ec) throw files::FileError(f.month, "no se puede poner en su lugar el mes convertido (" + files::error_text(ec) + ")");
    files::sync_folder(f.month.parent_path());
  } catch (...) {
    // Neither file was put in place: the month is as it was.
    std::error_code ignored;
    if (is_file(f.new_month)) fs::remove(f.new_month, ignored);
    if (is_file(f.new_backup)) fs::remove(f.new_backup, ignored);
    throw;
  }
  // A crash just before this rename leaves new_backup alone, which is the case recover() finishes
  // on the next run.
  files::rename_file(f.new_backup, f.backup);
  files::sync_folder(f.backup.parent_path());
}

}  // namespace

std::optional<Equivalences> load_equivalences(Session& session) {
  const fs::path path = files::resolve(session.state._pathdatos / "equivale2013.dbf");
  if (!is_file(path)) {
    session.ui.status_wait("No existe el archivo equivale2013.dbf", kShowSeconds);
    return std::nullopt;
  }
  const dbf::Table t = dbf::Table::open(path, dbf::Access::ReadOnly);
  const dbf::Field old_code = t.field("codigo_a"), new_code = t.field("codigo_n");
  Equivalences table;
  // Holds every old code met, also those with a blank replacement, which never enter `table`; a
  // repeat of such a code would go unnoticed there.
  std::vector<std::string> seen;
  std::optional<std::string> twice;
  t.scan([&](const dbf::Row& row) {
    const std::string key(view(stored_code(row.raw(old_code))));
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      // Only the first repeated code is kept, for the message; the scan goes on without storing
      // further repeats.
      if (!twice) twice = key;
      return;
    }
    seen.push_back(key);
    const SlotCode replacement = stored_code(row.raw(new_code));
    // A code with a blank replacement is left out, so equivalencia() keeps it instead of erasing
    // it.
    if (!dbf::is_blank(view(replacement))) table.emplace(key, replacement);
  });
  if (twice) {
    session.ui.status_wait(
        fmt::format("El código {} figura más de una vez en equivale2013.dbf", dbf::trim_right(*twice)), 10);
    return std::nullopt;
  }
  return table;
}

void equivalencia(SlotCodes& codes, const Equivalences& table) {
  for (SlotCode& code : codes) {
    // Each slot is looked up once and the result isn't looked up again: with A to B and B to C in
    // the table, A becomes B.
    const auto found = table.find(std::string(view(code)));
    if (found != table.end()) code = found->second;
  }
}

void reemplazar_qota(SlotCodes& codes) {
  // The first pass turns Z240 into 90713 when another slot holds Z2061; the second turns the Z240
  // still left into 90712. So Z240 with Z2061 gives 90713 and Z2061, and two Z240 without Z2061
  // both give 90712.
  for (size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] != kQota) continue;
    std::string others;
    for (size_t j = 0; j < codes.size(); ++j)
      if (j != k) others += view(codes[j]);
    // Looks for the five characters anywhere in the other codes, so a six-character code that
    // begins with them counts as well.
    if (others.find("Z2061") != std::string::npos) codes[k] = kQotaWithOther;
  }
  for (size_t k = 0; k < codes.size(); ++k) {
    if (codes[k] != kQota) continue;
    bool other = false;
    for (size_t j = 0; j < codes.size(); ++j) other = other || (j != k && codes[j] == kOtherVaccine);
    if (!other) codes[k] = kQotaAlone;
  }
}

ConversionFiles conversion_files(const fs::path& folder, std::string_view period) {
  const std::string month = fmt::format("voka{}", period);
  // The paths must follow the member order of ConversionFiles: month, backup, new month, new
  // backup. Period "0313" gives voka0313.dbf, voka0313_old.dbf, voka0313.~new and
  // voka0313_old.~new.
  return {files::resolve(folder / (month + ".dbf")), files::resolve(folder / (month + "_old.dbf")),
          files::resolve(folder / (month + ".~new")), files::resolve(folder / (month + "_old.~new"))};
}

void equivale2013(Session& session) {
  const std::optional<Equivalences> table = load_equivalences(session);
  if (!table) {
    session.ended_early = true;  // no month was touched
    return;
  }
  const fs::path folder = session.drives.locate(session.state.settings._vmpathvokdat);
  for (int m = 1; m <= 12; ++m) {
    const std::string period = fmt::format("{:02}13", m);
    const ConversionFiles f = conversion_files(folder, period);
    // The vaccine rule applies to January through September only; later months get just the code
    // table.
    const bool vaccine_rule = m <= 9;
    // Must come before the tests below, because it can put in place the backup they look for.
    recover(f);
    if (!is_file(f.month)) {
      const std::string missing = fmt::format("No existe el archivo {}.dbf", upper_name(period));
      // A month under the vaccine rule shows the text twice, 10 seconds in all; the others show it
      // once, for 5.
      for (int step = 0; step < (vaccine_rule ? 2 : 1); ++step) session.ui.status_wait(missing, kShowSeconds);
      continue;
    }
    // Without this test a second run would convert codes already converted and replace the backup
    // of the old rows with them.
    if (is_file(f.backup)) {
      session.ui.status_wait(fmt::format("El archivo {0}.dbf ya fue convertido (existe {0}_old.dbf)", upper_name(period)),
                             kShowSeconds);
      continue;
    }
    convert(f, *table, vaccine_rule, session.markers);
  }
}

}  // namespace vok::talvero
