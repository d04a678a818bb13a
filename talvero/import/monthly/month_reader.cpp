#include "talvero/import/monthly/month_reader.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/dbf/compare.h"
#include "register/encoders.h"

namespace vok::talvero {
namespace {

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
      slots(t) {}

MonthReader::MonthReader(const MonthFiles& files, const ImportMonth& month)
    : marker_(files),
      pages_(dbf::Table::open(files.vok1, dbf::Access::Shared)),
      records_(dbf::Table::open(files.voka, dbf::Access::Shared)),
      fields_(records_),
      page_index_(pages_),
      page_rows_(pages_.rows_bytes(0, pages_.record_count())),
      plaza_(pages_.field("plaza")),
      cod_servsa_(pages_.field("cod_servsa")),
      year_(month.year),
      month_(month.month) {
  const PageIndex::KeyFields& k = fields_.key;
  key_begin_ = std::min({k.cod_2000.offset, k.ano.offset, k.mes.offset, k.nom_lote.offset, k.num_pag.offset});
  for (const dbf::Field& f : {k.cod_2000, k.ano, k.mes, k.nom_lote, k.num_pag})
    key_end_ = std::max<size_t>(key_end_, f.offset + f.length);
}

CheckedRecord MonthReader::check(const dbf::Row& row, Join& join) const {
  CheckedRecord c{row};
  const std::string_view key_bytes(row.data() + key_begin_, key_end_ - key_begin_);
  if (join.key_bytes.empty() || key_bytes != join.key_bytes) {
    join.key_bytes.assign(key_bytes);
    join.page = page_index_.find(fields_.key.key(row));
  }
  if (join.page) {
    const dbf::Row page_row(page_rows_.data() + static_cast<size_t>(*join.page) * pages_.record_length(), *join.page);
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
