/*
 * Turns calendar dates into day serials and back. from_ymd() and from_dtos() check the parts and
 * give an empty Date for an impossible one; the getters and dtos() work the calendar out from the
 * serial at each call. is_date_text() tests raw text without making a Date.
 */
#include "platform/dbf/date.h"

#include <cstring>

namespace vok::dbf {
namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar (civil-from-days algorithm).
int32_t days_from_civil(int y, int m, int d) {
  // Years run from March here: January and February belong to the year before, so a leap day comes
  // last and shifts no other month.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Days since 1 March: 1 January gives (153 * 10 + 2) / 5 = 306, which the return takes off to
  // make 0001-01-01 day 0.
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 306;  // 0001-01-01 is day 0
}

void civil_from_days(int32_t z, int& y, int& m, int& d) {
  z += 306;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  // The divisions take out the leap days. The last one matters on an era's final day: 2000-02-29
  // has doe 146096, and (146096 - 100 + 4 - 1) / 365 gives 399; without the 1 it would give 400,
  // past the era.
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Clears ok on a non-digit and never sets it, so one flag serves several calls.
int parse_digits(std::string_view s, bool& ok) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') {
      ok = false;
      return 0;
    }
    v = v * 10 + (c - '0');
  }
  return v;
}

bool is_calendar_date(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0);
}

}  // namespace

Date Date::from_ymd(int year, int month, int day) {
  if (!is_calendar_date(year, month, day)) return Date();
  // The 1 added gives 0001-01-01 serial 1; the getters take it off again.
  return from_serial(days_from_civil(year, month, day) + 1);
}

bool Date::is_date_text(std::string_view text) {
  if (text.size() < 8) return false;
  // Eight digits read at once: a scan tests the date of every record.
  uint64_t v;
  std::memcpy(&v, text.data(), sizeof v);
  constexpr uint64_t kOnes = 0x0101'0101'0101'0101u, kHigh = 0x8080'8080'8080'8080u;
  // In each byte the subtraction sets the high bit below '0', and adding 0x46 sets it above '9':
  // 0x39 gives 0x7F, 0x3A gives 0x80. A borrow or carry starts only at a byte that fails anyway.
  if ((((v - '0' * kOnes) | (v + (0x80 - 10 - '0') * kOnes)) & kHigh) != 0) return false;  // a byte not a digit
  // Days 1 to 28 of months 1 to 12 of years 1 to 9999 are dates in every month and year.
  const int month = (text[4] - '0') * 10 + (text[5] - '0'), day = (text[6] - '0') * 10 + (text[7] - '0');
  if (month >= 1 && month <= 12 && day >= 1 && day <= 28 && text.substr(0, 4) != "0000") return true;
  // Days 29 to 31 need the month's length: 20190229 fails, 20200229 passes.
  bool ok = true;
  const int y = parse_digits(text.substr(0, 4), ok);
  const int m = parse_digits(text.substr(4, 2), ok);
  const int d = parse_digits(text.substr(6, 2), ok);
  return ok && is_calendar_date(y, m, d);
}

Date Date::from_dtos(std::string_view text) {
  if (text.size() < 8) return Date();
  bool ok = true;
  const int y = parse_digits(text.substr(0, 4), ok);
  const int m = parse_digits(text.substr(4, 2), ok);
  const int d = parse_digits(text.substr(6, 2), ok);
  return ok ? from_ymd(y, m, d) : Date();
}

int Date::year() const {
  if (empty()) return 0;
  int y, m, d;
  civil_from_days(serial_ - 1, y, m, d);
  return y;
}

int Date::month() const {
  if (empty()) return 0;
  int y, m, d;
  civil_from_days(serial_ - 1, y, m, d);
  return m;
}

int Date::day() const {
  if (empty()) return 0;
  int y, m, d;
  civil_from_days(serial_ - 1, y, m, d);
  return d;
}

std::string Date::dtos() const {
  // from_dtos() reads these blanks back as an empty Date.
  if (empty()) return std::string(8, ' ');
  int y, m, d;
  civil_from_days(serial_ - 1, y, m, d);
  std::string s(8, '0');
  for (int i = 3; i >= 0; --i, y /= 10) s[i] = static_cast<char>('0' + y % 10);
  s[4] = static_cast<char>('0' + m / 10);
  s[5] = static_cast<char>('0' + m % 10);
  s[6] = static_cast<char>('0' + d / 10);
  s[7] = static_cast<char>('0' + d % 10);
  return s;
}

}  // namespace vok::dbf
