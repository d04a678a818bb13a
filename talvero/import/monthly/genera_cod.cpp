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

// What one part of a block gives: its diagnosis rows, end to end, and the care records
// of the month it read.
struct alignas(xbase::kPartAlignment) DiagnosisPart {
  dbf::RecordBuffer record;  // the row being laid out; every field of it is written
  std::string rows;
  uint32_t done = 0;
};

}  // namespace

DiagnosisRows::DiagnosisRows(const dbf::Table& care, const dbf::Table& cod)
    : slots_(care),
      edad_(care.field("edad")),
      sexo_(care.field("sexo")),
      diagnost_(cod.field("diagnost")),
      codigo_(cod.field("codigo")),
      labconf_(cod.field("labconf")),
      cod_posi_(cod.field("cod_posi")),
      positions_(cod, cod_posi_, 1, static_cast<int>(reg::kSlots)) {
  for (const char* name : {"cod_estab", "plaza", "fecha", "sexo", "edad", "cod_servsa", "cod_fina", "cod_etni"}) {
    const Copy c{care.field(name), cod.field(name)};
    if (c.from.type != c.to.type || c.from.length != c.to.length)
      throw dbf::TableError(care.path(), fmt::format("su campo {} es distinto del de la tabla de diagnósticos", name));
    copied_.push_back(c);
  }
}

void DiagnosisRows::add(const dbf::Row& row, dbf::RecordBuffer& out, std::string& rows) const {
  if (row.integer(edad_) == 0) return;
  const std::string_view sexo = row.text(sexo_);
  if (!dbf::equal_exact(sexo, "F") && !dbf::equal_exact(sexo, "M")) return;
  for (size_t k = 0; k < reg::kSlots; ++k) {
    const reg::Slot& slot = slots_[k];
    // The cheap tests first: most slots are empty or of another type.
    if (!dbf::equal_exact(row.text(slot.diagnost), reg::kDiagnosisDefinitive) || dbf::is_blank(row.text(slot.codigo)))
      continue;
    bool repeated = false;
    for (size_t j = 0; j < k && !repeated; ++j) repeated = same_slot(row, slot, slots_[j]);
    if (repeated) continue;
    for (const Copy& c : copied_) out.set_raw(c.to, row.raw(c.from));
    out.set_text(diagnost_, row.text(slot.diagnost));
    out.set_text(codigo_, row.text(slot.codigo));
    out.set_text(labconf_, row.text(slot.labconf));
    positions_.set(out, static_cast<double>(k + 1));
    rows += out.bytes();
  }
}

void say_diagnosis_pass(Session& session) {
  session.ui.status("Preparando los archivos de trabajo");
  session.ui.status("Procesando los archivos de origen");
  session.ui.status("Generando el Cod");
}

void say_diagnosis_progress(Session& session, const ImportMonth& month, uint32_t done, uint32_t done_now) {
  for (uint32_t n = (done / kProgressEvery + 1) * kProgressEvery; n <= done_now; n += kProgressEvery)
    session.ui.status(fmt::format("- Procesando COD3: {:>8}. de {:>8} registros.", n, month.lregistros));
}

MonthReplacement GeneraCod(Session& session, const ImportMonth& month, const dbf::Table& vok,
                           const ImportedRows& care, dbf::Transaction& transaction) {
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement cod = replace_month(session, month, "cod", transaction);
  session.ui.status("Procesando los archivos de origen");
  session.ui.status("Generando el Cod");
  const DiagnosisRows diagnoses(vok, cod.table());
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
        diagnoses.add(row, p.record, p.rows);
      }
    });
    for (DiagnosisPart& p : parts) {
      say_diagnosis_progress(session, month, done, done + p.done);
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
