/*
 * Loads the year-by-year mapping from a dose code to Form B columns and answers lookups in it.
 * read turns each undeleted record into a row, parse_columns expands its column text, and the
 * constructor then checks the rows against the eras and one another. Once an object exists its
 * rows don't change, so columns can rely on at most one row fitting a code and year.
 */
#include "talvero/reconciliation/qota_columnas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/dbf/compare.h"
#include "platform/dbf/table.h"
#include "platform/files/resolve.h"
#include "talvero/reconciliation/qota_jux.h"
#include "talvero/reports/immunization/formb/formb_rules.h"

namespace vok::talvero {
namespace {

[[noreturn]] void refuse(uint32_t row, const std::string& what) {
  throw QotaColumnsError(fmt::format("La tabla qota_columnas, fila {}: {}", row, what));
}

bool virtual_code(std::string_view code) {
  // Seven characters after "fco" make ten, the longest name a DBF field can have. The cast is
  // needed because isalnum is undefined for negative values, which accented bytes can be.
  return !code.empty() && code.size() <= 7 &&
         std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// "co" and three digits; 0 when the text is no column.
uint32_t column_of(std::string_view text) {
  // "co057" gives 57. "co000" gives 0 as well, so it is refused like any other word that names no
  // column.
  if (text.size() != 5 || !text.starts_with("co")) return 0;
  uint32_t n = 0;
  for (const char c : text.substr(2)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  return n;
}

}  // namespace

std::vector<uint32_t> QotaColumns::parse_columns(std::string_view text, uint32_t row) {
  std::vector<uint32_t> out;
  // An era whose form has no column of the vaccine says so in words, so that a row left blank
  // by mistake is still refused.
  if (dbf::trim(text) == kNotCounted) return out;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    // For the last word find gives npos, and min turns that into the end of the text.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    const size_t dash = word.find('-');
    const uint32_t first = column_of(word.substr(0, dash));
    const uint32_t last = dash == std::string_view::npos ? first : column_of(word.substr(dash + 1));
    // "co001-co003" gives 1, 2 and 3. An unreadable end of a range reads as 0, which is below
    // first, so this one test also catches it.
    if (first == 0 || last < first) refuse(row, fmt::format("\"{}\" no es una columna ni un rango de columnas", word));
    for (uint32_t c = first; c <= last; ++c) out.push_back(c);
    at = end;
  }
  // Reached with nothing read when the text is blank.
  if (out.empty()) refuse(row, "no nombra ninguna columna");
  return out;
}

QotaColumns::QotaColumns(std::vector<QotaColumnsRow> rows) : rows_(std::move(rows)) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const QotaColumnsRow& r = rows_[i];
    if (!virtual_code(r.codvirtual))
      refuse(r.row, fmt::format("el código \"{}\" no es de una a siete letras, cifras o \"_\"", r.codvirtual));
    if (r.desde > r.hasta) refuse(r.row, fmt::format("el año {} es posterior a {}", r.desde, r.hasta));
    const FormBEra era = formb_era(r.desde);
    // Each era is an unbroken run of years, so equal eras at both ends cover the years between.
    if (formb_era(r.hasta) != era) refuse(r.row, fmt::format("los años {} a {} son de dos formatos", r.desde, r.hasta));
    const uint32_t limit = formb_columns(era);
    for (const uint32_t c : r.columns)
      if (c < 1 || c > limit)
        refuse(r.row, fmt::format("la columna {} no está entre co001 y {}", formb_counter_name(c), formb_counter_name(limit)));
    for (size_t j = 0; j < i; ++j) {
      const QotaColumnsRow& o = rows_[j];
      // Two ranges meet when each starts no later than the other ends: 2014-2015 and 2015-2016
      // share 2015 and are refused. Otherwise columns would silently take the first.
      if (o.codvirtual == r.codvirtual && o.desde <= r.hasta && r.desde <= o.hasta)
        refuse(r.row, fmt::format("los años de {} se cruzan con los de la fila {}", r.codvirtual, o.row));
    }
  }
}

QotaColumns QotaColumns::read(const State& state) {
  const dbf::Table t = dbf::Table::open(files::resolve(state._pathdatos / qota_jux::kQotaColumnas), dbf::Access::ReadOnly);
  const dbf::Field desde = t.field("desde"), hasta = t.field("hasta"), codvirtual = t.field("codvirtual"),
                   columnas = t.field("columnas");
  std::vector<QotaColumnsRow> rows;
  uint32_t number = 0;
  for (uint32_t r = 0; r < t.record_count(); ++r) {
    const dbf::Row row = t.row(r);
    if (row.deleted()) continue;
    // Deleted records are not counted, so the number in a message can be lower than the record's
    // position in the file.
    ++number;
    // Column text is parsed while reading, so a mistake in it is reported before a wrong year in
    // an earlier row.
    rows.push_back({number, static_cast<int>(row.integer(desde)), static_cast<int>(row.integer(hasta)),
                    std::string(dbf::trim(row.raw(codvirtual))), parse_columns(dbf::trim(row.raw(columnas)), number)});
  }
  return QotaColumns(std::move(rows));
}

// The reference points into rows_ and is good only while this object lives.
const std::vector<uint32_t>& QotaColumns::columns(std::string_view codvirtual, int year) const {
  for (const QotaColumnsRow& r : rows_)
    if (r.codvirtual == codvirtual && r.desde <= year && year <= r.hasta) return r.columns;
  throw QotaColumnsError(
      fmt::format("La tabla qota_columnas no tiene las columnas de {} para el año {}", codvirtual, year));
}

}  // namespace vok::talvero
