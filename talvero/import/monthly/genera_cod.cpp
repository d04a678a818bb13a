#include "talvero/import/monthly/genera_cod.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/dbf/compare.h"
#include "register/care_record.h"
#include "register/encoders.h"
#include "platform/xbase/parallel_parts.h"
#include "talvero/import/rules/append_behind.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/import/rules/number_bytes.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 2000;
constexpr uint32_t kBlockRows = 1 << 17;  // care records whose diagnosis rows are held in memory at once
// A slot's type, code and lab value as stored, for the test of a repeated slot.
bool same_slot(const dbf::Row& row, const reg::Slot& a, const reg::Slot& b) {
  return row.raw(a.diagnost) == row.raw(b.diagnost) && row.raw(a.codigo) == row.raw(b.codigo) &&
         row.raw(a.labconf) == row.raw(b.labconf);
}

struct DiagnosisFields {
  DiagnosisFields(const dbf::Table& vok, const dbf::Table& cod)
      : slots(vok),
        edad(vok.field("edad")),
        sexo(vok.field("sexo")),
        diagnost(cod.field("diagnost")),
        codigo(cod.field("codigo")),
        labconf(cod.field("labconf")),
        cod_posi(cod.field("cod_posi")),
        positions(cod, cod_posi, 1, static_cast<int>(reg::kSlots)) {
    for (const char* name : {"cod_estab", "plaza", "fecha", "sexo", "edad", "cod_servsa", "cod_fina", "cod_etni"}) {
      const Copy c{vok.field(name), cod.field(name)};
      if (c.from.type != c.to.type || c.from.length != c.to.length)
        throw dbf::TableError(vok.path(), fmt::format("its field {} differs from the diagnosis table's", name));
      copied.push_back(c);
    }
  }

  struct Copy {
    dbf::Field from, to;
  };
  std::vector<Copy> copied;  // the care record's fields every diagnosis row carries
  reg::SlotFields slots;
  dbf::Field edad, sexo;                               // of the care table
  dbf::Field diagnost, codigo, labconf, cod_posi;      // of the diagnosis table
  NumberBytes positions;                               // cod_posi 1 to 6
};

// Adds the record's diagnosis rows to `rows`, end to end, laying each out in `out`.
void add_diagnoses(const dbf::Row& row, const DiagnosisFields& f, dbf::RecordBuffer& out, std::string& rows) {
  if (row.integer(f.edad) == 0) return;
  const std::string_view sexo = row.text(f.sexo);
  if (!dbf::equal_exact(sexo, "F") && !dbf::equal_exact(sexo, "M")) return;
  for (size_t k = 0; k < reg::kSlots; ++k) {
    const reg::Slot& slot = f.slots[k];
    // The cheap tests first: most slots are empty or of another type.
    if (!dbf::equal_exact(row.text(slot.diagnost), reg::kDiagnosisDefinitive) || dbf::is_blank(row.text(slot.codigo)))
      continue;
    bool repeated = false;
    for (size_t j = 0; j < k && !repeated; ++j) repeated = same_slot(row, slot, f.slots[j]);
    if (repeated) continue;
    for (const DiagnosisFields::Copy& c : f.copied) out.set_raw(c.to, row.raw(c.from));
    out.set_text(f.diagnost, row.text(slot.diagnost));
    out.set_text(f.codigo, row.text(slot.codigo));
    out.set_text(f.labconf, row.text(slot.labconf));
    f.positions.set(out, static_cast<double>(k + 1));
    rows += out.bytes();
  }
}

// What one part of a block gives: its diagnosis rows, end to end, and the care records
// of the month it read.
struct alignas(xbase::kPartAlignment) DiagnosisPart {
  dbf::RecordBuffer record;  // the row being laid out; every field of it is written
  std::string rows;
  uint32_t done = 0;
};

}  // namespace

MonthReplacement GeneraCod(Session& session, const ImportMonth& month, const dbf::Table& vok,
                           const ImportedRows& care, dbf::Transaction& transaction) {
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement cod = replace_month(session, month, "cod", transaction);
  session.ui.status("Procesando los archivos de origen");
  session.ui.status("Generando el Cod");
  const DiagnosisFields fields(vok, cod.table());
  // The care records of a block are split into parts that run at once; their rows are
  // handed over, and the records counted, in stored order, to be appended while the next
  // block is worked out.
  const DatedInMonth in_month(vok, month.year, month.month);
  std::vector<DiagnosisPart> parts(xbase::worker_count(), DiagnosisPart{cod.table().blank_record()});
  const uint32_t end = care.first + care.count;
  const std::string_view stored = vok.rows_bytes(care.first, end > care.first ? end - care.first : 0);
  const size_t length = vok.record_length();
  uint32_t done = 0;
  AppendBehind appender(cod);
  for (uint32_t begin = care.first; begin < end; begin += kBlockRows) {
    const uint32_t count = std::min(kBlockRows, end - begin);
    xbase::run_parts(parts.size(), [&](size_t part) {
      DiagnosisPart& p = parts[part];
      for (size_t i = xbase::part_begin(part, parts.size(), count), last = xbase::part_begin(part + 1, parts.size(), count); i < last;
           ++i) {
        const dbf::Row row(stored.data() + (begin - care.first + i) * length, static_cast<uint32_t>(begin + i));
        if (row.deleted() || !in_month(row)) continue;
        ++p.done;
        add_diagnoses(row, fields, p.record, p.rows);
      }
    });
    for (DiagnosisPart& p : parts) {
      for (uint32_t n = (done / kProgressEvery + 1) * kProgressEvery; n <= done + p.done; n += kProgressEvery)
        session.ui.status(fmt::format("- Procesando COD3: {:>8}. de {:>8} registros.", n, month.lregistros));
      done += p.done;
      appender.append(std::move(p.rows));
      p.rows = appender.spare();
      p.done = 0;
    }
  }
  appender.finish();
  cod.finish();
  return cod;
}

}  // namespace vok::talvero
