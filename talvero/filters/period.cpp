/*
 * Turns period dates into report and dialog texts and back, and applies the dialog's rules before
 * a period is stored. PeriodForm loads its texts from the settings, txtAnno_valid carries a new
 * year into both dates, and aceptar parses the texts again and writes the settings only when its
 * checks pass. Between loading and accepting, the texts are the working copy.
 */
#include "talvero/filters/period.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "platform/dbf/compare.h"

namespace vok::talvero {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"ENERO", "FEBRERO", "MARZO",     "ABRIL",   "MAYO",      "JUNIO",
                                                      "JULIO", "AGOSTO",  "SETIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

// The number written by `part` (blanks around it ignored) when it has `min`..`max` digits
// and nothing else, else -1.
int digits(std::string_view part, size_t min, size_t max) {
  part = dbf::trim(part);
  // The length limit also bounds the value, so the sum below can't overflow with the short limits
  // used here. An inner blank, as in "1 2", fails the digit test.
  if (part.size() < min || part.size() > max) return -1;
  int value = 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The year as the dialog reads its field: the leading digits after blanks, 0 when none.
int year_of(std::string_view text) {
  text = dbf::trim(text);
  int year = 0;
  // The bound on year stops the loop after a sixth significant digit, which keeps a long entry
  // from overflowing: "20189999999" gives 201899.
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && year < 100000; ++i)
    year = year * 10 + (text[i] - '0');
  return year;
}

}  // namespace

// The empty date is answered first because it has no month to index the table with.
std::string_view dcmonth(dbf::Date date) { return date.empty() ? std::string_view() : kMonths[date.month() - 1]; }

PeriodText period_text(dbf::Date from, dbf::Date to) {
  const std::string_view end_month = dcmonth(to);
  std::string text;
  // The month is tested before the day, since equal day numbers don't make a one-day period: 5
  // March to 5 April gives "05-MARZO AL 05-ABRIL 2018".
  if (from.month() != to.month())
    text = fmt::format("{:02}-{} AL {:02}-{} {:04}", from.day(), dcmonth(from), to.day(), end_month, from.year());
  else if (from.day() != to.day())
    text = fmt::format("{:02}-{:02} {} {:04}", from.day(), to.day(), end_month, from.year());
  else
    text = fmt::format("{:02} {} {:04}", from.day(), end_month, from.year());
  return {std::move(text), std::string(end_month)};
}

std::string dmy_text(dbf::Date date) {
  if (date.empty()) return {};
  return fmt::format("{:02}-{:02}-{:04}", date.day(), date.month(), date.year());
}

std::string_view dmy_text(int32_t serial, std::array<char, 10>& out) {
  const dbf::Date d = dbf::Date::from_serial(serial);
  const int year = d.year();
  if (year < 0 || year > 9999) {
    // Such a year needs more than ten characters: the text is cut to what `out` holds.
    const auto end = fmt::format_to_n(out.data(), out.size(), "{:02}-{:02}-{:04}", d.day(), d.month(), year);
    // end.size is the length of the full text, not of what was written, hence the minimum. Year
    // 12018 needs 11 characters and leaves "05-03-1201". The view points into `out` and is valid
    // only as long as that array.
    return {out.data(), std::min(end.size, out.size())};
  }
  // Writes exactly two digits, so n must lie in 0..99. The year check above ensures this for both
  // halves of the year: 2018 is written as 20 and 18.
  const auto two = [](char* at, int n) {
    at[0] = static_cast<char>('0' + n / 10);
    at[1] = static_cast<char>('0' + n % 10);
  };
  two(out.data(), d.day());
  out[2] = '-';
  two(out.data() + 3, d.month());
  out[5] = '-';
  two(out.data() + 6, year / 100);
  two(out.data() + 8, year % 100);
  return {out.data(), out.size()};
}

dbf::Date date_from_dmy(std::string_view text) {
  const size_t first = text.find('-');
  if (first == std::string_view::npos) return {};
  // A third '-' stays in the year part and makes it fail, and a leading '-' leaves the day part
  // empty, which fails too.
  const size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return {};
  const int day = digits(text.substr(0, first), 1, 2);
  const int month = digits(text.substr(first + 1, second - first - 1), 1, 2);
  const int year = digits(text.substr(second + 1), 4, 4);
  if (day < 0 || month < 0 || year < 0) return {};
  return dbf::Date::from_ymd(year, month, day);
}

PeriodForm::PeriodForm(Settings& settings, int current_year) : settings_(settings), current_year_(current_year) {
  if (settings_._vmfechaini.empty() || settings_._vmfechafin.empty()) {
    settings_._vmfechaini = dbf::Date::from_ymd(current_year, 1, 1);
    settings_._vmfechafin = dbf::Date::from_ymd(current_year, 12, 31);
  }
  // The year field follows the start date alone; an end date in another year is still shown as
  // stored, and aceptar refuses it.
  txtAnno = fmt::format("{:04}", settings_._vmfechaini.year());
  txtFechaIni = dmy_text(settings_._vmfechaini);
  txtFechaFin = dmy_text(settings_._vmfechafin);
}

void PeriodForm::txtAnno_valid() {
  std::string year(dbf::trim(txtAnno));
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  // Cuts a longer entry to its first four characters, so "20189" becomes "2018".
  year.resize(4);
  // An empty date text becomes the bare year, which date_from_dmy reads as the empty date.
  // Likewise 29-02-2020 moved to 2019 is no calendar date, and aceptar then treats the field as
  // empty.
  for (std::string* date : {&txtFechaIni, &txtFechaFin}) *date = date->substr(0, 6) + year;
}

std::optional<PeriodRefusal> PeriodForm::aceptar() {
  const int year = year_of(txtAnno);
  const dbf::Date start = date_from_dmy(txtFechaIni);
  const dbf::Date end = date_from_dmy(txtFechaFin);
  if (year < kFirstPeriodYear) return PeriodRefusal{"El año no puede ser menor al año 2010", PeriodField::txtAnno};
  if (year > current_year_) return PeriodRefusal{"El año no puede ser superior al año actual", PeriodField::txtAnno};
  if (start.empty()) return PeriodRefusal{"El casillero de Fecha Inicial, es obligatorio", PeriodField::txtFechaIni};
  if (end.empty()) return PeriodRefusal{"El casillero de Fecha Final, es obligatorio", PeriodField::txtFechaFin};
  // Both dates are known to be filled in by now, so the order and year checks compare real dates.
  if (end < start)
    return PeriodRefusal{"La Fecha Final no puede ser menor a la Fecha Inicial", PeriodField::txtFechaFin};
  if (start.year() != year) return PeriodRefusal{"La Fecha Inicial, no corresponde con el año", PeriodField::txtFechaIni};
  if (end.year() != year) return PeriodRefusal{"La Fecha Final, no corresponde con el año", PeriodField::txtFechaFin};
  settings_._vmfechaini = start;
  settings_._vmfechafin = end;
  return std::nullopt;
}

}  // namespace vok::talvero
