#pragma once
// The per-identity-number load: the valid care records of one month of the register, one
// row per diagnosis slot, into the year's identity-number table dni_<yyyy>, with the
// identity document, the staff member's name and the record's place on its sheet.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The identity-number table's fields, in order: cod_estab C(9), fecha D, diagnost C(1),
// codigo C(6), labconf C(3), codpsal C(11), nombre C(40), dni C(18), nomLote C(3),
// numPag N(3), numReg N(2).
const std::vector<dbf::FieldDef>& dni_fields();

// "dni_2019.dbf".
std::string dni_file_name(int year);

// Loads the month `lmes` (two digits) of the year `lanno` (four digits) from the register's
// data folder _vmpathvokdat into <_pathraiz>\<lanno>\dni_<yyyy>.dbf, both made when
// missing. The records are the ones the import takes, checked by the import's own check;
// each gives six rows, slots 1 to 6 in order, empty slots included, its staff name found
// in Datos\mstrpers by the staff code of its page.
// The month replaces its earlier rows: the table changes in one transaction, so an error
// or a crash leaves it as it was, and loading a month again leaves its rows once. The
// monthly tables are only read, their markers closed again on every way out.
// Shows "Preparando los archivos de trabajo", "Procesando los archivos de origen",
// "Procesando... DNI" and after every 100th record "- Procesando VOK3: " + count (8 wide).
// False, with the import's 10-second text naming it, when a monthly table is missing;
// nothing is written then. Throws std::invalid_argument for a year or month of another
// form, dbf::TableError when a table can't be read or written (the staff catalog
// included).
bool r_dni(Session& session, std::string_view lanno, std::string_view lmes);

}  // namespace vok::talvero
