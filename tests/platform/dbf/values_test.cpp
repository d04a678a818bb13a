/*
 * Checks conversions of plain values: numbers to fixed-width text and back, calendar dates, code
 * page text and string comparison. The tests pass literals straight to the functions and compare
 * the results, so they share no state and touch no files. Malformed input is expected to give a
 * value, not an exception: zero, an empty date, asterisks or a question mark.
 */
#include <gtest/gtest.h>

#include "platform/dbf/codepage.h"
#include "platform/dbf/compare.h"
#include "platform/dbf/date.h"
#include "platform/dbf/numeric.h"

namespace vok::dbf {
namespace {

TEST(Numbers, FormatLikeStr) {
  struct Case { double v; uint16_t w; uint8_t d; const char* text; };
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. 1.005 must give 1.01 although
  // its double lies slightly below 1.005. A number too wide for its field becomes asterisks, and
  // -0.4 rounds to 0 without a minus sign.
  for (const Case& c : std::vector<Case>{{3, 2, 0, " 3"},
                                         {2019, 4, 0, "2019"},
                                         {2.5, 3, 0, "  3"},
                                         {-2.5, 3, 0, " -3"},
                                         {1.005, 6, 2, "  1.01"},
                                         {0, 10, 0, "         0"},
                                         {123, 2, 0, "**"},
                                         {-0.4, 3, 0, "  0"},
                                         {9999999999.0 - 25, 10, 0, "9999999974"}}) {
    EXPECT_EQ(str(c.v, c.w, c.d), c.text) << c.v;
  }
}

TEST(Numbers, ParseLikeVal) {
  EXPECT_DOUBLE_EQ(parse_number("  12.50"), 12.5);
  EXPECT_DOUBLE_EQ(parse_number(" -3"), -3);
  EXPECT_DOUBLE_EQ(parse_number("   "), 0);
  // Parsing stops at the first character that can't continue the number, so a leading letter
  // leaves nothing to read and gives 0.
  EXPECT_DOUBLE_EQ(parse_number("1A"), 1);
  EXPECT_DOUBLE_EQ(parse_number("A1"), 0);
  EXPECT_EQ(parse_integer(" 105"), 105);
  EXPECT_EQ(parse_integer("12.9"), 12);
  EXPECT_EQ(parse_integer("***"), 0);
}

TEST(Dates, CalendarChecks) {
  EXPECT_TRUE(Date::from_ymd(2019, 4, 31).empty());
  EXPECT_TRUE(Date::from_ymd(2019, 2, 29).empty());
  EXPECT_FALSE(Date::from_ymd(2020, 2, 29).empty());
  EXPECT_TRUE(Date::from_ymd(2019, 13, 1).empty());
  EXPECT_TRUE(Date::from_ymd(2019, 1, 0).empty());
  EXPECT_EQ(Date::from_ymd(2019, 3, 5).dtos(), "20190305");
  EXPECT_EQ(Date::from_dtos("20000229"), Date::from_ymd(2000, 2, 29));
  EXPECT_TRUE(Date::from_dtos("        ").empty());
  const Date d = Date::from_ymd(1999, 12, 31);
  EXPECT_EQ(Date::from_serial(d.serial() + 1), Date::from_ymd(2000, 1, 1));
  EXPECT_EQ(d.year() * 10000 + d.month() * 100 + d.day(), 19991231);
  // An empty date sorts before the earliest real one.
  EXPECT_LT(Date(), Date::from_ymd(1, 1, 1));
}

TEST(Codepages, DecodeAndEncodeSpanishText) {
  EXPECT_EQ(to_utf8("Seg\xFAn", Codepage::CP1252), "Según");
  EXPECT_EQ(to_utf8("Seg\xA3n", Codepage::CP850), "Según");
  EXPECT_EQ(to_utf8("\xA5", Codepage::CP850), "Ñ");
  EXPECT_EQ(to_utf8("\x80", Codepage::CP1252), "€");
  // The letter a is written \x61 because a hex escape takes in every hex digit that follows it.
  EXPECT_EQ(from_utf8("Añaño ÁÉÍÓÚ", Codepage::CP1252), "A\xF1\x61\xF1o \xC1\xC9\xCD\xD3\xDA");
  EXPECT_EQ(from_utf8("ñ", Codepage::CP850), "\xA4");
  EXPECT_EQ(from_utf8("中", Codepage::CP1252), "?");
  EXPECT_EQ(from_utf8("\xC3", Codepage::CP1252), "?");  // broken UTF-8
  EXPECT_EQ(codepage_from_mark(mark_from_codepage(Codepage::CP850)), Codepage::CP850);
  EXPECT_EQ(codepage_from_mark(0x57), Codepage::CP1252);
}

TEST(Compare, TheThreeComparisons) {
  EXPECT_TRUE(equal_exact("AB  ", "AB"));
  EXPECT_FALSE(equal_exact("AB", "ABC"));
  EXPECT_TRUE(equal_to_right_length("ABC", "AB"));
  EXPECT_FALSE(equal_to_right_length("AB", "ABC"));
  // Trailing blanks on the right don't make it longer than the left.
  EXPECT_TRUE(equal_to_right_length("AB", "AB  "));
  EXPECT_TRUE(equal_to_right_length("ABC", ""));
  EXPECT_TRUE(equal_to_shorter("AB", "ABC"));
  EXPECT_TRUE(equal_to_shorter("ABC", "AB"));
  EXPECT_FALSE(equal_to_shorter("AC", "AB"));
  EXPECT_EQ(trim("  x  "), "x");
}

}  // namespace
}  // namespace vok::dbf

namespace vok::dbf {
namespace {

TEST(DateText, TellsADateAsReadingItWould) {
  // Compares the two functions with each other, so a rule changed in one must change in the other.
  // One text has a letter O in place of a zero.
  for (const char* text : {"20190315", "20190229", "20200229", "20190431", "20191301", "00010101", "        ", "2019031",
                           "2019O315", "99991231", "20190300"})
    EXPECT_EQ(Date::is_date_text(text), !Date::from_dtos(text).empty()) << text;
}

}  // namespace
}  // namespace vok::dbf
