/*
 * Runs a picker's list without a screen: it reads one catalog table, keeps the rows the current
 * scope allows, narrows them by a search text and returns the chosen row's fields. The constructor
 * resolves the layout's field names once and fills restricted_, the record numbers that search
 * starts from. rows_ holds those now listed, and cell, current_row and choose work on positions in
 * it. Comparisons are made on code page bytes; text becomes UTF-8 only on its way out.
 */
#include "talvero/filters/picker.h"

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/files/resolve.h"
#include "talvero/framework/ethnicity_catalog.h"

namespace vok::talvero {
namespace {

// The letters that have two cases in the catalogs' code pages, each small letter at the
// place of its capital.
constexpr std::string_view kSmallLetters = "abcdefghijklmnopqrstuvwxyzàáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿšœž";
// Must stay in step with kSmallLetters, letter for letter: a letter added to one string alone
// would shift every later pair.
constexpr std::string_view kCapitalLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞŸŠŒŽ";

using CaseMap = std::array<char, 256>;

// Every byte of `cp` in capitals and in small letters; a byte without another case, or
// whose other case the code page lacks, stays as it is.
void build_case_maps(dbf::Codepage cp, CaseMap& upper, CaseMap& lower) {
  // Starts with each byte mapped to itself, so digits, blanks and signs pass through unchanged.
  for (size_t i = 0; i < 256; ++i) upper[i] = lower[i] = static_cast<char>(i);
  // One byte per character, '?' for the letters the code page lacks.
  const std::string small = dbf::from_utf8(kSmallLetters, cp);
  const std::string capital = dbf::from_utf8(kCapitalLetters, cp);
  for (size_t i = 0; i < small.size() && i < capital.size(); ++i) {
    // Neither list contains '?', so one here means a missing letter. Mapping it would turn real
    // question marks into letters.
    if (small[i] == '?' || capital[i] == '?') continue;
    upper[static_cast<unsigned char>(small[i])] = capital[i];
    lower[static_cast<unsigned char>(capital[i])] = small[i];
  }
}

void map_bytes(const CaseMap& map, std::string& bytes) {
  for (char& c : bytes) c = map[static_cast<unsigned char>(c)];
}

// `utf8` in the table's code page; nullopt when the code page lacks one of its characters,
// so that no stored text can hold or equal it.
std::optional<std::string> table_bytes(std::string_view utf8, dbf::Codepage cp) {
  std::string bytes = dbf::from_utf8(utf8, cp);
  // Missing characters come back as '?', so the comparison exposes them.
  if (dbf::to_utf8(bytes, cp) != utf8) return std::nullopt;
  return bytes;
}

std::string_view setting_value(const State& state, PickerSetting setting) {
  switch (setting) {
    case PickerSetting::_cdisa: return state._cdisa;
    case PickerSetting::_cred: return state._cred;
    case PickerSetting::_cdpto: return state._cdpto;
    case PickerSetting::_cprov: return state._cprov;
    case PickerSetting::_vm_fm_capitulo:
    case PickerSetting::_vm_fm_grupo: return {};
  }
  return {};
}

// The ethnicity catalog depends on the settings, so its name is fixed when the model is built; a
// later change of period needs a new model.
std::string_view catalog_of(const PickerLayout& layout, const Settings& settings) {
  if (layout.period_ethnicity) return period_ethnicity_catalog(settings);
  return layout.catalog;
}

// Joins the fields untrimmed, so padding blanks inside a run are kept.
void append_run(const dbf::Row& row, const std::vector<dbf::Field>& run, std::string& out) {
  for (const dbf::Field& f : run) out.append(row.text(f));
}

}  // namespace

const PickerLayout& picker_layout(Picker picker) {
  using namespace picker_layouts;
  switch (picker) {
    case Picker::hdisa: return kHdisa;
    case Picker::hred: return kHred;
    case Picker::hmicrred: return kHmicrred;
    case Picker::hestable: return kHestable;
    case Picker::hdpto:
    case Picker::hrhdpto: return kHdpto;
    case Picker::hprov:
    case Picker::hrhprov: return kHprov;
    case Picker::hdist:
    case Picker::hrhdist: return kHdist;
    case Picker::hservicios: return kHservicios;
    case Picker::hgrupoprofesional: return kHgrupoprofesional;
    case Picker::hpersonal: return kHpersonal;
    case Picker::hfinanciador: return kHfinanciador;
    case Picker::hgrupoetnico: return kHgrupoetnico;
    case Picker::hetnia: return kHetnia;
    case Picker::hcapitulo: return kHcapitulo;
    case Picker::hgrupom: return kHgrupom;
    case Picker::hcategori: return kHcategori;
  }
  return kHdisa;
}

// Members are initialized in the order of their declaration, so layout_ must be declared before
// table_, whose file name is taken from it.
PickerModel::PickerModel(const State& state, Picker picker)
    : picker_(picker),
      layout_(picker_layout(picker)),
      table_(dbf::Table::open(
          files::resolve(state._pathdatos / (std::string(catalog_of(layout_, state.settings)) + ".dbf")),
          dbf::Access::ReadOnly)) {
  for (const PickerColumn& column : layout_.columns) columns_.push_back(resolve_run(column.fields));
  for (std::string_view text : layout_.searched) searched_.push_back(resolve_run(text));
  for (std::string_view name : layout_.returned) returned_.push_back(table_.field(name));
  build_case_maps(table_.codepage(), upper_, lower_);
  list_restriction(state);
}

PickerModel::FieldRun PickerModel::resolve_run(std::string_view fields) const {
  FieldRun run;
  for (size_t start = 0;;) {
    const size_t plus = fields.find('+', start);
    // Each pass takes the name up to the next '+', or the rest when there is none: "A+B" gives the
    // fields A and B, in that order.
    run.push_back(table_.field(fields.substr(start, plus == std::string_view::npos ? plus : plus - start)));
    if (plus == std::string_view::npos) return run;
    start = plus + 1;
  }
}

void PickerModel::list_restriction(const State& state) {
  struct Condition {
    dbf::Field field;
    std::optional<std::string> value;  // nullopt: equals no stored code
  };
  std::vector<Condition> conditions;
  for (const PickerCondition& c : layout_.restriction)
    conditions.push_back({table_.field(c.field), table_bytes(setting_value(state, c.setting), table_.codepage())});
  // A row stays only when all conditions hold; a layout without conditions keeps every row
  // scanned. The setting values were converted beforehand, once for the whole scan.
  table_.scan([&](const dbf::Row& row) {
    for (const Condition& c : conditions)
      if (!c.value || !dbf::equal_exact(row.text(c.field), *c.value)) return;
    restricted_.push_back(row.recno());
  });
  rows_ = restricted_;
}

// Sums the stored field lengths, so a run of fields of 2 and 30 gives 32, whatever the rows hold.
size_t PickerModel::column_width(size_t column) const {
  size_t width = 0;
  for (const dbf::Field& f : columns_[column]) width += f.length;
  return width;
}

std::string PickerModel::cell(size_t row, size_t column) const {
  std::string bytes;
  append_run(table_.row(rows_[row]), columns_[column], bytes);
  // Must come before the conversion: the map works on single bytes, while a letter such as Ñ takes
  // two in UTF-8.
  if (layout_.columns[column].small_letters) map_bytes(lower_, bytes);
  return dbf::to_utf8(dbf::trim_right(bytes), table_.codepage());
}

std::optional<size_t> PickerModel::current_row() const {
  // current_ is 0 even when nothing is listed, so the empty list has to be told apart here.
  if (rows_.empty()) return std::nullopt;
  return current_;
}

// `row` is a position in the listed rows, not a record number, and must be below their count,
// because choose indexes with it directly.
void PickerModel::set_current_row(size_t row) { current_ = row; }

bool PickerModel::search(std::string_view text) {
  const std::string_view trimmed = dbf::trim(text);
  if (trimmed.empty()) {
    // Each search starts again from the restricted rows, never from the last result, so shortening
    // or clearing the text brings rows back.
    rows_ = restricted_;
  } else {
    rows_.clear();
    std::optional<std::string> needle = table_bytes(trimmed, table_.codepage());
    if (needle) {
      // The needle is put in capitals once here; matches does the same to each row with the same
      // map, so both sides agree.
      if (layout_.search_ignores_case) map_bytes(upper_, *needle);
      std::string buffer;
      for (const uint32_t recno : restricted_)
        if (matches(table_.row(recno), *needle, buffer)) rows_.push_back(recno);
    }
  }
  // The old position may lie beyond the new, shorter list, so the first row becomes current.
  current_ = 0;
  can_choose_ = !rows_.empty();
  return can_choose_;
}

bool PickerModel::matches(const dbf::Row& row, std::string_view needle, std::string& buffer) const {
  for (const FieldRun& run : searched_) {
    std::string_view haystack;
    // A single field searched with its case can be read in place; other runs are assembled in
    // `buffer`, which is reused from row to row.
    if (run.size() == 1 && !layout_.search_ignores_case) {
      haystack = row.text(run.front());
    } else {
      buffer.clear();
      append_run(row, run, buffer);
      if (layout_.search_ignores_case) map_bytes(upper_, buffer);
      haystack = buffer;
    }
    // A match may span the joined fields of one run: codes "15" and "01" are found by "1501". It
    // can't span two runs, which are tested separately.
    if (haystack.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

std::string PickerModel::choose() const {
  if (rows_.empty()) return {};
  const dbf::Row row = table_.row(rows_[current_]);
  std::string text;
  for (size_t i = 0; i < returned_.size(); ++i) {
    if (i > 0) text += ';';
    // Items keep their padding here, unlike in cell, so the receiver has to trim them after
    // splitting at ';'.
    text += dbf::to_utf8(row.text(returned_[i]), table_.codepage());
  }
  return text;
}

}  // namespace vok::talvero
