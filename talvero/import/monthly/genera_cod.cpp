#include "talvero/import/monthly/genera_cod.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/dbf/compare.h"
#include "platform/files/resolve.h"
#include "register/encoders.h"
#include "register/tables.h"
#include "talvero/import/rules/month_replacement.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 2000;
constexpr size_t kSlots = 6;

struct Slot {
  dbf::Field diagnost, codigo, labconf;
};

// A slot's type, code and lab value as stored, for the test of a repeated slot.
bool same_slot(const dbf::Row& row, const Slot& a, const Slot& b) {
  return row.raw(a.diagnost) == row.raw(b.diagnost) && row.raw(a.codigo) == row.raw(b.codigo) &&
         row.raw(a.labconf) == row.raw(b.labconf);
}

struct DiagnosisFields {
  DiagnosisFields(const dbf::Table& vok, const dbf::Table& cod)
      : edad(vok.field("edad")),
        sexo(vok.field("sexo")),
        diagnost(cod.field("diagnost")),
        codigo(cod.field("codigo")),
        labconf(cod.field("labconf")),
        cod_posi(cod.field("cod_posi")) {
    for (const char* name : {"cod_estab", "plaza", "fecha", "sexo", "edad", "cod_servsa", "cod_fina", "cod_etni"}) {
      const Copy c{vok.field(name), cod.field(name)};
      if (c.from.type != c.to.type || c.from.length != c.to.length)
        throw dbf::TableError(vok.path(), fmt::format("its field {} differs from the diagnosis table's", name));
      copied.push_back(c);
    }
    for (size_t k = 0; k < kSlots; ++k) {
      slots[k] = {vok.field(fmt::format("diagnost{}", k + 1)), vok.field(fmt::format("codigo{}", k + 1)),
                  vok.field(fmt::format("labconf{}", k + 1))};
    }
  }

  struct Copy {
    dbf::Field from, to;
  };
  std::vector<Copy> copied;  // the care record's fields every diagnosis row carries
  std::array<Slot, kSlots> slots;
  dbf::Field edad, sexo;                               // of the care table
  dbf::Field diagnost, codigo, labconf, cod_posi;      // of the diagnosis table
};

// Appends the record's diagnosis rows.
void add_diagnoses(const dbf::Row& row, const DiagnosisFields& f, dbf::RecordBuffer& out, MonthReplacement& cod) {
  if (row.integer(f.edad) == 0) return;
  const std::string_view sexo = row.text(f.sexo);
  if (!dbf::equal_exact(sexo, "F") && !dbf::equal_exact(sexo, "M")) return;
  for (size_t k = 0; k < kSlots; ++k) {
    const Slot& slot = f.slots[k];
    bool repeated = false;
    for (size_t j = 0; j < k && !repeated; ++j) repeated = same_slot(row, slot, f.slots[j]);
    if (repeated || !dbf::equal_exact(row.text(slot.diagnost), reg::kDiagnosisDefinitive) ||
        dbf::trim(row.text(slot.codigo)).empty())
      continue;
    for (const DiagnosisFields::Copy& c : f.copied) out.set_raw(c.to, row.raw(c.from));
    out.set_text(f.diagnost, row.text(slot.diagnost));
    out.set_text(f.codigo, row.text(slot.codigo));
    out.set_text(f.labconf, row.text(slot.labconf));
    out.set_integer(f.cod_posi, static_cast<int64_t>(k + 1));
    cod.append(out);
  }
}

}  // namespace

void GeneraCod(Session& session, const ImportMonth& month, const ImportedRows& care) {
  session.ui.status("Preparando los archivos de trabajo");
  MonthReplacement cod = replace_month(session, month, "cod");
  session.ui.status("Procesando los archivos de origen");
  session.ui.status("Generando el Cod");
  const dbf::Table vok = dbf::Table::open(
      files::resolve(month.year_folder / reg::year_table_file_name("vok", month.year)), dbf::Access::ReadOnly);
  const DiagnosisFields fields(vok, cod.table());
  const dbf::Field fecha = vok.field("fecha");
  const std::string month_prefix = fmt::format("{:04}{:02}", month.year, month.month);

  dbf::RecordBuffer out = cod.table().blank_record();  // every field of a row is written
  const uint32_t end = std::min(vok.record_count(), care.first + care.count);
  uint32_t done = 0;
  for (uint32_t i = care.first; i < end; ++i) {
    const dbf::Row row = vok.row(i);
    if (row.deleted() || std::memcmp(row.data() + fecha.offset, month_prefix.data(), month_prefix.size()) != 0)
      continue;
    if (++done % kProgressEvery == 0)
      session.ui.status(fmt::format("- Procesando COD3: {:>8}. de {:>8} registros.", done, month.lregistros));
    add_diagnoses(row, fields, out, cod);
  }
  cod.commit();
}

}  // namespace vok::talvero
