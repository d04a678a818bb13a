/*
 * Writes the register's tables for tests from short text descriptions. Month and per-year tables
 * go through write_lines, which lays each line over a set of defaults, so a test names just the
 * fields it cares about; catalogs go through write_table, which takes values in field order. Both
 * hand a fill function to write_records, which creates the file, builds the records and appends
 * them together. The month tables start with a closed marker byte, ready for code that marks them
 * open.
 */
#include "tests/support/register_builder.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "register/marker.h"
#include "register/tables.h"
#include "tests/support/line_format.h"

namespace vok::fixtures {
namespace {

namespace fs = std::filesystem;

// ano and mes are added by write_month_laid_out. The values of cod_2000, nom_lote and num_pag
// equal those in kVok1Defaults, so a record and a page that say nothing else agree on them; change
// them together.
constexpr std::string_view kVokaDefaults =
    "cod_2000=000006208 nom_lote=001 num_pag=1 dia=1 fichafam=HC0001 cod_dpto=15 cod_prov=01 cod_dist=01 "
    "edad=30 tip_edad=A sexo=F establec=N servicio=N mt=M fi=1 et=80";
constexpr std::string_view kVok1Defaults =
    "cod_2000=000006208 nom_lote=001 num_pag=1 plaza=12345678901 cod_servsa=301101 mt=M";
// Goes into each of the three kinds of per-year table, so a field named here must exist in all of
// their layouts or the first line written throws.
constexpr std::string_view kYearCommonDefaults =
    "cod_estab=000006208 plaza=12345678901 sexo=F edad=130 cod_servsa=301101 cod_fina=01 cod_etni=80";
constexpr std::string_view kVokYearDefaults =
    "nom_lote=001 num_pag=1 fichafam=HC0001 cod_dpto=15 cod_prov=01 cod_dist=01 establec=N servicio=N "
    "cod_turno=M";
constexpr std::string_view kCodYearDefaults = "diagnost=D cod_posi=1";
constexpr std::string_view kForYearDefaults = "repo_valor=1";

// Which defaults a table's lines start from, and whether lines are numbered into num_reg.
struct LineDefaults {
  // Owned text, because it is put together for each call from the period and the constants.
  std::string pairs;
  bool number_lines = false;
};

// Creates the table and appends one record per description: fill(table, record, i)
// describes record i. A mistake names the file and the description (`texts[i]`).
template <class Fill>
void write_records(const fs::path& path, const std::vector<dbf::FieldDef>& fields, const dbf::CreateOptions& options,
                   const std::vector<std::string_view>& texts, Fill&& fill) {
  // The file exists from here on, so a mistake in a description leaves a table without records
  // behind.
  dbf::Table table = dbf::Table::create(path, fields, options);
  std::vector<dbf::RecordBuffer> records;
  records.reserve(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    dbf::RecordBuffer record = table.blank_record();
    try {
      fill(table, record, i);
    } catch (const std::invalid_argument& e) {
      // Gives, for example, voka0319.dbf: no field 'x' in "x=1". Other exceptions pass through
      // unchanged.
      throw std::invalid_argument(fmt::format("{}: {} in \"{}\"", path.filename().string(), e.what(), texts[i]));
    }
    records.push_back(std::move(record));
  }
  // Reached after every description has been read, so a mistake in the last one keeps the earlier
  // ones out of the file too.
  table.append_all(records);
  table.flush();
}

// Writes a table of field=value lines over `defaults`, numbering num_reg when asked.
void write_lines(const fs::path& path, const std::vector<dbf::FieldDef>& fields, const dbf::CreateOptions& options,
                 const LineDefaults& defaults, const std::vector<Line>& lines) {
  // Views into the texts of `lines`, which outlive the call below; they are used for error
  // messages.
  std::vector<std::string_view> texts;
  for (const Line& line : lines) texts.push_back(line.fields);
  write_records(path, fields, options, texts, [&](const dbf::Table& table, dbf::RecordBuffer& record, size_t i) {
    // Later steps overwrite earlier ones: defaults, then the number, then the slots, then the
    // line's own fields.
    apply_pairs(table, record, defaults.pairs);
    // Past 99 lines, a sheet's most, the numbering starts over; a line's own num_reg, applied
    // after, keeps its value.
    if (defaults.number_lines) set_from_text(table, record, "num_reg", std::to_string(i % 99 + 1));
    // Before the line's own fields, so a test can give a slot and still replace one part of it,
    // say with codigo1=.
    apply_slots(table, record, lines[i].slots);
    apply_pairs(table, record, lines[i].fields);
  });
}

// For 2019 the date is fecha=2019-01-01. The year is padded to four digits because read_date
// demands exactly four, and the blank at the end keeps the date apart from the pairs appended
// next.
std::string year_defaults(const std::string& kind, int year) {
  std::string pairs = fmt::format("{} fecha={:04}-01-01 ", kYearCommonDefaults, year);
  if (kind == "vok") return pairs.append(kVokYearDefaults);
  if (kind == "cod") return pairs.append(kCodYearDefaults);
  if (kind == "for") return pairs.append(kForYearDefaults);
  throw std::invalid_argument("no per-year table of kind '" + kind + "'");
}

// Accepts the same kinds as year_defaults; a new kind has to be added to both.
const std::vector<dbf::FieldDef>& year_fields(const std::string& kind) {
  if (kind == "vok") return reg::vok_year_fields();
  if (kind == "cod") return reg::cod_year_fields();
  if (kind == "for") return reg::for_year_fields();
  throw std::invalid_argument("no per-year table of kind '" + kind + "'");
}

}  // namespace

Line rec(std::string_view fields, std::vector<std::string> slots) {
  return Line{std::string(fields), std::move(slots)};
}

Line page(std::string_view fields) { return Line{std::string(fields), {}}; }

// The version byte is the table's marker, so it has to be the closed value that belongs to the
// chosen format.
dbf::CreateOptions month_table_options(MonthLayout layout) {
  dbf::CreateOptions options;
  options.codepage = dbf::Codepage::CP1252;
  if (layout == MonthLayout::FoxPro) {
    options.format = dbf::Format::FoxPro;
    options.version_byte = reg::kMarkerClosedFoxPro;
  } else {
    options.format = dbf::Format::DBase3;
    options.version_byte = reg::kMarkerClosedDbase;
  }
  return options;
}

MonthFiles write_month(const fs::path& dir, int year, int month, const std::vector<Line>& records,
                       const std::vector<Line>& pages, MonthLayout layout) {
  return write_month_laid_out(dir, year, month, records, pages, reg::voka_fields(), reg::vok1_fields(), layout);
}

// A layout may lack or narrow a field that the defaults set, provided its list of lines is empty;
// with a line to write, set_from_text would throw.
MonthFiles write_month_laid_out(const fs::path& dir, int year, int month, const std::vector<Line>& records,
                                const std::vector<Line>& pages, const std::vector<dbf::FieldDef>& record_fields,
                                const std::vector<dbf::FieldDef>& page_fields, MonthLayout layout) {
  // The file name functions take the month first, while this function takes the year first.
  const MonthFiles files{dir / reg::voka_file_name(month, year), dir / reg::vok1_file_name(month, year)};
  const std::string period = fmt::format("ano={} mes={} ", year, month);
  const dbf::CreateOptions options = month_table_options(layout);
  // Records are numbered into num_reg, pages are not. The period comes first in the defaults, so a
  // line's own ano or mes still wins.
  write_lines(files.voka, record_fields, options, {period + std::string(kVokaDefaults), true}, records);
  write_lines(files.vok1, page_fields, options, {period + std::string(kVok1Defaults), false}, pages);
  return files;
}

// A name that isn't in the layout leaves the list unchanged, without an error.
std::vector<dbf::FieldDef> voka_fields_renamed(std::string_view name, std::string_view to) {
  std::vector<dbf::FieldDef> fields = reg::voka_fields();
  for (dbf::FieldDef& f : fields)
    if (f.name == name) f.name = std::string(to);
  return fields;
}

std::vector<dbf::FieldDef> voka_fields_swapped(std::string_view a, std::string_view b) {
  std::vector<dbf::FieldDef> fields = reg::voka_fields();
  const auto at = [&](std::string_view name) {
    return std::find_if(fields.begin(), fields.end(), [&](const dbf::FieldDef& f) { return f.name == name; });
  };
  // Exchanges whole definitions, so each name keeps its type and width and just the positions
  // change. Both names must be in the layout, as the iterators aren't checked.
  std::iter_swap(at(a), at(b));
  return fields;
}

fs::path write_catalog(const fs::path& dir, const std::string& name, const std::vector<std::string>& rows) {
  const std::vector<dbf::FieldDef>* fields = nullptr;
  try {
    fields = &reg::register_catalog_fields(name);
  } catch (const std::out_of_range&) {
    // Turned into the exception type used for other mistakes in a description, with the wrong name
    // in it.
    throw std::invalid_argument("no register catalog named '" + name + "'");
  }
  const fs::path path = dir / (name + ".dbf");
  write_table(path, *fields, rows);
  return path;
}

// A row may have fewer values than there are fields, and the rest stay as blank_record made them.
// A closing bar counts as one more value: "A|B|" is three, too many for a table of two fields.
void write_table(const fs::path& path, const std::vector<dbf::FieldDef>& fields, const std::vector<std::string>& rows) {
  const std::vector<std::string_view> texts(rows.begin(), rows.end());
  write_records(path, fields, {}, texts, [&](const dbf::Table& table, dbf::RecordBuffer& record, size_t i) {
    const std::vector<std::string> values = split_row(rows[i]);
    if (values.size() > fields.size()) {
      throw std::invalid_argument(fmt::format("{} values for {} fields", values.size(), fields.size()));
    }
    for (size_t k = 0; k < values.size(); ++k) set_from_text(table, record, fields[k].name, values[k]);
  });
}

fs::path write_year_table(const fs::path& dir, const std::string& kind, int year, const std::vector<Line>& rows) {
  const fs::path path = dir / reg::year_table_file_name(kind, year);
  // Of the three kinds, vok alone has its lines numbered into num_reg.
  write_lines(path, year_fields(kind), {}, {year_defaults(kind, year), kind == "vok"}, rows);
  return path;
}

void write_year_templates(const fs::path& dir) {
  for (const std::string kind : {"vok", "cod", "for"}) {
    // Creates each template with its fields and no records; the table object is gone at the end of
    // the statement, so none stays open.
    dbf::Table::create(dir / reg::year_template_file_name(kind), year_fields(kind)).flush();
  }
}

}  // namespace vok::fixtures
