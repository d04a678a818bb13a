/*
 * Translates encoded ages to and from text, keeps the chosen set and the set names in the
 * settings, and edits one set's rows in the etareo table. In the editor each change goes to the
 * table, is flushed and is then read back by reload(), so rows_ follows what is stored and
 * current_ is an index into it. The editor leaves the index alone; close_age_group_chooser()
 * builds it anew and checks that the chosen set still has rows.
 */
#include "talvero/filters/age_groups.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/index.h"
#include "platform/files/resolve.h"
#include "talvero/framework/local_catalogs.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

// The scale has gaps between its units: 29 is followed by 51 and 61 by 101. Stepping from one
// range to the next must therefore go through the age_after_for_ functions and not a plain + 1.
constexpr int kFirstDay = 1;
constexpr int kLastAge = 199;  // 99 years
constexpr int kLastDay = 29;
constexpr int kLastMonth = 61;  // 11 months
constexpr int kFirstMonth = 51;
constexpr int kFirstYear = 101;
constexpr std::string_view kStandardCaption = "ETAPAS DE VIDA (Grupo Etáreo Estandar)";
constexpr std::string_view kUndefined = "<no definido>";

fs::path etareo_file(const State& state, std::string_view extension) {
  return files::resolve(state._pathdatos / (std::string(kEtareoIndex.table) + std::string(extension)));
}

// Guards the uses of digit - 1 as an index into the set names. The editor's constructor also
// reaches it, through age_group_set_code, before the table is opened, so a bad argument opens
// nothing.
void require_digit(int digit) {
  if (digit < 1 || digit > kAgeGroupSets) throw std::invalid_argument(fmt::format("no age-group set {}", digit));
}

// The table's bytes for `utf8`, at most `limit` characters (the code pages are single-byte).
std::string stored_text(std::string_view utf8, dbf::Codepage codepage, size_t limit) {
  // Converted before it is cut: in UTF-8 "ñ" takes two bytes, so cutting there could split it or
  // count it twice against the limit.
  std::string bytes = dbf::from_utf8(utf8, codepage);
  if (bytes.size() > limit) bytes.resize(limit);
  return bytes;
}

}  // namespace

// --- encoded ages ---

std::string age_display(int age, AgeForm form) {
  // The limits are tested upwards, so each branch relies on the one before: 5 gives " 5D", 61
  // gives 61 - 50 = "11M" and 105 gives " 5A" in the Field form. An end still at 0 takes the day
  // branch and shows " 0D".
  const char* blank = form == AgeForm::List ? " " : "";
  if (age <= kLastDay) return fmt::format("{:>2}{}D", age, blank);
  if (age <= kLastMonth) return fmt::format("{:>2}{}M", age - 50, blank);
  return fmt::format("{:>2}{}A", age - 100, blank);
}

// Differs from the "Verificar" step at two ends only: 0, an end not yet filled in, and 199, which
// has nothing after it, are handed back unchanged.
int age_after_for_agregar(int end) {
  if (end == 0 || end == kLastAge) return end;
  return age_after_for_verificar(end);
}

// After 199 this gives 200, a start that parse_age_bound can't produce, so verificar reports a row
// entered after one ending at 99 years as overlapping.
int age_after_for_verificar(int end) {
  if (end == 0) return kFirstDay;
  if (end == kLastDay) return kFirstMonth;
  if (end == kLastMonth) return kFirstYear;
  return end + 1;
}

std::optional<int> parse_age_bound(std::string_view text) {
  text = dbf::trim(text);
  if (text.empty()) return std::nullopt;
  const char unit = text.back();
  const std::string_view number = dbf::trim(text.substr(0, text.size() - 1));
  // Three digits at most keep n below 1000, so the sum can't overflow; "007A" passes as 107 while
  // "0007A" is refused. A text of one character, such as "5", is taken as a unit without a number
  // and refused here.
  if (number.empty() || number.size() > 3) return std::nullopt;
  int n = 0;
  for (const char c : number) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  switch (unit) {
    case 'D':
      if (n <= kLastDay) return n;
      break;
    // 11 + 50 is 61, the last month on the scale; 12 months has to be typed as "1A", which gives
    // 101.
    case 'M':
      if (n <= 11) return n + 50;
      break;
    case 'A':
      if (n <= 99) return n + 100;
      break;
    default:
      break;
  }
  return std::nullopt;
}

// --- the chooser ---

std::string age_group_set_code(int digit) {
  require_digit(digit);
  return fmt::format("90{}", digit);
}

int age_group_digit(std::string_view code) {
  // The length is tested first, so code[2] is read only when it exists. "900" gives 0 like any
  // other text that names no set.
  if (code.size() != 3 || !code.starts_with("90") || code[2] < '1' || code[2] > '9') return 0;
  return code[2] - '0';
}

std::string age_group_caption(const Settings& settings, int digit) {
  require_digit(digit);
  // The standard set's caption is fixed; the first entry of _vmgrupoetareoN isn't consulted here.
  if (digit == 1) return std::string(kStandardCaption);
  const std::string& name = settings._vmgrupoetareoN[digit - 1];
  return name.empty() ? std::string(kUndefined) : name;
}

void choose_age_group(Settings& settings, int digit) { settings._vmgrupoetareo = age_group_set_code(digit); }

void name_age_group(Settings& settings, int digit, std::string_view text) {
  require_digit(digit);
  if (digit == 1) throw std::invalid_argument("the standard age-group set keeps its name");
  // A blank text is stored as an empty name. The caption then reads "<no definido>", and
  // Filtros::p_Edad1 goes back to "901" if this set is the chosen one.
  settings._vmgrupoetareoN[digit - 1] = std::string(dbf::trim(text));
}

std::string age_group_editor_argument(int digit, std::string_view caption) {
  require_digit(digit);
  // The caption may itself hold a ";", since the editor splits at the first one only.
  return fmt::format("{};{}", digit, caption);
}

void close_age_group_chooser(Session& session) {
  Settings& settings = session.state.settings;
  const dbf::Table table = dbf::Table::open(etareo_file(session.state, ".dbf"), dbf::Access::Shared);
  // The index is rebuilt before the settings are looked at, whichever set is chosen. If it throws,
  // _vmgrupoetareo hasn't been touched.
  dbf::Index::build(table, kEtareoIndex.key).save(etareo_file(session.state, ".idx"));
  if (settings._vmgrupoetareo == kStandardAgeGroupSet) return;
  if (read_age_group_set(table, settings._vmgrupoetareo).empty())
    settings._vmgrupoetareo = std::string(kStandardAgeGroupSet);
}

// --- the editor ---

AgeGroupEditor::AgeGroupEditor(Session& session, std::string_view argument)
    : session_(session),
      reporte_(age_group_set_code(argument.empty() ? 0 : argument.front() - '0')),
      title_("Editor Grupo Etáreo: "),
      table_(dbf::Table::open(etareo_file(session.state, ".dbf"), dbf::Access::Shared)),
      reporte_field_(table_.field("reporte")),
      cod_field_(table_.field("eta_cod")),
      desc_field_(table_.field("eta_desc")),
      abrev_field_(table_.field("eta_abrev")),
      ini_field_(table_.field("eta_ed_ini")),
      fin_field_(table_.field("eta_ed_fin")) {
  // Everything after the first ";" is the name, later semicolons included; without one the title
  // stays at its fixed part.
  if (const size_t semicolon = argument.find(';'); semicolon != std::string_view::npos)
    title_ += argument.substr(semicolon + 1);
  // current_ is still empty here and reload() only corrects a row already set, so the first row
  // has to be chosen afterwards.
  reload();
  if (!rows_.empty()) current_ = 0;
}

void AgeGroupEditor::reload() {
  rows_ = read_age_group_set(table_, reporte_);
  // A current index that still fits is kept, even if another row now stands there; one past the
  // end falls back to the first row, or to none in an empty set.
  if (current_ && *current_ >= rows_.size()) current_ = rows_.empty() ? std::nullopt : std::optional<size_t>(0);
}

void AgeGroupEditor::set_current(size_t row) {
  if (row >= rows_.size()) throw std::out_of_range(fmt::format("the age-group set has no row {}", row + 1));
  current_ = row;
}

void AgeGroupEditor::require_writable() const {
  if (read_only()) throw std::logic_error("the standard age-group set 901 can't be changed");
}

// The reference points into rows_, which reload() replaces, so it must not be used after a reload.
const AgeGroupRow& AgeGroupEditor::current_row() const {
  if (!current_) throw std::logic_error("the age-group editor has no current row");
  return rows_[*current_];
}

void AgeGroupEditor::agregar() {
  require_writable();
  dbf::RecordBuffer record = table_.blank_record();
  record.set_text(reporte_field_, reporte_);
  // Code and start both follow from the last row listed: after code 4 ending at 29 the new row
  // gets code 5 and starts at 51. The end isn't set, so it stays blank until aceptar() stores one.
  record.set_integer(cod_field_, rows_.empty() ? 1 : rows_.back().eta_cod + 1);
  record.set_integer(ini_field_, rows_.empty() ? kFirstDay : age_after_for_agregar(rows_.back().eta_ed_fin));
  table_.append(record);
  table_.flush();
  reload();
  // The appended record is last in stored order, hence the last row after the reload.
  current_ = rows_.size() - 1;
}

void AgeGroupEditor::quitar() {
  require_writable();
  if (!current_) return;
  const size_t removed = *current_;
  // The removed row's code goes to the next row and counts up from there: removing code 2 from 1,
  // 2, 3, 4 turns 3 into 2 and 4 into 3. The loop works on the list as it was before the deletion,
  // so reload() must wait until it ends.
  int code = rows_[removed].eta_cod;
  table_.set_deleted(rows_[removed].recno, true);
  for (size_t i = removed + 1; i < rows_.size(); ++i, ++code)
    table_.replace(rows_[i].recno, cod_field_, [&](dbf::RecordBuffer& r) { r.set_integer(cod_field_, code); });
  table_.flush();
  reload();
  current_ = rows_.empty() ? std::nullopt : std::optional<size_t>(0);
}

void AgeGroupEditor::set_abbreviation(size_t row, std::string_view text) {
  require_writable();
  if (row >= rows_.size()) throw std::out_of_range(fmt::format("the age-group set has no row {}", row + 1));
  // Cut to the table field's own width, whereas aceptar() cuts to the limits of the record dialog.
  const std::string bytes = stored_text(text, table_.codepage(), abrev_field_.length);
  table_.replace(rows_[row].recno, abrev_field_, [&](dbf::RecordBuffer& r) { r.set_text(abrev_field_, bytes); });
  table_.flush();
  reload();
}

std::optional<AgeGroupCheck> AgeGroupEditor::verificar() {
  if (rows_.empty()) return std::nullopt;
  AgeGroupCheck check;
  // Each row must start where the one before leads: 1-29, 51-61, 101-199 gives the expected starts
  // 1, 51 and 101 and passes. The first mismatch ends the check, so one message is given at a
  // time.
  int expected = kFirstDay;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const int start = rows_[i].eta_ed_ini;
    if (start != expected) {
      // The expected start is 1 for the first row, and also after a row whose end is 0. Otherwise,
      // after 1-29 the expected start is 51: a start of 20 counts as overlapping and one of 55 as
      // leaving a gap.
      if (expected == kFirstDay)
        check.message = "No se ha definido el rango desde el Primer Dia";
      else if (start < expected)
        check.message = "Rango inicial se cruza con uno ya definido o ya ha considerado, en un registro anterior";
      else
        check.message = "No se ha definido un rango exacto, con respecto al anterior registro";
      check.failing_row = i;
      break;
    }
    expected = age_after_for_verificar(rows_[i].eta_ed_fin);
  }
  // The end at 199 is tested only when all the starts fit, so it can't hide an earlier failure.
  if (!check.failing_row) {
    if (rows_.back().eta_ed_fin != kLastAge) {
      check.message = "No se ha definido el rango hasta los 99 años";
      check.failing_row = rows_.size() - 1;
    } else {
      check.message = "ESTA CORRECTO";
    }
  }
  current_ = check.failing_row.value_or(0);
  session_.ui.status(check.message);
  return check;
}

AgeGroupEntry AgeGroupEditor::begin_record() {
  const AgeGroupRow& row = current_row();
  // Emptied on opening and set to "OK" only by aceptar() after storing, so an empty argmensaje
  // means nothing was stored.
  session_.state.argmensaje.clear();
  return {std::to_string(row.eta_cod), row.eta_desc, row.eta_abrev, age_display(row.eta_ed_ini, AgeForm::Field),
          age_display(row.eta_ed_fin, AgeForm::Field)};
}

std::optional<AgeBound> AgeGroupEditor::aceptar(const AgeGroupEntry& entry) {
  require_writable();
  const AgeGroupRow& row = current_row();
  // Both bounds are converted before the record is read, so a refusal leaves the table as it was.
  const std::optional<int> desde = parse_age_bound(entry.desde);
  if (!desde) {
    session_.ui.status("Error en Formato de Edad: Desde");
    return AgeBound::Desde;
  }
  const std::optional<int> hasta = parse_age_bound(entry.hasta);
  if (!hasta) {
    session_.ui.status("Error en Formato de Edad: Hasta");
    return AgeBound::Hasta;
  }
  const dbf::Codepage codepage = table_.codepage();
  // Starting from the stored record keeps the fields not set below, such as the set and the row's
  // code.
  dbf::RecordBuffer record = table_.read_record(row.recno);
  record.set_text(desc_field_, stored_text(entry.descripcion, codepage, kAgeGroupDescriptionLength));
  record.set_text(abrev_field_, stored_text(entry.abreviado, codepage, kAgeGroupAbbreviationLength));
  record.set_integer(ini_field_, *desde);
  record.set_integer(fin_field_, *hasta);
  table_.write_record(row.recno, record);
  table_.flush();
  reload();
  session_.state.argmensaje = "OK";
  current_ = 0;
  return std::nullopt;
}

}  // namespace vok::talvero
