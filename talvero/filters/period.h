#pragma once
// The report period: the month names, the period text printed on every report, and the
// logic of the period dialog `hperiodo` (its three fields, the year rule and "Aceptar"),
// without a screen. The Qt dialog shows a PeriodForm.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dbf/date.h"
#include "talvero/state/state.h"

namespace vok::talvero {

// The month of `date` in capitals: "ENERO", "FEBRERO", ... "SETIEMBRE", ... "DICIEMBRE".
// The empty date gives the empty text.
std::string_view dcmonth(dbf::Date date);

struct PeriodText {
  std::string text;       // _cperiodo
  std::string end_month;  // nom_mes: dcmonth(to)
};

// The period text of `from`..`to`, days as two digits, ending in a blank and the
// four-digit year of `from`:
//   same month, same day   "05 MARZO 2018"
//   same month             "01-31 MARZO 2018"
//   different months       "01-ENERO AL 31-DICIEMBRE 2018"
// Months are compared without the year (the dialog keeps both dates in one year).
// REQUIRES: neither date is empty.
PeriodText period_text(dbf::Date from, dbf::Date to);

// `date` as the dialog shows it, "dd-mm-yyyy"; the empty date gives the empty text.
std::string dmy_text(dbf::Date date);
// The same of the day `serial`, written in `out` digit by digit (lists write a date for every
// dose or visit of the year); unlike the call above, the empty day reads "00-00-0000", so
// callers pass no blank day. Always the whole of `out`: a year beyond four digits is cut.
std::string_view dmy_text(int32_t serial, std::array<char, 10>& out);
// The date of a "dd-mm-yyyy" text: day and month of one or two digits, the year of four,
// blanks around each part ignored. Anything else, or no calendar date (31-04, 29-02 of a
// common year), gives the empty date.
dbf::Date date_from_dmy(std::string_view text);

// The first year a period may lie in.
inline constexpr int kFirstPeriodYear = 2010;

// The dialog's fields, under their control names.
enum class PeriodField { txtAnno, txtFechaIni, txtFechaFin };

// Why "Aceptar" refused, and the field that takes the focus.
struct PeriodRefusal {
  std::string_view message;  // a static text
  PeriodField focus;
};

// The period dialog's fields and what its controls do. Field texts are as shown: the year
// as typed (four digit places), the dates as "dd-mm-yyyy", whose first six characters are
// the day, the month and their separators.
class PeriodForm {
 public:
  // Loads the dialog over `settings`, which must outlive the form: when either of
  // _vmfechaini and _vmfechafin is empty, both become 1 January and 31 December of
  // `current_year` (kept even when the dialog is cancelled). The year field shows the year
  // of _vmfechaini, the date fields the two settings.
  PeriodForm(Settings& settings, int current_year);

  PeriodForm(const PeriodForm&) = delete;
  PeriodForm& operator=(const PeriodForm&) = delete;

  // The field texts; the window writes what the user typed into them.
  std::string txtAnno;
  std::string txtFechaIni;
  std::string txtFechaFin;

  // Leaving the year field: each date text becomes its first six characters followed by
  // txtAnno trimmed and padded on the left with "0" to four digits ("18" gives "0018").
  void txtAnno_valid();

  // "Aceptar": reads the year (the leading digits of txtAnno, 0 when none) and the two
  // dates (date_from_dmy), then checks in order, stopping at the first failure:
  //   year below 2010            "El año no puede ser menor al año 2010"          txtAnno
  //   year above current_year    "El año no puede ser superior al año actual"     txtAnno
  //   start date empty           "El casillero de Fecha Inicial, es obligatorio"   txtFechaIni
  //   end date empty             "El casillero de Fecha Final, es obligatorio"     txtFechaFin
  //   end before start           "La Fecha Final no puede ser menor a la Fecha Inicial" txtFechaFin
  //   start not in the year      "La Fecha Inicial, no corresponde con el año"     txtFechaIni
  //   end not in the year        "La Fecha Final, no corresponde con el año"       txtFechaFin
  // Returns the refusal, storing nothing; or, when all pass, stores the two dates into
  // _vmfechaini and _vmfechafin and returns nothing (the result "OK").
  std::optional<PeriodRefusal> aceptar();

 private:
  Settings& settings_;
  int current_year_;
};

}  // namespace vok::talvero
