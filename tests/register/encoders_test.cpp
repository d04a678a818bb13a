/*
 * Checks the small encoders that turn raw register values into stored codes and keys, mostly at
 * the edges of their ranges. Three helpers turn an encoder's result and its validity checks into
 * one text, so a single table of actual and expected strings can hold cases for functions with
 * different result types. Inputs that throw, and the page key, have tests of their own.
 */
#include "register/encoders.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vok::reg {
namespace {

// Days are kept as they are, months add 50 and years add 100: 11 months is 61, 1 year is 101. A
// count past its unit's range still gets a number, as 12 months gives 62, and valid_encoded_age
// turns it down. A count of 0 gives 0, and another unit gives -1.
std::string age(int edad, std::string_view unit) {
  int encoded = encoded_age(edad, unit);
  return std::to_string(encoded) + (valid_encoded_age(encoded) ? " valid" : " invalid");
}

// A day that isn't in the calendar gives an empty date and doesn't roll over into the next month.
std::string date(int dia, int mes, int ano) {
  dbf::Date d = record_date(dia, mes, ano);
  return d.empty() ? "empty" : d.dtos();
}

// Keeps the two counts apart: N and R count as attended and as attention, C as attention alone.
std::string condition(std::string_view code) {
  return std::string(is_condition_code(code) ? "code" : "-") + (counts_as_attended(code) ? " attended" : "") +
         (counts_as_attention(code) ? " attention" : "");
}

TEST(EncodersTest, EdgeCases) {
  struct Case {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"29 days", age(29, "D"), "29 valid"},
      {"30 days", age(30, "D"), "30 invalid"},
      {"1 day", age(1, "D"), "1 valid"},
      {"1 month", age(1, "M"), "51 valid"},
      {"11 months", age(11, "M"), "61 valid"},
      {"12 months", age(12, "M"), "62 invalid"},
      {"0 months", age(0, "M"), "0 invalid"},
      {"0, blank unit", age(0, " "), "0 invalid"},
      {"1 year", age(1, "A"), "101 valid"},
      {"99 years", age(99, "A"), "199 valid"},
      {"5, other unit", age(5, "X"), "-1 invalid"},
      {"5, blank unit", age(5, " "), "-1 invalid"},
      {"5, lower-case unit", age(5, "a"), "-1 invalid"},
      {"fi 1", financer_code("1"), "01"},
      {"fi 1 blank", financer_code("1 "), "01"},
      {"fi blank 1", financer_code(" 1"), "01"},
      {"fi 11", financer_code("11"), "11"},
      {"fi blank", financer_code("  "), "00"},
      {"31 April", date(31, 4, 2019), "empty"},
      {"29 February, leap year", date(29, 2, 2020), "20200229"},
      {"29 February, common year", date(29, 2, 2019), "empty"},
      {"month 13", date(1, 13, 2019), "empty"},
      {"day 0", date(0, 3, 2019), "empty"},
      {"31 December", date(31, 12, 2019), "20191231"},
      {"registry 6208", establishment_key(6208), "000006208"},
      {"six-digit registry", establishment_key(123456), "000123456"},
      {"nine-digit registry", establishment_key(999999999), "999999999"},
      {"condition N", condition("N"), "code attended attention"},
      {"condition R", condition("R"), "code attended attention"},
      {"condition C", condition("C"), "code attention"},
      {"condition blank", condition(" "), "-"},
      {"condition lower case", condition("n"), "-"},
      {"activity APP", std::to_string(is_activity_sheet("APP0000001")), "1"},
      {"activity ams", std::to_string(is_activity_sheet("ams12")), "1"},
      {"activity AAA", std::to_string(is_activity_sheet("AAA")), "1"},
      {"activity blank first", std::to_string(is_activity_sheet(" APP")), "0"},
      {"activity APX", std::to_string(is_activity_sheet("APX1")), "0"},
      {"activity too short", std::to_string(is_activity_sheet("AP")), "0"},
  };
  // Goes on after a mismatch, and the label tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// The key has nine digits: 999999999 is the largest that fits, and a minus sign has no place in
// it.
TEST(EncodersTest, EstablishmentKeyRejectsNumbersThatDoNotFit) {
  EXPECT_THROW(establishment_key(1'000'000'000), std::out_of_range);
  EXPECT_THROW(establishment_key(-1), std::out_of_range);
}

TEST(EncodersTest, PageKeyText) {
  // Widths are 9, 4, 2, 3 and 3, with numbers blank-padded on the left: month 3 becomes " 3" and
  // page 7 becomes "  7".
  EXPECT_EQ(page_key("000006208", 2019, 3, "001", 7).view(), "0000062082019 3001  7");
  EXPECT_EQ(page_key("000006208", 2019, 12, "A1 ", 123).view(), "000006208201912A1 123");
  // Short texts are blank-padded, so a trimmed and a stored value give one key.
  EXPECT_EQ(page_key("6208", 2019, 3, "1", 7), page_key("6208     ", 2019, 3, "1  ", 7));
  // 1000 needs four digits in a field of three, so stars fill the field and the key keeps its
  // length of 21.
  EXPECT_EQ(page_key("000006208", 2019, 3, "001", 1000).view(), "0000062082019 3001***");
}

}  // namespace
}  // namespace vok::reg
