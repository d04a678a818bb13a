#pragma once
// The library of transpositions, which nothing in the program calls: a table of a month's
// result folder turned into one row per non-blank diagnosis slot.
//
// Each takes the table's name without extension `dato` and its folder `rutacalidad` (Windows
// form, ending with a backslash). The transposed table "vok3_" + dato + ".dbf" has the
// procedure's target fields (their definitions from the source), then reg N(8), the source
// row's number among the rows not deleted (1 for the first), and ord N(1), the slot 1 to 6.
// Values move by field name: slot k's fields fill slot 1's, the other fields repeat the
// source row, whatever the order of the source's fields. A slot whose kept slot fields are all
// blank (a number 0 counts as blank) gives no row. The new table is written beside and
// renamed into place before the source is deleted. Throws MissingFile without the source,
// dbf::TableError for a source without one of the target fields.

#include <string_view>

#include "quilmaro/shell/state.h"

namespace vok::quilmaro {

// Slots of diagnost<k>, labconf<k>, codigo<k>; the record, unit and place fields kept.
void trasponer(Session& session, std::string_view dato, std::string_view rutacalidad);
// Slots of diagnost<k>, labconf<k>, codigo<k>; the key, fichafam, dni and unit codes kept.
void trasponerLogica(Session& session, std::string_view dato, std::string_view rutacalidad);
// Slots of diagnost<k>, clase_<a..f>, codigo<k>.
void trasponerLogica2(Session& session, std::string_view dato, std::string_view rutacalidad);
// Slots of est_<a..f>, codigo<k>.
void trasponerLogica4(Session& session, std::string_view dato, std::string_view rutacalidad);
// Slots of diagnost<k>, codigo_<a..f>, codigo<k>; then the distinct rows of the slots whose
// codigo_a is not 0 (cod_2000, ano, mes, dia, nom_lote, num_pag, num_reg, fichafam, dni, sexo,
// codigo1 as codigo, diagnost1 as diagnost, codigo_a, ord, disa) as Temp\ dato + "a", copied
// over the source dato + ".dbf"; the transposed table goes.
void trasponerLogica5ah(Session& session, std::string_view dato, std::string_view rutacalidad);

}  // namespace vok::quilmaro
