#pragma once
// The comparison of the reconciliation ("(3) Procesar Comparativo(QOTA=JUX)"): the doses of
// the extract per year, month and establishment (ultimo), the consumption of the supply
// system per establishment code, year-month and medicine (dataresumen_jux), and both brought
// together per establishment, year, month, district and medicine in dbfmedesta, the
// consumption converted to doses by the medicine's yield. Every input is checked before any
// table is rewritten; ultimo, dataresumen_jux and dbfmedesta are each written beside the old
// file and renamed over it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "talvero/state/session.h"

namespace vok::talvero {

// The comparison form's busy label: shows each step's name while the work runs (every name
// goes to the status window as well). May be empty.
using BusyLabel = std::function<void(std::string_view step)>;
// The step's name in the status window and on the busy label.
void show_step(Session& session, const BusyLabel& busy, std::string_view step);

// What the comparison form reads of infovalidado when it opens.
struct ComparisonOpening {
  uint32_t tcantidad = 0;     // its rows
  std::string year;           // ano of its first row, four digits; empty without rows
  int mes_min = 1, mes_max = 12;  // its lowest and highest month; 1 to 12 without rows
  std::vector<std::string> vaccines;  // the distinct vac_descri of medicamento, ascending
};
// Throws dbf::TableError when infovalidado or medicamento can't be read.
ComparisonOpening read_comparison_opening(const State& state);
// The distinct vac_descri of medicamento, ascending: the vaccine combos' items. Throws
// dbf::TableError when medicamento can't be read.
std::vector<std::string> vaccine_descriptions(const State& state);

// The pass. With `tcantidad` 0: "En el archivo QOTA, no cuenta con registro" and ultimo and
// dbfmedesta emptied. Otherwise the steps' names as status texts ("Procesando QOTA",
// "Procesando JUX", ...) and at the end "Termino de Relacionar QOTA y JUX". False when it
// stopped on a message (an input missing or without a field, the mapping table at fault),
// nothing rewritten.
bool procesar_comparativo_qota_jux(Session& session, const ComparisonOpening& opening, const BusyLabel& busy = {});

}  // namespace vok::talvero
