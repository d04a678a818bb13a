#pragma once
// Calendar dates as dBASE stores them ("YYYYMMDD"), with an empty date.

#include <cstdint>
#include <string>
#include <string_view>

namespace vok::dbf {

class Date {
 public:
  Date() = default;  // the empty date

  // The date of day/month/year, or the empty date when it is no calendar date
  // (31 April, 29 February of a common year, month 13, day 0, year 0).
  static Date from_ymd(int year, int month, int day);
  // Reads 8 characters "YYYYMMDD"; blanks or anything not a calendar date give the empty date.
  static Date from_dtos(std::string_view text);
  // True when from_dtos(text) would give a date, worked out without building it.
  static bool is_date_text(std::string_view text);

  bool empty() const { return serial_ == 0; }
  int year() const;   // 0 for the empty date
  int month() const;
  int day() const;
  // "YYYYMMDD", or 8 blanks for the empty date.
  std::string dtos() const;
  // Days since 0001-01-01 plus one; 0 is the empty date. Orders like the dates.
  int32_t serial() const { return serial_; }
  static Date from_serial(int32_t serial) { Date d; d.serial_ = serial; return d; }

  auto operator<=>(const Date&) const = default;

 private:
  int32_t serial_ = 0;
};

}  // namespace vok::dbf
