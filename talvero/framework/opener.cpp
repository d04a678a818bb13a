/*
 * Opens tables by logical name in fixed work areas of session.areas. opendbf lowercases the name
 * and then takes one of two paths: a year table is found under _pathanno by the year in which the
 * period starts, a catalog through a constant list that gives its area and whether it has an
 * index. AbrirBD builds on opendbf and depends on its order of steps: tables first, then the
 * relations, then the filter that reads through them, then the move to the first passing row.
 * CerrarBD closes that same set.
 */
#include "talvero/framework/opener.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/files/resolve.h"
#include "register/tables.h"
#include "talvero/framework/record_filter.h"

namespace vok::talvero {
namespace {

namespace fs = std::filesystem;

struct LogicalTable {
  std::string_view name;
  int area;
  bool indexed;
};

// Names must be lower case here: opendbf lowercases its argument and find_catalog compares
// exactly.
constexpr std::array<LogicalTable, 24> kCatalogs = {{
    {"disa", 3, true},      {"red", 4, true},       {"microred", 5, true},  {"establec", 6, true},
    {"dpto", 7, true},      {"prov", 8, true},      {"dist", 9, true},      {"transm", 10, false},
    {"capitulo", 11, true}, {"grupo", 12, true},    {"categori", 13, true}, {"tabdiag", 14, true},
    {"mstrpers", 16, true}, {"tablaups", 17, true}, {"profesio", 18, true}, {"etnias", 19, true},
    {"financia", 20, true}, {"tabetnia", 21, true}, {"etareo", 22, true},   {"tabvar", 23, true},
    {"reporte", 31, false}, {"grup_000", 32, true}, {"item_000", 33, false}, {"establec3", 34, false},
}};

constexpr std::array<std::string_view, 3> kYearTables = {"vok", "cod", "for"};

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower takes only unsigned char values or EOF; a plain char above 127 may be negative, hence
  // the parameter type.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_year_table(std::string_view name) { return std::ranges::find(kYearTables, name) != kYearTables.end(); }

const LogicalTable* find_catalog(std::string_view name) {
  const auto it = std::ranges::find(kCatalogs, name, &LogicalTable::name);
  return it == kCatalogs.end() ? nullptr : &*it;
}

// The year table of the period-start year; false (with the status text) when it was
// never imported.
bool open_year_table(Session& session, const std::string& kind) {
  // Only the start of the period picks the file: a period from December 2019 to January 2020 opens
  // the 2019 table alone.
  const int year = session.state.settings._vmfechaini.year();
  const fs::path path = files::resolve(session.state._pathanno / reg::year_table_file_name(kind, year));
  std::error_code error;
  // With the error code exists() reports failure as false, so a path that cannot be examined also
  // counts as a year not imported.
  if (!fs::exists(path, error)) {
    session.ui.status(fmt::format("El Año {:04}, no ha sido importado ni procesado", year));
    session.ended_early = true;
    return false;
  }
  session.areas.open(kLadataArea, path, kLadata, dbf::Access::Shared);
  return true;
}

}  // namespace

xbase::WorkArea& open_catalog(Session& session, int area, std::string_view name, bool indexed) {
  const std::string file(name);
  const fs::path& datos = session.state._pathdatos;
  std::optional<xbase::OrderSource> order;
  if (indexed) order = xbase::OrderSource::load(files::resolve(datos / (file + ".idx")));
  return session.areas.open(area, files::resolve(datos / (file + ".dbf")), name, dbf::Access::Shared, order);
}

bool opendbf(Session& session, std::string_view ltabla) {
  const std::string name = lower(ltabla);
  if (is_year_table(name)) return open_year_table(session, name);
  const LogicalTable* catalog = find_catalog(name);
  if (catalog == nullptr) return false;
  open_catalog(session, catalog->area, catalog->name, catalog->indexed);
  return true;
}

bool AbrirBD(Session& session, std::string_view lbd) {
  // Checked before opendbf, which would accept a catalog name as well and open that instead of
  // ladata.
  if (!is_year_table(lower(lbd)))
    throw std::invalid_argument(fmt::format("AbrirBD: '{}' is not a year table (vok, cod or for)", lbd));
  if (!opendbf(session, lbd)) return false;
  // The results need no check: all three names are in kCatalogs, so opendbf returns true or
  // throws.
  for (const std::string_view catalog : {"establec", "tabetnia", "mstrpers"}) opendbf(session, catalog);

  xbase::WorkAreas& areas = session.areas;
  xbase::WorkArea& ladata = areas.area(kLadataArea);
  ladata.relate(areas.area("establec"), "cod_estab");
  ladata.relate(areas.area("mstrpers"), "plaza");
  ladata.relate(areas.area("tabetnia"), "cod_etni");
  // FilterCad fetches the three catalogs by alias, so they must be open by now; go_top follows the
  // filter so that it stops on a row that passes.
  ladata.set_filter(FilterCad(session));
  ladata.go_top();
  // Opening the catalogs moved the selection to the last of them, mstrpers.
  areas.select(kLadataArea);
  return true;
}

void CerrarBD(Session& session) {
  constexpr std::array<std::string_view, 4> kOrder = {"mstrpers", "tabetnia", "establec", kLadata};
  // A full pass of checks before the first close keeps a failure from leaving the set half closed.
  for (const std::string_view alias : kOrder)
    if (!session.areas.area_of(alias))
      throw std::logic_error(fmt::format("CerrarBD: the table {} is not open", alias));
  for (const std::string_view alias : kOrder) session.areas.close(alias);
}

}  // namespace vok::talvero
