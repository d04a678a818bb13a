// The period text and the period dialog's logic: loading, the year rule and "Aceptar".

#include "talvero/filters/period.h"

#include <gtest/gtest.h>

#include <array>

namespace vok::talvero {
namespace {

// Passed to each form in place of the clock, so the default dates and the upper year limit don't
// depend on the day the tests run.
constexpr int kThisYear = 2024;

dbf::Date ymd(int y, int m, int d) { return dbf::Date::from_ymd(y, m, d); }

// The form writes into the Settings it is built on, so a test keeps this object alive beside the
// form and reads the stored dates back from it.
Settings period(dbf::Date from, dbf::Date to) {
  Settings s;
  s._vmfechaini = from;
  s._vmfechafin = to;
  return s;
}

// The rows separate the three shapes of the text: equal dates, two days of one month, and two
// months. The last row shares day 05 on both sides, so comparing day numbers alone would wrongly
// give the one-day form. The month name returned beside the text comes from the end date, as
// January to December gives DICIEMBRE.
TEST(PeriodText, NamesOneDayOneMonthOrTwoMonthsAndTheEndMonth) {
  const struct {
    dbf::Date from, to;
    const char* text;
    const char* nom_mes;
  } cases[] = {
      {ymd(2018, 3, 5), ymd(2018, 3, 5), "05 MARZO 2018", "MARZO"},
      {ymd(2018, 3, 1), ymd(2018, 3, 31), "01-31 MARZO 2018", "MARZO"},
      {ymd(2018, 1, 1), ymd(2018, 12, 31), "01-ENERO AL 31-DICIEMBRE 2018", "DICIEMBRE"},
      {ymd(2019, 9, 5), ymd(2019, 10, 5), "05-SETIEMBRE AL 05-OCTUBRE 2019", "OCTUBRE"},  // same day, two months
  };
  for (const auto& c : cases) {
    const PeriodText p = period_text(c.from, c.to);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.end_month, c.nom_mes) << c.text;
  }
}

TEST(PeriodMonth, DcmonthCapitalNamesWithSetiembreAndNothingForTheEmptyDate) {
  EXPECT_EQ(dcmonth(ymd(2020, 1, 31)), "ENERO");
  EXPECT_EQ(dcmonth(ymd(2020, 9, 1)), "SETIEMBRE");
  EXPECT_EQ(dcmonth(ymd(2020, 12, 1)), "DICIEMBRE");
  EXPECT_EQ(dcmonth(dbf::Date()), "");
}

TEST(PeriodDate, ReadsDayMonthYearAndGivesTheEmptyDateForAnythingElse) {
  const struct {
    const char* text;
    dbf::Date date;
  } cases[] = {
      {"15-03-2018", ymd(2018, 3, 15)},
      {"1 -3 -2018", ymd(2018, 3, 1)},  // places left blank in the masked field
      {"29-02-2016", ymd(2016, 2, 29)},
      {"29-02-2017", {}},
      {"31-04-2018", {}},
      {"15-13-2018", {}},
      {"  -  -    ", {}},
      {"", {}},
      {"15-03-18", {}},
      {"15-03-0000", {}},
      {"15/03/2018", {}},
      {"1x-03-2018", {}},
  };
  // Blanks around a digit are accepted, but a two-digit year, another separator, a letter or a day
  // the month lacks gives the empty date. Year 0000 is no date either, which matters because
  // leaving a blank year field writes exactly that year into the date texts.
  for (const auto& c : cases) EXPECT_EQ(date_from_dmy(c.text), c.date) << c.text;
  EXPECT_EQ(dmy_text(ymd(2018, 3, 5)), "05-03-2018");
  EXPECT_EQ(dmy_text(dbf::Date()), "");
  // Written digit by digit; a day past the year 9999 is cut to the ten characters there are.
  std::array<char, 10> out;
  // This overload takes the serial day number and writes into the caller's ten-character array.
  EXPECT_EQ(dmy_text(ymd(2018, 3, 5).serial(), out), "05-03-2018");
  // The day after 31-12-9999 would read 01-01-10000, eleven characters; the last digit is dropped,
  // leaving 01-01-1000.
  EXPECT_EQ(dmy_text(ymd(9999, 12, 31).serial() + 1, out), "01-01-1000");
}

TEST(PeriodForm, LoadingDefaultsBothDatesWhenEitherIsNoDate) {
  const struct {
    dbf::Date from, to;
    dbf::Date loaded_from, loaded_to;
  } cases[] = {
      {ymd(2018, 3, 15), ymd(2018, 4, 20), ymd(2018, 3, 15), ymd(2018, 4, 20)},
      {{}, ymd(2018, 4, 20), ymd(kThisYear, 1, 1), ymd(kThisYear, 12, 31)},
      {ymd(2018, 3, 15), {}, ymd(kThisYear, 1, 1), ymd(kThisYear, 12, 31)},
      {{}, {}, ymd(kThisYear, 1, 1), ymd(kThisYear, 12, 31)},
  };
  // One missing date discards the other as well: a start of 15-03-2018 with no end loads as the
  // whole of 2024, not as a half-default period.
  for (const auto& c : cases) {
    Settings s = period(c.from, c.to);
    // The constructor itself writes the defaults into the settings, before any call to aceptar().
    const PeriodForm form(s, kThisYear);
    EXPECT_EQ(s._vmfechaini, c.loaded_from);
    EXPECT_EQ(s._vmfechafin, c.loaded_to);
    // The year field follows the start date, not the current year: a period stored for 2018 shows
    // 2018.
    EXPECT_EQ(form.txtAnno, std::to_string(c.loaded_from.year()));
    EXPECT_EQ(form.txtFechaIni, dmy_text(c.loaded_from));
    EXPECT_EQ(form.txtFechaFin, dmy_text(c.loaded_to));
  }
}

TEST(PeriodForm, LeavingTheYearFieldMovesBothDatesToThePaddedYear) {
  const struct {
    const char* typed;
    const char* from;
    const char* to;
  } cases[] = {
      {"2017", "15-03-2017", "20-04-2017"},
      {"18  ", "15-03-0018", "20-04-0018"},
      {"    ", "15-03-0000", "20-04-0000"},
  };
  // The typed year is cut of its blanks and zero-filled on the left to four digits, then replaces
  // the year in both date texts: "18  " gives 0018 and four blanks give 0000. Day and month stay.
  for (const auto& c : cases) {
    Settings s = period(ymd(2018, 3, 15), ymd(2018, 4, 20));
    PeriodForm form(s, kThisYear);
    form.txtAnno = c.typed;
    form.txtAnno_valid();
    EXPECT_EQ(form.txtFechaIni, c.from) << c.typed;
    EXPECT_EQ(form.txtFechaFin, c.to) << c.typed;
    EXPECT_EQ(s._vmfechaini, ymd(2018, 3, 15));  // nothing stored before "Aceptar"
  }
}

// The fields as typed; `after_year` runs the year rule first, as leaving the field does.
struct AceptarCase {
  const char* name;
  const char* year;
  const char* from;
  const char* to;
  bool after_year;
  const char* message;  // "" when accepted
  // On accepted rows this value is only a filler, since the loop moves on before comparing it.
  PeriodField focus;
};

// The year limits come first, then a missing start, a missing end, the order of the dates and
// their years. The "no year" row breaks several rules at once and gets the year message. A 29-02
// moved to 2023 is no longer a date, so it is refused as a missing one.
TEST(PeriodForm, AceptarChecksInOrderAndStoresOnlyWhenAllPass) {
  using F = PeriodField;
  const AceptarCase cases[] = {
      {"one day", "2024", "05-03-2024", "05-03-2024", false, "", F::txtAnno},
      {"the current year", "2024", "01-01-2024", "31-12-2024", false, "", F::txtAnno},
      {"below 2010", "2009", "01-01-2009", "31-12-2009", false, "El año no puede ser menor al año 2010", F::txtAnno},
      {"two digits", "18", "15-03-2018", "20-04-2018", true, "El año no puede ser menor al año 2010", F::txtAnno},
      {"no year", "    ", "", "", false, "El año no puede ser menor al año 2010", F::txtAnno},
      {"next year", "2025", "31-12-2025", "31-12-2025", false, "El año no puede ser superior al año actual",
       F::txtAnno},
      {"no start", "2024", "  -  -    ", "31-12-2024", false, "El casillero de Fecha Inicial, es obligatorio",
       F::txtFechaIni},
      {"29-02 start in a common year", "2023", "29-02-2020", "31-12-2020", true,
       "El casillero de Fecha Inicial, es obligatorio", F::txtFechaIni},
      {"no end", "2024", "01-01-2024", "", false, "El casillero de Fecha Final, es obligatorio", F::txtFechaFin},
      {"29-02 end in a common year", "2023", "01-01-2020", "29-02-2020", true,
       "El casillero de Fecha Final, es obligatorio", F::txtFechaFin},
      {"end before start", "2024", "02-03-2024", "01-03-2024", false,
       "La Fecha Final no puede ser menor a la Fecha Inicial", F::txtFechaFin},
      {"start in the previous year", "2024", "31-12-2023", "31-01-2024", false,
       "La Fecha Inicial, no corresponde con el año", F::txtFechaIni},
      {"end in the next year", "2023", "01-01-2023", "01-01-2024", false, "La Fecha Final, no corresponde con el año",
       F::txtFechaFin},
  };
  for (const AceptarCase& c : cases) {
    // A complete stored period keeps the constructor from putting in defaults, and its 2016 dates
    // differ from those typed, so a refused case that stored something would show.
    Settings s = period(ymd(2016, 5, 1), ymd(2016, 5, 31));
    PeriodForm form(s, kThisYear);
    // The fields are overwritten after construction because the constructor fills them from the
    // settings.
    form.txtAnno = c.year;
    form.txtFechaIni = c.from;
    form.txtFechaFin = c.to;
    if (c.after_year) form.txtAnno_valid();
    const std::optional<PeriodRefusal> refusal = form.aceptar();
    if (*c.message == '\0') {
      // The streamed text is evaluated only when the expectation fails, that is, when there is a
      // refusal to dereference.
      EXPECT_FALSE(refusal) << c.name << ": " << refusal->message;
      EXPECT_EQ(dmy_text(s._vmfechaini), c.from) << c.name;
      EXPECT_EQ(dmy_text(s._vmfechafin), c.to) << c.name;
      continue;
    }
    // Stops the whole test on an unexpected acceptance, because the next lines dereference the
    // refusal.
    ASSERT_TRUE(refusal) << c.name;
    EXPECT_EQ(refusal->message, c.message) << c.name;
    EXPECT_EQ(refusal->focus, c.focus) << c.name;
    EXPECT_EQ(s._vmfechaini, ymd(2016, 5, 1)) << c.name;
    EXPECT_EQ(s._vmfechafin, ymd(2016, 5, 31)) << c.name;
  }
}

TEST(PeriodForm, TypingAYearThenAceptarStoresTheMovedDates) {
  Settings s = period(ymd(2018, 3, 15), ymd(2018, 4, 20));
  PeriodForm form(s, kThisYear);
  form.txtAnno = "2017";
  // Without this step the dates would still say 2018 beside the year 2017, and aceptar() would
  // refuse them as not belonging to the year.
  form.txtAnno_valid();
  EXPECT_FALSE(form.aceptar());
  EXPECT_EQ(s._vmfechaini, ymd(2017, 3, 15));
  EXPECT_EQ(s._vmfechafin, ymd(2017, 4, 20));
}

}  // namespace
}  // namespace vok::talvero
