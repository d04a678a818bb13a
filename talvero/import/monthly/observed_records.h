#pragma once
// The observed-records table `trabajo`: one row per invalid care record of the month, with
// the staff code and care unit of its page, for the user to browse and export.

#include <filesystem>
#include <vector>

#include "platform/dbf/codepage.h"
#include "platform/dbf/field.h"
#include "platform/xbase/table_writer.h"
#include "talvero/import/monthly/month_reader.h"

namespace vok::talvero {

// cod_2000, nom_lote, num_pag, num_reg, ano, mes, dia, plaza, cod_servsa, establec,
// servicio, fichafam, dni, edad, tip_edad, sexo, fi, et.
const std::vector<dbf::FieldDef>& observed_fields();

class ObservedRecords {
 public:
  // Starts the table at `path` (written beside it until finish()), its text in `codepage`,
  // the monthly table's own. `month` gives the handles of the records to be added.
  ObservedRecords(const std::filesystem::path& path, const MonthRecordFields& month, dbf::Codepage codepage);

  // Appends the record, its plaza and cod_servsa taken from its page.
  void add(const CheckedRecord& record);
  // Writes the table under its path. Without it the table is left unwritten.
  void finish() { writer_.commit(); }

 private:
  struct Column {
    dbf::Field from, to;
  };
  xbase::TableWriter writer_;
  std::vector<Column> columns_;  // the fields taken from the record itself
  dbf::Field plaza_, cod_servsa_;
};

}  // namespace vok::talvero
