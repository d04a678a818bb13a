// The care record's slots and coded-item string, and the two readings of a lab value.

#include "register/care_record.h"

#include <gtest/gtest.h>

#include "register/tables.h"
#include "tests/support/register_builder.h"
#include "tests/support/temp_folder.h"

namespace vok::reg {
namespace {

// Both readings skip leading blanks and stop at the first character that doesn't fit. The decimal
// one takes a sign and a fraction, the whole one digits alone: "1.5" gives 1.5 and 1, "-2 " gives
// -2 and 0. Without a leading digit, as in ".5 ", both give 0.
TEST(LabValue, ReadAsADecimalOrAsAWholeNumber) {
  const struct {
    const char* lab;
    double decimal;
    int64_t whole;
  } cases[] = {{"12 ", 12, 12}, {" 7 ", 7, 7}, {"1.5", 1.5, 1}, {"3A ", 3, 3}, {"-2 ", -2, 0}, {"+4 ", 4, 0},
               {"DU ", 0, 0},   {"   ", 0, 0}, {".5 ", 0, 0},   {"-DU", 0, 0}, {"A1 ", 0, 0}, {"100", 100, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(lab_decimal(c.lab), c.decimal) << c.lab;
    EXPECT_EQ(lab_whole_number(c.lab), c.whole) << c.lab;
  }
}

TEST(CodedItems, BuildsEveryFormOfTheSixSlots) {
  fixtures::TempFolder tmp;
  const auto path = fixtures::write_year_table(tmp.path(), "vok", 2019,
                                               {fixtures::rec("", {"DZ001  1  ", "PA970  ABC", "          "})});
  const dbf::Table table = dbf::Table::open(path, dbf::Access::ReadOnly);
  const SlotFields slots(table);
  CodedItems items;
  items.load(table.row(0), slots);
  const std::string blank(kItemLength, ' ');
  // An item is ten characters: type 1, code 6, lab 3. Slots that were not given come out blank, so
  // the string has the same length for each record.
  EXPECT_EQ(items.typed(), "DZ001  1  ;PA970  ABC;" + blank + ";" + blank + ";" + blank + ";" + blank);
  EXPECT_EQ(items.comma().substr(0, 22), "DZ001  1  ,PA970  ABC,");
  EXPECT_EQ(items.untyped().substr(0, 19), "Z001  1  ;A970  ABC");
  EXPECT_EQ(items.labs(), "1  ;ABC;   ;   ;   ;   ");
  // code() and lab() count from 1, slots[] from 0: code(2) and slots[1] are the same item.
  EXPECT_EQ(items.code(2), "A970  ");
  EXPECT_EQ(items.lab(1), "1  ");
  EXPECT_FALSE(slot_empty(table.row(0), slots[1]));
  EXPECT_TRUE(slot_empty(table.row(0), slots[2]));
}

}  // namespace
}  // namespace vok::reg
