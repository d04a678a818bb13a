#include "talvero/import/monthly/month_reader.h"

#include <fmt/format.h>

#include "platform/dbf/compare.h"
#include "register/encoders.h"

namespace vok::talvero {
namespace {

std::array<dbf::Field, 6> slot_fields(const dbf::Table& table, const char* prefix) {
  std::array<dbf::Field, 6> f;
  for (size_t k = 0; k < f.size(); ++k) f[k] = table.field(fmt::format("{}{}", prefix, k + 1));
  return f;
}

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

MonthRecordFields::MonthRecordFields(const dbf::Table& t)
    : key(t),
      num_reg(t.field("num_reg")),
      dia(t.field("dia")),
      fichafam(t.field("fichafam")),
      cod_dpto(t.field("cod_dpto")),
      cod_prov(t.field("cod_prov")),
      cod_dist(t.field("cod_dist")),
      edad(t.field("edad")),
      tip_edad(t.field("tip_edad")),
      sexo(t.field("sexo")),
      establec(t.field("establec")),
      servicio(t.field("servicio")),
      mt(t.field("mt")),
      dni(t.field("dni")),
      fi(t.field("fi")),
      et(t.field("et")),
      diagnost(slot_fields(t, "diagnost")),
      codigo(slot_fields(t, "codigo")),
      labconf(slot_fields(t, "labconf")) {}

MonthReader::MonthReader(const MonthFiles& files, const ImportMonth& month)
    : marker_(files),
      pages_(dbf::Table::open(files.vok1, dbf::Access::Shared)),
      records_(dbf::Table::open(files.voka, dbf::Access::Shared)),
      fields_(records_),
      page_index_(pages_),
      plaza_(pages_.field("plaza")),
      cod_servsa_(pages_.field("cod_servsa")),
      year_(month.year),
      month_(month.month) {}

CheckedRecord MonthReader::check(const dbf::Row& row) const {
  CheckedRecord c{row};
  const reg::PageKey key = fields_.key.key(row);
  if (key != last_key_) {
    last_key_ = key;
    last_page_ = page_index_.find(key);
  }
  if (last_page_) {
    const dbf::Row page_row = pages_.row(*last_page_);
    c.plaza = page_row.text(plaza_);
    c.cod_servsa = page_row.text(cod_servsa_);
  }
  c.staff_error = blank(c.plaza);

  const auto dia = static_cast<int>(row.integer(fields_.dia));
  const auto mes = static_cast<int>(row.integer(fields_.key.mes));
  const auto ano = static_cast<int>(row.integer(fields_.key.ano));
  // A record dated outside the month would be appended again by every import of the
  // month, since the replacement removes only the month's rows: it is refused instead.
  c.date_error = reg::record_date(dia, mes, ano).empty() || ano != year_ || mes != month_;

  c.encoded_age = reg::encoded_age(static_cast<int>(row.integer(fields_.edad)), row.text(fields_.tip_edad));
  c.activity_sheet = reg::is_activity_sheet(row.text(fields_.fichafam));
  if (!c.activity_sheet) {
    c.age_error = !reg::valid_encoded_age(c.encoded_age);
    c.other_errors = int{blank(row.text(fields_.fi))} + int{blank(row.text(fields_.et))} +
                     int{!reg::is_condition_code(row.text(fields_.establec))} +
                     int{!reg::is_condition_code(row.text(fields_.servicio))};
  }
  return c;
}

}  // namespace vok::talvero
