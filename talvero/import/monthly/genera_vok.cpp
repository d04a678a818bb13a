#include "talvero/import/monthly/genera_vok.h"

#include <fmt/format.h>

#include <vector>

#include "register/encoders.h"
#include "talvero/import/monthly/month_reader.h"
#include "talvero/import/rules/month_replacement.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 100;

// The care table's fields, and the monthly fields they are copied from as they are.
struct CareFields {
  CareFields(const dbf::Table& vok, const MonthRecordFields& m)
      : plaza(vok.field("plaza")),
        fecha(vok.field("fecha")),
        edad(vok.field("edad")),
        cod_fina(vok.field("cod_fina")),
        cod_servsa(vok.field("cod_servsa")) {
    const std::vector<std::pair<const char*, dbf::Field>> same = {
        {"cod_estab", m.key.cod_2000}, {"nom_lote", m.key.nom_lote}, {"num_pag", m.key.num_pag},
        {"num_reg", m.num_reg},        {"fichafam", m.fichafam},     {"dni", m.dni},
        {"cod_dpto", m.cod_dpto},      {"cod_prov", m.cod_prov},     {"cod_dist", m.cod_dist},
        {"sexo", m.sexo},              {"establec", m.establec},     {"servicio", m.servicio},
        {"cod_etni", m.et},            {"cod_turno", m.mt}};
    for (const auto& [name, from] : same) add(from, vok.field(name));
    for (size_t k = 0; k < 6; ++k) {
      add(m.diagnost[k], vok.field(fmt::format("diagnost{}", k + 1)));
      add(m.codigo[k], vok.field(fmt::format("codigo{}", k + 1)));
      add(m.labconf[k], vok.field(fmt::format("labconf{}", k + 1)));
    }
  }

  struct Copy {
    dbf::Field from, to;
    bool as_stored;  // same type and width: the bytes are copied
  };
  void add(const dbf::Field& from, const dbf::Field& to) {
    copied.push_back({from, to, from.type == to.type && from.length == to.length && from.decimals == to.decimals});
  }
  std::vector<Copy> copied;
  dbf::Field plaza, fecha, edad, cod_fina, cod_servsa;
};

// `year_month` is the month's "YYYYMM", the dates of its valid records all begin with.
void fill_care_record(const CheckedRecord& r, const MonthRecordFields& m, const CareFields& f,
                      std::string_view year_month, dbf::RecordBuffer& out) {
  for (const CareFields::Copy& c : f.copied) {
    if (c.as_stored)
      out.set_raw(c.to, r.row.raw(c.from));
    else if (c.to.type == dbf::type::Numeric)
      out.set_integer(c.to, r.row.integer(c.from));
    else
      out.set_text(c.to, r.row.text(c.from));
  }
  out.set_text(f.plaza, r.plaza);
  out.set_text(f.cod_servsa, r.cod_servsa);
  const auto dia = static_cast<int>(r.row.integer(m.dia));
  const char fecha[8] = {year_month[0], year_month[1], year_month[2],  year_month[3], year_month[4],
                         year_month[5], static_cast<char>('0' + dia / 10), static_cast<char>('0' + dia % 10)};
  out.set_raw(f.fecha, {fecha, sizeof fecha});
  // An activity sheet keeps the age as keyed.
  out.set_integer(f.edad, r.activity_sheet ? r.row.integer(m.edad) : r.encoded_age);
  out.set_text(f.cod_fina, reg::financer_code(r.row.text(m.fi)));  // two characters: no allocation
}

}  // namespace

ImportedRows GeneraVok(Session& session, const ImportMonth& month, const MonthFiles& files) {
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement vok = replace_month(session, month, "vok");
  session.ui.status("Procesando los archivos de origen");
  const MonthReader reader(files, month);
  const CareFields fields(vok.table(), reader.fields());
  session.ui.status("Generando VOK3");

  const dbf::RecordBuffer blank = vok.table().blank_record();
  dbf::RecordBuffer out = blank;
  const std::string year_month = fmt::format("{:04}{:02}", month.year, month.month);
  uint32_t read = 0;
  uint32_t written = 0;
  reader.scan([&](const CheckedRecord& record) {
    if (++read % kProgressEvery == 0)
      session.ui.status(fmt::format("- Procesando VOK3: {:>8}  de {:>8} registros.", read, month.lregistros));
    if (!record.valid()) return;
    out.bytes() = blank.bytes();
    fill_care_record(record, reader.fields(), fields, year_month, out);
    vok.append(out);
    ++written;
  });
  vok.commit();
  return {vok.kept_rows(), written};
}

}  // namespace vok::talvero
