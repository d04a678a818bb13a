#pragma once
// The comparison form's summary, without its window: the selection grid of departments and
// DISAs, the summary grid of doses against converted consumption by a level over a range of
// months, and the summary, chart and detail workbooks written from dbfmedesta into
// excelgenerado\ (each a copy of its template, filled, saved beside and renamed, never opened).

#include <string>
#include <vector>

#include "talvero/reconciliation/comparison_pass.h"
#include "talvero/state/session.h"

namespace vok::talvero {

// The option "Por:".
enum class SummaryLevel { Establecimiento, Regiones, Diresa };

// A row of the selection grid: TIPO, DESCRIPCION and the mark.
struct SelectionRow {
  std::string ubigeo;   // "REGION" or "DIRESA" on a heading row, the department code, or empty for a DISA
  std::string descrip;  // empty on a heading row
  bool marca = false;
};
// The rows for an option: the heading "REGIONES" (cut to six characters) and the department
// rows of ultimo for Regiones, the heading "DIRESA" and the DISA rows for Diresa, both for
// Establecimiento; all marked but the headings. A missing ultimo gives the headings alone.
std::vector<SelectionRow> selection_rows(const State& state, SummaryLevel level);

// A row of the summary grid.
struct SummaryRow {
  std::string ambito;
  double vacunado = 0, consumido = 0;
  std::string vacuna;
};
// The rows of dbfmedesta of months `de` to `a` and of `vaccine` ("Todos": every vaccine;
// "Seleccione..." or empty: none), grouped by the level's name (`by_network`: the network's),
// in ascending order; VACUNA shows the chosen vaccine.
std::vector<SummaryRow> summary_rows(const State& state, SummaryLevel level, bool by_network, const std::string& vaccine,
                                     int de, int a);

// The workbook title of B3: " " + the upper-case names of the two months + " " + the year +
// ",  " + the title name ("Dicimbre", "Setiembre" as the program names them).
std::string summary_title(int de, int a, const std::string& year, const std::string& name);
// A description as a file name: blanks and \ / : * ? " < > | become "_".
std::string file_name_part(const std::string& description);

// "Resumen" (chart false) or "Grafico" (chart true) for each of `vaccines`: the message when
// the template is missing, the question (No ends), then a workbook per vaccine with rows.
void summary_workbooks(Session& session, bool chart, SummaryLevel level, const std::vector<std::string>& vaccines,
                       const std::vector<SelectionRow>& selection, int de, int a, const std::string& year,
                       const BusyLabel& busy = {});
// "Detallado": one workbook per marked row of `selection`.
void detail_workbooks(Session& session, const std::vector<SelectionRow>& selection, const std::string& year,
                      const BusyLabel& busy = {});

}  // namespace vok::talvero
