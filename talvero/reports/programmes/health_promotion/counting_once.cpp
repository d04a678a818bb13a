#include "talvero/reports/programmes/health_promotion/counting_once.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/dbf/compare.h"

namespace vok::talvero::health_promotion {
namespace {

// The whole number written in `digits`, leading zeros dropped ("03" 3).
int64_t number_in(std::string_view digits) {
  int64_t n = 0;
  for (const char c : digits)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

}  // namespace

KeyFields::KeyFields(const dbf::Table& table)
    : cod_estab_(table.field("cod_estab")),
      plaza_(table.field("plaza")),
      fecha_(table.field("fecha")),
      cod_turno_(table.field("cod_turno")),
      dni_(table.field("dni")),
      edad_(table.field("edad")) {}

int person_type(std::string_view dni) {
  const std::string_view trimmed = dbf::trim(dni);
  if (dni.find("SD") != std::string_view::npos || trimmed.starts_with("PER5C01")) return 2;
  if (trimmed.starts_with("PER5") || trimmed.empty()) return 0;
  return 1;
}

void KeyFields::read(const dbf::Row& row, RecordKeys& keys) const {
  const std::string_view fecha = row.raw(fecha_);  // "YYYYMMDD"
  const std::string_view dni = row.text(dni_);
  keys.identificador.assign(row.text(cod_estab_));
  fmt::format_to(std::back_inserter(keys.identificador), ";{};{};{};{};{}", row.text(plaza_),
                 number_in(fecha.substr(0, 4)), number_in(fecha.substr(4, 2)), number_in(fecha.substr(6, 2)),
                 row.text(cod_turno_));
  keys.id_cod_estab.assign(row.text(cod_estab_));
  keys.id_dni.clear();
  keys.id_sin_documento.clear();
  const std::string_view trimmed = dbf::trim(dni);
  const bool without = trimmed.empty() || dni.find("SD") != std::string_view::npos || trimmed.starts_with("PER5C01");
  keys.tipo_doc = person_type(dni);
  if (keys.tipo_doc == 1) {
    keys.id_dni = keys.identificador;
    keys.id_dni.push_back(';');
    keys.id_dni.append(dni);
  } else if (without) {
    fmt::format_to(std::back_inserter(keys.id_sin_documento), "{};{};{}", keys.identificador, row.integer(edad_), dni);
  }
}

void OnceKey::assign(char kind, std::string_view key, int64_t activity, int64_t index) {
  text.assign(1, kind);
  text.append(dbf::trim_right(key));
  fmt::format_to(std::back_inserter(text), "\x1f{}\x1f{}", activity, index);
  hash = std::hash<std::string>{}(text);
}

void CountingOnce::session(OnceKey&& key, int64_t activity) {
  if (activity < 0 || activity >= static_cast<int64_t>(session_count_.size()))
    throw std::logic_error(fmt::format("activity {} lies outside 0 to 999", activity));
  if (sessions_.insert(std::move(key)).second) ++session_count_[static_cast<size_t>(activity)];
}

bool CountingOnce::first(OnceKey&& key) { return keys_.insert(std::move(key)).second; }

size_t CountingOnce::sessions(int64_t activity) const {
  return activity < 0 || activity >= static_cast<int64_t>(session_count_.size())
             ? 0
             : session_count_[static_cast<size_t>(activity)];
}

}  // namespace vok::talvero::health_promotion
