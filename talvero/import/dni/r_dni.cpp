/*
 * Loads one month of care records into the year's table, one row per diagnosis slot. r_dni looks
 * for the monthly tables first and returns before making any folder or table when one is missing.
 * MonthReader then passes on each checked record, StaffNames finds the staff member's name, and
 * DniRows lays the rows into a MonthReplacement. The inner block closes the reader and the staff
 * catalog before the replacement is finished and committed.
 */
#include "talvero/import/dni/r_dni.h"

#include <fmt/format.h>

#include <optional>

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/file_ops.h"
#include "platform/files/resolve.h"
#include "register/encoders.h"
#include "talvero/framework/opener.h"
#include "talvero/import/monthly/gen_form.h"
#include "talvero/import/monthly/month_files.h"
#include "talvero/import/monthly/month_reader.h"
#include "talvero/import/rules/month_replacement.h"
#include "talvero/state/journal_file.h"

namespace vok::talvero {
namespace {

constexpr uint32_t kProgressEvery = 100;

// Lays out the six rows of a care record: the record's own fields once, then each slot.
class DniRows {
 public:
  DniRows(const dbf::Table& dni, const MonthRecordFields& month)
      : month_(month),
        slots_in_(month.slots),
        cod_estab_(dni.field("cod_estab")),
        fecha_(dni.field("fecha")),
        diagnost_(dni.field("diagnost")),
        codigo_(dni.field("codigo")),
        labconf_(dni.field("labconf")),
        codpsal_(dni.field("codpsal")),
        nombre_(dni.field("nombre")),
        dni_(dni.field("dni")),
        nom_lote_(dni.field("nomLote")),
        num_pag_(dni.field("numPag")),
        num_reg_(dni.field("numReg")),
        record_(dni.blank_record()) {}

  // Appends the record's six rows to `out`, `nombre` being its staff member's name.
  void add(const CheckedRecord& r, std::string_view nombre, MonthReplacement& out) {
    const dbf::Row& row = r.row;
    record_.set_text(cod_estab_, row.text(month_.key.cod_2000));
    record_.set_date(fecha_, reg::record_date(static_cast<int>(row.integer(month_.dia)),
                                              static_cast<int>(row.integer(month_.key.mes)),
                                              static_cast<int>(row.integer(month_.key.ano))));
    // The same code was used to look up `nombre`, so the two fields agree in each row.
    record_.set_text(codpsal_, r.plaza);
    record_.set_text(nombre_, nombre);
    record_.set_text(dni_, row.text(month_.dni));
    record_.set_text(nom_lote_, row.text(month_.key.nom_lote));
    record_.set_integer(num_pag_, row.integer(month_.key.num_pag));
    record_.set_integer(num_reg_, row.integer(month_.num_reg));
    // Only the three slot fields change from row to row; the fields set above stay in record_ for
    // all six.
    for (const reg::Slot& slot : slots_in_) {
      record_.set_text(diagnost_, row.text(slot.diagnost));
      record_.set_text(codigo_, row.text(slot.codigo));
      record_.set_text(labconf_, row.text(slot.labconf));
      out.append(record_);
    }
  }

 private:
  // Both references point into the reader's fields, so the MonthReader must outlive this object;
  // r_dni declares it first for that reason.
  const MonthRecordFields& month_;
  const reg::SlotFields& slots_in_;
  dbf::Field cod_estab_, fecha_, diagnost_, codigo_, labconf_, codpsal_, nombre_, dni_, nom_lote_, num_pag_, num_reg_;
  // Reused for each record and never blanked in between, so add() has to set every field of the
  // table. A field added to dni_fields() needs its line there, or it would stay blank.
  dbf::RecordBuffer record_;
};

// The staff catalog through the table opener, closed again however the load ends.
class StaffNames {
 public:
  // The catalog is opened as a named work area of the session, not as a private table, so area_ is
  // good only until the destructor closes that area.
  explicit StaffNames(Session& session) : session_(session) {
    opendbf(session_, "mstrpers");
    area_ = &session_.areas.area("mstrpers");
    nombre_ = area_->table().field("nombre");
  }
  // A copy's destructor would close the area while the first object still uses it.
  StaffNames(const StaffNames&) = delete;
  StaffNames& operator=(const StaffNames&) = delete;
  ~StaffNames() { session_.areas.close("mstrpers"); }

  // The name of staff code `codpsal`; blank when the catalog has no such row.
  std::string_view of(std::string_view codpsal) {
    // The result of the search isn't tested, since a miss leaves a row that reads as blank. The
    // returned view should be used before the next call, which moves the area to another row.
    area_->seek(codpsal);
    return area_->row().text(nombre_);
  }

 private:
  Session& session_;
  xbase::WorkArea* area_ = nullptr;
  dbf::Field nombre_;
};

}  // namespace

const std::vector<dbf::FieldDef>& dni_fields() {
  using dbf::FieldDef;
  // Built on the first call and shared afterwards. The order here is the column order of a newly
  // made table, while DniRows finds the fields by name.
  static const std::vector<FieldDef> fields = {
      FieldDef::character("cod_estab", 9), FieldDef::date("fecha"),          FieldDef::character("diagnost", 1),
      FieldDef::character("codigo", 6),    FieldDef::character("labconf", 3), FieldDef::character("codpsal", 11),
      FieldDef::character("nombre", 40),   FieldDef::character("dni", 18),    FieldDef::character("nomLote", 3),
      FieldDef::numeric("numPag", 3),      FieldDef::numeric("numReg", 2)};
  return fields;
}

std::string dni_file_name(int year) { return fmt::format("dni_{:04}.dbf", year); }

bool r_dni(Session& session, std::string_view lanno, std::string_view lmes) {
  const ImportMonth month = import_month(session.state, lanno, lmes);
  const std::optional<MonthFiles> files = find_month_files(session, month);
  if (!files) return false;

  session.ui.status("Preparando los archivos de trabajo");
  files::make_folder(month.year_folder);
  dbf::Transaction transaction(journal_file(session.state));
  MonthReplacement dni(files::resolve(month.year_folder / dni_file_name(month.year)), dni_fields(), {}, month.year,
                       month.month, transaction);
  {
    session.ui.status("Procesando los archivos de origen");
    const MonthReader reader(*files, month, session.markers);
    StaffNames staff(session);
    DniRows rows(dni.table(), reader.fields());
    session.ui.status("Procesando... DNI");
    uint32_t read = 0;
    reader.scan([&](const CheckedRecord& record) {
      // Counts every record read, valid or not, so the number shown can be higher than the number
      // of records loaded.
      if (++read % kProgressEvery == 0) session.ui.status(fmt::format("- Procesando VOK3: {:>8}", read));
      // The name is looked up only for valid records, and add() uses it before the next lookup.
      if (record.valid()) rows.add(record, staff.of(record.plaza), dni);
    });
  }
  // The replacement must be complete before the commit puts it in place. An exception during the
  // scan passes over both lines.
  dni.finish();
  transaction.commit();
  return true;
}

}  // namespace vok::talvero
