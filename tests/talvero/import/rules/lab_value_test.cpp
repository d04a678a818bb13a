/*
 * Checks that lab_number skips leading blanks, takes a sign, stops at the first character that
 * does not fit, and gives 0 unless a digit starts the number, as with .5.
 */
#include "talvero/import/rules/lab_value.h"

#include <gtest/gtest.h>

namespace vok::talvero {
namespace {

TEST(LabNumber, ReadsTheNumberAtTheStart) {
  const struct {
    const char* lab;
    double expected;
  } cases[] = {{"12 ", 12}, {" 7 ", 7}, {"1.5", 1.5}, {"3A ", 3}, {"-2 ", -2}, {"+4 ", 4},
               {"DU ", 0},  {"   ", 0}, {".5 ", 0},   {"-DU", 0}, {"A1 ", 0}};
  for (const auto& c : cases) EXPECT_EQ(lab_number(c.lab), c.expected) << c.lab;
}

}  // namespace
}  // namespace vok::talvero
