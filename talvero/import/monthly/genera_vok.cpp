#include "talvero/import/monthly/genera_vok.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "register/encoders.h"
#include "talvero/import/monthly/month_reader.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/import/rules/append_behind.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/number_bytes.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 100;
constexpr uint32_t kBlockRows = 1 << 17;  // monthly records whose care records are held in memory at once

// The care table's fields, and the monthly fields they are copied from as they are.
struct CareFields {
  CareFields(const dbf::Table& vok, const MonthRecordFields& m)
      : plaza(vok.field("plaza")),
        fecha(vok.field("fecha")),
        edad(vok.field("edad")),
        cod_fina(vok.field("cod_fina")),
        cod_servsa(vok.field("cod_servsa")),
        ages(vok, edad, 0, 199) {
    const std::vector<std::pair<const char*, dbf::Field>> same = {
        {"cod_estab", m.key.cod_2000}, {"nom_lote", m.key.nom_lote}, {"num_pag", m.key.num_pag},
        {"num_reg", m.num_reg},        {"fichafam", m.fichafam},     {"dni", m.dni},
        {"cod_dpto", m.cod_dpto},      {"cod_prov", m.cod_prov},     {"cod_dist", m.cod_dist},
        {"sexo", m.sexo},              {"establec", m.establec},     {"servicio", m.servicio},
        {"cod_etni", m.et},            {"cod_turno", m.mt}};
    for (const auto& [name, from] : same) add(from, vok.field(name));
    const reg::SlotFields care_slots(vok);
    for (size_t k = 0; k < reg::kSlots; ++k) {
      add(m.slots[k].diagnost, care_slots[k].diagnost);
      add(m.slots[k].codigo, care_slots[k].codigo);
      add(m.slots[k].labconf, care_slots[k].labconf);
    }
    merge_runs();
  }

  // Bytes copied as stored, from a monthly record into a care record.
  struct Run {
    uint32_t from, to, length;
  };
  // A field whose type or width differs: its value is converted.
  struct Copy {
    dbf::Field from, to;
  };
  void add(const dbf::Field& from, const dbf::Field& to) {
    if (from.type == to.type && from.length == to.length && from.decimals == to.decimals)
      runs.push_back({from.offset, to.offset, from.length});
    else
      converted.push_back({from, to});
  }
  // Fields that follow one another in both records are copied as one run.
  void merge_runs() {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.from < b.from; });
    std::vector<Run> merged;
    for (const Run& r : runs) {
      if (!merged.empty() && merged.back().from + merged.back().length == r.from &&
          merged.back().to + merged.back().length == r.to)
        merged.back().length += r.length;
      else
        merged.push_back(r);
    }
    runs = std::move(merged);
  }
  std::vector<Run> runs;
  std::vector<Copy> converted;
  dbf::Field plaza, fecha, edad, cod_fina, cod_servsa;
  NumberBytes ages;  // edad: the valid encoded ages and the keyed ones
};

// `year_month` is the month's "YYYYMM", the dates of its valid records all begin with.
void fill_care_record(const CheckedRecord& r, const MonthRecordFields& m, const CareFields& f,
                      std::string_view year_month, dbf::RecordBuffer& out) {
  char* const record = out.bytes().data();
  for (const CareFields::Run& run : f.runs) std::memcpy(record + run.to, r.row.data() + run.from, run.length);
  for (const CareFields::Copy& c : f.converted) {
    if (c.to.type == dbf::type::Numeric)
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
  f.ages.set(out, static_cast<double>(r.activity_sheet ? r.row.integer(m.edad) : r.encoded_age));
  out.set_text(f.cod_fina, reg::financer_code(r.row.text(m.fi)));  // two characters: no allocation
}

// What one part of a block gives: its care records, end to end, and the records it read.
struct alignas(xbase::kPartAlignment) CarePart {
  dbf::RecordBuffer record;  // the record being laid out
  std::string rows;
  uint32_t read = 0;
};

}  // namespace

ImportedRows imported_rows(const MonthReplacement& care) {
  return {care.kept_rows(), care.rows() - care.kept_rows()};
}

MonthReplacement GeneraVok(Session& session, const ImportMonth& month, const MonthFiles& files,
                           dbf::Transaction& transaction) {
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement vok = replace_month(session, month, "vok", transaction);
  GeneraVok(session, month, files, vok, nullptr);
  return vok;
}

void GeneraVok(Session& session, const ImportMonth& month, const MonthFiles& files, MonthReplacement& vok,
               CareFollower* follower) {
  session.ui.status("Procesando los archivos de origen");
  const MonthReader reader(files, month, session.markers);
  const CareFields fields(vok.table(), reader.fields());
  session.ui.status("Generando VOK3");

  // The records of a block are checked and laid out in parts at once, then counted and
  // handed over in stored order, to be appended while the next block is worked out.
  const dbf::RecordBuffer blank = vok.table().blank_record();
  const std::string year_month = fmt::format("{:04}{:02}", month.year, month.month);
  std::vector<CarePart> parts(xbase::worker_count(), CarePart{blank});
  if (follower) follower->begin(parts.size());
  uint32_t read = 0;
  const uint32_t records = reader.records().record_count();
  AppendBehind appender(vok);
  for (uint32_t begin = 0; begin < records; begin += kBlockRows) {
    reader.scan_parts(begin, std::min(kBlockRows, records - begin), parts.size(),
                      [&](size_t part, const CheckedRecord& record) {
                        CarePart& p = parts[part];
                        ++p.read;
                        if (!record.valid()) return;
                        p.record.bytes() = blank.bytes();
                        fill_care_record(record, reader.fields(), fields, year_month, p.record);
                        p.rows += p.record.bytes();
                        if (follower) follower->follow(part, dbf::Row(p.record.bytes().data(), 0));
                      });
    for (CarePart& p : parts) {
      for (uint32_t n = (read / kProgressEvery + 1) * kProgressEvery; n <= read + p.read; n += kProgressEvery)
        session.ui.status(fmt::format("- Procesando VOK3: {:>8}  de {:>8} registros.", n, month.lregistros));
      read += p.read;
      appender.append(std::move(p.rows));
      p.rows = appender.spare();
      p.read = 0;
    }
    if (follower) follower->hand_over();
  }
  appender.finish();
  vok.finish();
}

}  // namespace vok::talvero
